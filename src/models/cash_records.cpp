/*
 * Converts expenses, wallets, wallet transactions and exchange rates between variant maps and
 * typed records. Each record has a reader and a writer that share their column names, and the
 * fallbacks passed by the readers equal the member defaults in the header. Nothing is validated or
 * converted between currencies here: amounts and rates pass through as separate values.
 */
#include "models/cash_records.h"

using namespace records;

ExpenseRecord ExpenseRecord::fromMap(const QVariantMap &row)
{
    ExpenseRecord r;
    // The records:: prefix is required: inside this method a plain id would name the member, which
    // hides the reader function. The same holds for date below.
    r.id = records::id(row, "id");
    r.title = text(row, "title", {});
    r.amount = real(row, "amount", 0);
    r.date = records::date(row, "date");
    r.note = text(row, "note", {});
    // Stays optional so that an expense without a wallet is not confused with one on wallet 0.
    r.walletId = optionalInteger(row, "wallet_id");
    r.category = text(row, "category", QStringLiteral("General"));
    r.paymentMethod = text(row, "payment_method", QStringLiteral("Cash"));
    // Currency and rate fall back to IQD and 1, a pair under which converting an amount leaves it
    // unchanged.
    r.currency = text(row, "currency", QStringLiteral("IQD"));
    r.exchangeRate = real(row, "exchange_rate", 1);
    return r;
}

QVariantMap ExpenseRecord::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("title"), title },
        { QStringLiteral("amount"), amount },
        { QStringLiteral("date"), dateValue(date) },
        { QStringLiteral("note"), note },
        { QStringLiteral("wallet_id"), idValue(walletId) },
        { QStringLiteral("category"), category },
        { QStringLiteral("payment_method"), paymentMethod },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("exchange_rate"), exchangeRate },
    };
}

WalletAccount WalletAccount::fromMap(const QVariantMap &row)
{
    WalletAccount r;
    r.id = records::id(row, "id");
    r.name = text(row, "name", {});
    r.kind = text(row, "kind", QStringLiteral("Cash"));
    r.currency = text(row, "currency", QStringLiteral("IQD"));
    r.openingBalance = real(row, "opening_balance", 0);
    r.openingExchangeRate = real(row, "opening_exchange_rate", 1);
    // The value is above the signed 32-bit maximum, so it is read and kept in 64 bits; a 32-bit
    // int would turn it negative.
    r.colorValue = integer(row, "color_value", 0xFFD4AF37LL);
    // The fallback of 1 makes a wallet active, as the member default does.
    r.isActive = flag(row, "is_active", 1);
    return r;
}

// The active flag is written as the number 1 or 0, the same form as the fallback its reader uses.
QVariantMap WalletAccount::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("name"), name },
        { QStringLiteral("kind"), kind },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("opening_balance"), openingBalance },
        { QStringLiteral("opening_exchange_rate"), openingExchangeRate },
        { QStringLiteral("color_value"), colorValue },
        { QStringLiteral("is_active"), isActive ? 1 : 0 },
    };
}

WalletTransaction WalletTransaction::fromMap(const QVariantMap &row)
{
    WalletTransaction r;
    r.id = records::id(row, "id");
    // Unlike the optional wallet of an expense, a transaction's wallet is a plain number with 0 as
    // the fallback.
    r.walletId = integer(row, "wallet_id", 0);
    r.type = text(row, "type", QStringLiteral("income"));
    // The sign is kept as read and is not checked against the type.
    r.amount = real(row, "amount", 0);
    r.date = records::date(row, "date");
    r.title = text(row, "title", {});
    r.note = text(row, "note", {});
    r.reference = text(row, "reference", {});
    r.transferGroup = text(row, "transfer_group", {});
    r.currency = text(row, "currency", QStringLiteral("IQD"));
    r.exchangeRate = real(row, "exchange_rate", 1);
    return r;
}

QVariantMap WalletTransaction::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("wallet_id"), walletId },
        { QStringLiteral("type"), type },
        { QStringLiteral("amount"), amount },
        { QStringLiteral("date"), dateValue(date) },
        { QStringLiteral("title"), title },
        { QStringLiteral("note"), note },
        { QStringLiteral("reference"), reference },
        { QStringLiteral("transfer_group"), transferGroup },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("exchange_rate"), exchangeRate },
    };
}

ExchangeRateRecord ExchangeRateRecord::fromMap(const QVariantMap &row)
{
    ExchangeRateRecord r;
    r.id = records::id(row, "id");
    // Both rates fall back to 0 rather than 1, so code that divides by them has to handle 0 first.
    r.usdRate = real(row, "usd_rate", 0);
    r.tomanPerUsd = real(row, "toman_per_usd", 0);
    r.date = records::date(row, "date");
    r.note = text(row, "note", {});
    return r;
}

QVariantMap ExchangeRateRecord::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("usd_rate"), usdRate },
        { QStringLiteral("toman_per_usd"), tomanPerUsd },
        { QStringLiteral("date"), dateValue(date) },
        { QStringLiteral("note"), note },
    };
}
