#include "screens/erp/erp_control_center_screen.h"

ErpControlCenterScreen::ErpControlCenterScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 25, parent)
{
}
