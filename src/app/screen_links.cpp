#include "app/screen_links.h"

#include "app/start_ahead.h"
#include "app/zelto_vizivoro_app.h"
#include "screens/startup/startup_bootstrap.h"

#include "screens/access/first_screen_faces.h"
#include "screens/backup/backup_file_restore.h"
#include "screens/estimates/estimates_screen.h"
#include "screens/products/product_editor_sheet.h"
#include "screens/sale/sale_screen.h"

#include <memory>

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
    // The first window is the sign-in or the business setup: their faces load while the file opens
    // (in the language the state holds until its settings are read), and stay loaded. Then the
    // tables the first reload and the window's texts ask for, which StartAhead's threads make: on a
    // busy machine those threads may not have come to them yet.
    ZeltoStartupBootstrap::setDefaultWhileOpening(
        [faces = std::shared_ptr<first_screen_faces::Loader>(), tables = StartAhead::OneAtATime()](
            AppState &state) mutable {
            if (!faces)
                faces = std::make_shared<first_screen_faces::Loader>(state.appLanguage);
            return faces->loadNext() || tables.makeNext();
        });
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
