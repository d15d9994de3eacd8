#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 0.
class DashboardScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit DashboardScreen(AppState &state, std::function<void(int)> openPage, std::function<void()> openNotifications, QWidget *parent = nullptr);
    void openPageRequested(int page) { if (m_openPage) m_openPage(page); }
    // Runs the openNotifications callback the shell gave.
    void openNotificationsRequested() { if (m_openNotifications) m_openNotifications(); }

private:
    std::function<void(int)> m_openPage;
    std::function<void()> m_openNotifications;
};
