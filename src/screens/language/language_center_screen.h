#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 30: every interface language, its readiness, switching and pack installation.
class LanguageCenterScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    LanguageCenterScreen(AppState &state, std::function<void()> openAccount,
                         std::function<void()> openGlobalization, QWidget *parent = nullptr);

    void openAccountRequested() { if (m_openAccount) m_openAccount(); }
    void openGlobalizationRequested() { if (m_openGlobalization) m_openGlobalization(); }

private:
    std::function<void()> m_openAccount;
    std::function<void()> m_openGlobalization;
};
