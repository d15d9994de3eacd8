#include "app/screen_links.h"

#include "screens/backup/backup_file_restore.h"
#include "screens/products/product_editor_sheet.h"
#include "screens/sale/sale_screen.h"

void installScreenLinks()
{
    BackupCenterScreen::setDefaultRestoreEngine(restoreBusinessFromBackupFile);
    SaleScreen::setDefaultProductEditor([](QWidget *context, AppState &state, const QStringList &groups) {
        ProductEditorSheet sheet(state, std::nullopt, groups, context ? context->window() : nullptr);
        sheet.exec();
        return sheet.savedProduct();
    });
}
