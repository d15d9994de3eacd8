#include "screens/payments/payments_screen.h"

PaymentsScreen::PaymentsScreen(AppState &state, std::function<void()> onBack, QWidget *parent)
    : PlaceholderScreen(state, 11, parent)
    , m_onBack(std::move(onBack))
{
}
