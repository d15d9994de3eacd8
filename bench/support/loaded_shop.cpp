/*
 * Builds the database before the state that works on it, on the first call, and keeps both until
 * exit.
 */
#include "support/loaded_shop.h"

#include "services/database/database_service.h"

namespace bench {

LoadedShop &loadedShop()
{
    static LoadedShop shop = [] {
        LoadedShop made;
        made.database = std::make_unique<LargeDatabase>();
        made.state = std::make_unique<AppState>(made.database->database());
        made.state->reload();
        return made;
    }();
    return shop;
}

} // namespace bench
