#include "screens/enterprise/enterprise_intelligence_center_screen.h"

EnterpriseIntelligenceCenterScreen::EnterpriseIntelligenceCenterScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 37, parent)
{
}
