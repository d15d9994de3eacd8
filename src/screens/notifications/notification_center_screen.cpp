#include "screens/notifications/notification_center_screen.h"

NotificationCenterScreen::NotificationCenterScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 31, parent)
{
}
