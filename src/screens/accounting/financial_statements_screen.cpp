#include "screens/accounting/financial_statements_screen.h"

FinancialStatementsScreen::FinancialStatementsScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 16, parent)
{
}
