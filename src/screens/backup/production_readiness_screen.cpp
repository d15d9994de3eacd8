#include "screens/backup/production_readiness_screen.h"

ProductionReadinessScreen::ProductionReadinessScreen(AppState &state, std::function<void(int)> openPage, QWidget *parent)
    : PlaceholderScreen(state, 36, parent)
    , m_openPage(std::move(openPage))
{
}
