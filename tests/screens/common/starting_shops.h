#pragma once

#include "core/clock.h"
#include "core/i18n/zelto_i18n.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/globalization/globalization_service.h"
#include "state/app_state.h"

#include <QString>

// The shops a new page or sheet can open in: the interface language and whether that language's
// own currency has a rate yet. Kurdish and English shops always have theirs (IQD is the base,
// USD has the dollar rate); a Persian shop has no toman rate and a Turkish shop no lira rate
// until the owner sets one.
namespace starting_shops {

struct Shop
{
    const char *name;
    QString language;
    bool localRate;
};

inline const Shop kurdish{"ku", QStringLiteral("ku"), true};
inline const Shop english{"en", QStringLiteral("en"), true};
inline const Shop persianWithoutRate{"fa without a toman rate", QStringLiteral("fa"), false};
inline const Shop persianWithRate{"fa with a toman rate", QStringLiteral("fa"), true};
inline const Shop turkishWithoutRate{"tr without a lira rate", QStringLiteral("tr"), false};
inline const Shop turkishWithRate{"tr with a lira rate", QStringLiteral("tr"), true};

// A shop and the currency a new page or sheet of converted amounts starts in there: the language's
// own while it has a rate, dollars otherwise.
struct Start
{
    Shop shop;
    QString currency;
};

inline const Start starts[] = {
    {kurdish, QStringLiteral("IQD")},
    {english, QStringLiteral("USD")},
    {persianWithoutRate, QStringLiteral("USD")},
    {persianWithRate, QStringLiteral("TOMAN")},
    {turkishWithoutRate, QStringLiteral("USD")},
    {turkishWithRate, QStringLiteral("TRY")},
};

constexpr double kTomanPerUsd = 65500; // 1 toman = 0.02 IQD at 1310 IQD per dollar
constexpr double kIqdPerLira = 40;

// Sets the shop's language and stores its rates as the owner would, so that a reload keeps them;
// takes them away and goes back to Kurdish at the end of the scope.
class Opened
{
public:
    Opened(AppState &state, const Shop &shop)
        : m_state(state)
    {
        state.setAppLanguage(shop.language);
        ZeltoI18n::setLanguage(shop.language);
        if (shop.language == QLatin1String("fa") && shop.localRate)
            state.database.saveSetting(QStringLiteral("toman_per_usd"), QString::number(kTomanPerUsd));
        if (shop.language == QLatin1String("tr") && shop.localRate)
            state.globalization->saveExchangeRate(QStringLiteral("owner"), QStringLiteral("IQD"), QStringLiteral("TRY"),
                                                  kIqdPerLira, core::Clock::now(), QString());
        state.reload();
    }
    ~Opened()
    {
        m_state.database.saveSetting(QStringLiteral("toman_per_usd"), QStringLiteral("0"));
        sql::exec(m_state.database.database(),
                  QStringLiteral("DELETE FROM global_exchange_rates WHERE quote_currency = 'TRY'"));
        m_state.setAppLanguage(QStringLiteral("ku"));
        m_state.reload();
    }
    Opened(const Opened &) = delete;
    Opened &operator=(const Opened &) = delete;

private:
    AppState &m_state;
};

} // namespace starting_shops
