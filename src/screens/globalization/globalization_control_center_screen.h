#pragma once

#include "screens/common/placeholder_screen.h"

// Home-shell page 29; opens on its initial tab, clamped to 0..4 (3 is the languages tab).
class GlobalizationControlCenterScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    GlobalizationControlCenterScreen(AppState &state, int initialTab, QWidget *parent = nullptr);
    int tab() const { return m_tab; }

private:
    int m_tab;
};
