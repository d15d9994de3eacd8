#include "screens/tax/tax_compliance_control_center_screen.h"

TaxComplianceControlCenterScreen::TaxComplianceControlCenterScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 28, parent)
{
}
