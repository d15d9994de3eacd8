#include "screens/dashboard/dashboard_screen.h"

DashboardScreen::DashboardScreen(AppState &state, std::function<void(int)> openPage, std::function<void()> openNotifications, QWidget *parent)
    : PlaceholderScreen(state, 0, parent)
    , m_openPage(std::move(openPage))
    , m_openNotifications(std::move(openNotifications))
{
}
