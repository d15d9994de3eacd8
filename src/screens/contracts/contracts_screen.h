#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 12.
class ContractsScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit ContractsScreen(AppState &state, std::function<void()> goHome, QWidget *parent = nullptr);
    // Runs the goHome callback the shell gave.
    void goHomeRequested() { if (m_goHome) m_goHome(); }

private:
    std::function<void()> m_goHome;
};
