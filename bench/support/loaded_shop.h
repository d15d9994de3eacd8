#pragma once

#include "state/app_state.h"
#include "support/large_database.h"

#include <memory>

namespace bench {

// The large database with an application state reloaded over it, made once per program for the
// benches of a page.
struct LoadedShop
{
    std::unique_ptr<LargeDatabase> database;
    std::unique_ptr<AppState> state;
};

LoadedShop &loadedShop();

} // namespace bench
