#include "screens/aftersales/after_sales_control_center_screen.h"

AfterSalesControlCenterScreen::AfterSalesControlCenterScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 26, parent)
{
}
