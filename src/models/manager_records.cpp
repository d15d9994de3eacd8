/*
 * Converts the manager's wallets, transactions, counterparties, deals and deal entries between
 * variant maps and typed records. Each reader fills a fresh record and passes fallbacks equal to
 * the member defaults, and each writer uses the same column names as its reader. The rows refer to
 * each other by plain ids, which are copied without checking that the other row exists. Amounts,
 * currencies and rates pass through unconverted.
 */
#include "models/manager_records.h"

using namespace records;

ManagerWalletAccount ManagerWalletAccount::fromMap(const QVariantMap &row)
{
    ManagerWalletAccount r;
    // Uses the any-number reader where the cash records use records::id, so these ids follow their
    // own reading rule.
    r.id = idAnyNumber(row, "id");
    r.name = text(row, "name", {});
    r.kind = text(row, "kind", QStringLiteral("Cash"));
    r.openingBalance = real(row, "opening_balance", 0);
    // The fallback of 1 makes a wallet active, as the member default does.
    r.isActive = flag(row, "is_active", 1);
    return r;
}

// A manager wallet has no currency or opening rate to write, unlike a WalletAccount.
QVariantMap ManagerWalletAccount::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("name"), name },
        { QStringLiteral("kind"), kind },
        { QStringLiteral("opening_balance"), openingBalance },
        { QStringLiteral("is_active"), isActive ? 1 : 0 },
    };
}

// The type and the sign of the amount are read independently, so keeping them in agreement is up
// to the code that creates the row.
ManagerFinanceTransaction ManagerFinanceTransaction::fromMap(const QVariantMap &row)
{
    ManagerFinanceTransaction r;
    r.id = idAnyNumber(row, "id");
    r.managerWalletId = integer(row, "manager_wallet_id", 0);
    r.type = text(row, "type", QStringLiteral("expense"));
    r.category = text(row, "category", QStringLiteral("General"));
    r.amount = real(row, "amount", 0);
    // The records:: prefix is needed because this struct has a date member, which would hide the
    // reader function.
    r.date = records::date(row, "date");
    r.title = text(row, "title", {});
    r.note = text(row, "note", {});
    r.reference = text(row, "reference", {});
    // Optional, because a transaction need not involve a company wallet; the manager wallet above
    // is a plain number with 0 as its fallback.
    r.companyWalletId = optionalInteger(row, "company_wallet_id");
    r.currency = text(row, "currency", QStringLiteral("IQD"));
    r.exchangeRate = real(row, "exchange_rate", 1);
    return r;
}

// The two wallet columns are written differently: the manager wallet as a plain number, the
// optional company wallet through idValue.
QVariantMap ManagerFinanceTransaction::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("manager_wallet_id"), managerWalletId },
        { QStringLiteral("type"), type },
        { QStringLiteral("category"), category },
        { QStringLiteral("amount"), amount },
        { QStringLiteral("date"), dateValue(date) },
        { QStringLiteral("title"), title },
        { QStringLiteral("note"), note },
        { QStringLiteral("reference"), reference },
        { QStringLiteral("company_wallet_id"), idValue(companyWalletId) },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("exchange_rate"), exchangeRate },
    };
}

// Name, phone and note fall back to empty text, so a reader of the record cannot tell an absent
// value from an empty one.
ManagerCounterparty ManagerCounterparty::fromMap(const QVariantMap &row)
{
    ManagerCounterparty r;
    r.id = idAnyNumber(row, "id");
    r.name = text(row, "name", {});
    r.phone = text(row, "phone", {});
    r.note = text(row, "note", {});
    r.isActive = flag(row, "is_active", 1);
    r.createdAt = records::date(row, "created_at");
    return r;
}

// The active flag is written as 1 or 0, the form its reader's fallback uses.
QVariantMap ManagerCounterparty::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("name"), name },
        { QStringLiteral("phone"), phone },
        { QStringLiteral("note"), note },
        { QStringLiteral("is_active"), isActive ? 1 : 0 },
        { QStringLiteral("created_at"), dateValue(createdAt) },
    };
}

// The agreed amount and the manager's fee are kept as two separate figures; neither is derived
// from the other or deducted from it here.
ManagerDeal ManagerDeal::fromMap(const QVariantMap &row)
{
    ManagerDeal r;
    r.id = idAnyNumber(row, "id");
    r.counterpartyId = integer(row, "counterparty_id", 0);
    r.title = text(row, "title", {});
    r.description = text(row, "description", {});
    r.agreedAmount = real(row, "agreed_amount", 0);
    r.managerFee = real(row, "manager_fee", 0);
    r.status = text(row, "status", QStringLiteral("active"));
    r.startDate = records::date(row, "start_date");
    // The due date is optional, while the start date is a plain date, so code using the due date
    // has to test for its presence first.
    r.dueDate = optionalDate(row, "due_date");
    r.currency = text(row, "currency", QStringLiteral("IQD"));
    r.exchangeRate = real(row, "exchange_rate", 1);
    return r;
}

// Both dates go through dateValue, although one is a plain date and the other an optional one.
QVariantMap ManagerDeal::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("counterparty_id"), counterpartyId },
        { QStringLiteral("title"), title },
        { QStringLiteral("description"), description },
        { QStringLiteral("agreed_amount"), agreedAmount },
        { QStringLiteral("manager_fee"), managerFee },
        { QStringLiteral("status"), status },
        { QStringLiteral("start_date"), dateValue(startDate) },
        { QStringLiteral("due_date"), dateValue(dueDate) },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("exchange_rate"), exchangeRate },
    };
}

// The deal id falls back to 0, which leaves the entry without a link to a saved deal unless a deal
// has that id.
ManagerDealEntry ManagerDealEntry::fromMap(const QVariantMap &row)
{
    ManagerDealEntry r;
    r.id = idAnyNumber(row, "id");
    r.dealId = integer(row, "deal_id", 0);
    // Must stay optional, since work entries have no wallet and a 0 would look like a wallet id.
    r.managerWalletId = optionalInteger(row, "manager_wallet_id");
    r.type = text(row, "type", QStringLiteral("work"));
    r.amount = real(row, "amount", 0);
    r.title = text(row, "title", {});
    r.note = text(row, "note", {});
    r.reference = text(row, "reference", {});
    r.date = records::date(row, "date");
    r.currency = text(row, "currency", QStringLiteral("IQD"));
    r.exchangeRate = real(row, "exchange_rate", 1);
    return r;
}

// A new column has to be added here, in the reader and in the struct, or its value is lost when a
// record is read and written back.
QVariantMap ManagerDealEntry::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("deal_id"), dealId },
        { QStringLiteral("manager_wallet_id"), idValue(managerWalletId) },
        { QStringLiteral("type"), type },
        { QStringLiteral("amount"), amount },
        { QStringLiteral("title"), title },
        { QStringLiteral("note"), note },
        { QStringLiteral("reference"), reference },
        { QStringLiteral("date"), dateValue(date) },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("exchange_rate"), exchangeRate },
    };
}
