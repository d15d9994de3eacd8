#include "screens/globalization/location_center_screen.h"

LocationCenterScreen::LocationCenterScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 39, parent)
{
}
