#include "screens/wallets/wallets_screen.h"

WalletsScreen::WalletsScreen(AppState &state, std::function<void()> goHome, QWidget *parent)
    : PlaceholderScreen(state, 13, parent)
    , m_goHome(std::move(goHome))
{
}
