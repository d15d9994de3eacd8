#include "screens/reports/reports_screen.h"

ReportsScreen::ReportsScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 9, parent)
{
}
