// The opening-cash step of the business setup: what each cashbox holds on the first day. It is
// stored as the cashbox's opening balance, which the ledger posts against Opening Balance Equity.

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/fixed_names.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/access/access_kit.h"
#include "screens/setup/business_setup_screen.h"
#include "screens/wallets/wallet_rules.h"
#include "services/database/database_service.h"
#include "services/database/owner_money.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

using namespace access_kit;

namespace {

// The cashboxes the step offers: cash wallets in the currencies the language trades in, whose rate
// is known (an opening in another currency needs its rate).
QList<WalletAccount> openingCashboxes(AppState &state, const QString &language)
{
    const QStringList currencies = format::commercialCurrenciesForLanguage(language);
    QList<WalletAccount> shown;
    for (const WalletAccount &wallet : state.database.getWallets()) {
        if (!wallet.id || wallet.kind.trimmed().toLower() != QLatin1String("cash") || !currencies.contains(wallet.currency))
            continue;
        if (wallet_rules::suggestedRate(wallet.currency, state.tomanPerUsd, state.usdRate) > 0)
            shown << wallet;
    }
    return shown;
}

// Blank reads as 0; anything else must be a number of 0 or more (commas allowed).
std::optional<double> openingAmount(const QString &text)
{
    const std::optional<double> value = wallet_rules::typedAmount(text);
    return value && *value >= 0 ? value : std::nullopt;
}

} // namespace

QWidget *BusinessSetupScreen::_openingCashStep(QWidget *parent)
{
    auto *step = new QFrame(parent);
    step->setObjectName(QStringLiteral("openingCashStep"));
    step->setStyleSheet(QStringLiteral("QFrame#openingCashStep { border: 1px solid rgba(216,163,62,110); border-radius: 16px; }"));
    auto *layout = new QVBoxLayout(step);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->addWidget(label(ZeltoI18n::translateFor(m_language, QStringLiteral("پارەی سەرەتای صندوق")), step, 11, true,
                            QColor(0xF4, 0xF7, 0xFA)));
    layout->addWidget(label(ZeltoI18n::translateFor(m_language,
                                                    QStringLiteral("ئەو پارەیەی ئەمڕۆ لە صندوقدایە بنووسە؛ وەک سەرمایەی سەرەتا تۆمار دەکرێت، نەک قازانج. "
                                                                   "دواتر لە پەڕەی صندوقەکان دەتوانیت ڕاستی بکەیتەوە.")),
                            step, 8.5, false, kGrey));
    for (const WalletAccount &wallet : openingCashboxes(state, m_language)) {
        // The seeded cashboxes carry their currency in their name ("Cash • IQD").
        const QString name = ZeltoFixedNames::shown(wallet.name);
        const QString caption
            = format::isolateNumbers(name.contains(wallet.currency) ? name : name + QStringLiteral(" • ") + wallet.currency);
        QLineEdit *edit = input(step, layout, "openingCashInput", caption, &_openingCash[*wallet.id], false);
        edit->setObjectName(QStringLiteral("openingCashInput_") + wallet.currency);
        edit->setProperty("walletId", *wallet.id);
        edit->setPlaceholderText(QStringLiteral("0"));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        edit->setLayoutDirection(Qt::LeftToRight);
    }
    return step;
}

bool BusinessSetupScreen::_openingCashValid() const
{
    for (const auto &[walletId, text] : _openingCash)
        if (!openingAmount(text))
            return false;
    return true;
}

QString BusinessSetupScreen::_applyOpeningCash()
{
    // Only the cashboxes the step shows now: a field of another language's page is not stored.
    for (const WalletAccount &wallet : openingCashboxes(state, m_language)) {
        const auto typed = _openingCash.find(*wallet.id);
        const double amount = typed == _openingCash.end() ? 0 : openingAmount(typed->second).value_or(0);
        if (amount == 0)
            continue;
        try {
            owner_money::setWalletOpeningBalance(state.database, *wallet.id, amount,
                                                   wallet_rules::suggestedRate(wallet.currency, state.tomanPerUsd, state.usdRate),
                                                   _ownerName.trimmed());
        } catch (const std::exception &) {
            return ZeltoI18n::translateFor(m_language, QStringLiteral("بیزنسەکە دروست کرا، بەڵام پارەی سەرەتای صندوق تۆمار نەکرا؛ لە پەڕەی صندوقەکان بینووسە."));
        }
    }
    try {
        state.reload();
    } catch (const std::exception &) {
        // The login screen reloads the state again.
    }
    return {};
}
