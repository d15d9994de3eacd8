#include "screens/reports/operations_screen.h"

OperationsScreen::OperationsScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 8, parent)
{
}
