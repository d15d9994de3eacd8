#pragma once

#include <QWidget>

class AppState;

// The application update page opened from the settings page, with its own title bar and back
// navigation. This build ships without the update service: the page shows the installed version.
class AppUpdateScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *installedVersion = "7.1.50";

    explicit AppUpdateScreen(AppState &state, QWidget *parent = nullptr);

private:
    AppState &m_state;
};
