#include "screens/globalization/globalization_control_center_screen.h"

#include <algorithm>

GlobalizationControlCenterScreen::GlobalizationControlCenterScreen(AppState &state, int initialTab, QWidget *parent)
    : PlaceholderScreen(state, 29, parent)
    , m_tab(std::clamp(initialTab, 0, 4))
{
}
