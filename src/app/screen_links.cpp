#include "app/screen_links.h"

#include "app/zelto_vizivoro_app.h"
#include "screens/startup/startup_bootstrap.h"

#include "screens/backup/backup_file_restore.h"
#include "screens/estimates/estimates_screen.h"
#include "screens/products/product_editor_sheet.h"
#include "screens/sale/sale_screen.h"

namespace {

std::optional<Product> newProduct(QWidget *context, AppState &state, const QStringList &groups)
{
    ProductEditorSheet sheet(state, std::nullopt, groups, context ? context->window() : nullptr);
    sheet.exec();
    return sheet.savedProduct();
}

} // namespace

void installScreenLinks()
{
    ZeltoStartupBootstrap::setDefaultRootWindow([](AppState &state) { return std::make_unique<ZeltoVizivoroApp>(state); });
    BackupCenterScreen::setDefaultRestoreEngine(restoreBusinessFromBackupFile);
    SaleScreen::setDefaultProductEditor(newProduct);
    EstimatesScreen::setDefaultProductCreator([](QWidget *context, AppState &state) {
        QStringList groups;
        for (const Product &product : state.products)
            for (const QString &group : product.allGroups())
                if (!groups.contains(group))
                    groups << group;
        return newProduct(context, state, groups);
    });
}
