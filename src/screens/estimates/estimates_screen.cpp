#include "screens/estimates/estimates_screen.h"

EstimatesScreen::EstimatesScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 7, parent)
{
}
