#include "screens/manager/manager_center_screen.h"

ManagerCenterScreen::ManagerCenterScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 21, parent)
{
}
