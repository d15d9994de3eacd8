#include "screens/backup/system_catalog_screen.h"

SystemCatalogScreen::SystemCatalogScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 22, parent)
{
}
