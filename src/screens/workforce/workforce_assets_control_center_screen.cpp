#include "screens/workforce/workforce_assets_control_center_screen.h"

WorkforceAssetsControlCenterScreen::WorkforceAssetsControlCenterScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 27, parent)
{
}
