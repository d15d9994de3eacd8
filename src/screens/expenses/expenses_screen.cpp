#include "screens/expenses/expenses_screen.h"

ExpensesScreen::ExpensesScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 33, parent)
{
}
