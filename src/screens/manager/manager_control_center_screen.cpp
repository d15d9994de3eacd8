#include "screens/manager/manager_control_center_screen.h"

ManagerControlCenterScreen::ManagerControlCenterScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 18, parent)
{
}
