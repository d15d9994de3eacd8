#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 11.
class PaymentsScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit PaymentsScreen(AppState &state, std::function<void()> onBack, QWidget *parent = nullptr);
    // Runs the onBack callback the shell gave.
    void onBackRequested() { if (m_onBack) m_onBack(); }

private:
    std::function<void()> m_onBack;
};
