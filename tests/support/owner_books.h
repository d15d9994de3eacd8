#pragma once

#include "state/app_state.h"
#include "platform/secure_store.h"
#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

#include <QString>
#include <QStringList>

#include <memory>

// A shop's books as its owner fills them on the first days: the business set up, a purchase, a
// sale on credit and one paid in cash, a customer's payment, an expense, a service ticket and a
// tax document, each written through the service the screen calls, with the values a Kurdish owner
// types (Kurdish names, Latin phone numbers, a negative opening balance, amounts in the thousands).
//
// The books are entered once per test program into a file of the build folder; every OwnerBooks
// copies that file into a temporary folder of its own and opens a real AppState over it.
class OwnerBooks
{
public:
    OwnerBooks();
    ~OwnerBooks();

    TempDataFolder folder;
    InMemorySecureStore secureStore;
    FixedClock clock;
    std::unique_ptr<AppState> state;

    // The texts the owner typed (names, notes): data that stays in the owner's language on a page
    // in any language.
    static QStringList enteredTexts();
    // The day the books were entered (the clock stands at its noon).
    static QDateTime entryDay();
    static constexpr const char *pin = "2580";
};
