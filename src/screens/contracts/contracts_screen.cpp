#include "screens/contracts/contracts_screen.h"

ContractsScreen::ContractsScreen(AppState &state, std::function<void()> goHome, QWidget *parent)
    : PlaceholderScreen(state, 12, parent)
    , m_goHome(std::move(goHome))
{
}
