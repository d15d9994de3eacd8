/*
 * Keeps the manager's private deal records and the wallet movements that follow from them, with
 * argument checks made before the database is touched. Changes to deals and entries run in one
 * transaction that also writes an admin action, so the change and its trace stand or fall
 * together. An entry's type and amount become a signed cash figure, and a nonzero figure with a
 * wallet becomes a mirror row found again only through the entry's reference. Edits and deletions
 * note the affected wallets' balances, remove the old mirrors, write any new one, and only then
 * judge the balances. That order matters: a balance noted after the removal would hide the loss.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "services/database/corrections_support.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

// The manager's private deals: counterparties, deals and their entries. A received or paid entry
// is mirrored by a vault movement that carries the entry's reference; that reference ends in the
// entry's id, so two entries made in the same millisecond never share a mirror.

using corrections::moneyTolerance;
using core::JsonValue;

namespace {

// The statuses updateManagerDeal and updateManagerDealStatus accept. addManagerDeal writes
// 'active' straight into its SQL, so that word has to stay in this list.
const QStringList dealStatuses = {QStringLiteral("active"), QStringLiteral("on_hold"), QStringLiteral("closed")};
// A type added here also needs a branch in cashValue; without one it counts as no cash and gets no
// mirror, though checkEntry still demands a wallet for it.
const QStringList entryTypes = {QStringLiteral("received"), QStringLiteral("paid"), QStringLiteral("work")};
// Raised before a paid entry is written, when its amount exceeds the wallet's balance by more than
// the tolerance.
const QString paymentShortMessage = QStringLiteral("باڵانسی صندوقی بەڕێوەبەر بۆ ئەم پارەدانە بەس نییە.");
// Raised by WalletFloor::check, after the mirrors have already changed inside the transaction.
const QString walletFloorMessage = QStringLiteral("ئەم کارە باڵانسی صندوقی بەڕێوەبەر دەباتە ژێر سفر.");

// Zero, negative and NaN rates all fail the comparison and are stored as 1.0, so a rate written by
// this code is always above zero.
double storedRate(double rate)
{
    return rate > 0 ? rate : 1.0;
}

// Built from the row id, so it exists only once the deal is inserted: deal 7 is MGR-DEAL-7 in the
// admin actions.
QString dealNumber(qint64 dealId)
{
    return QStringLiteral("MGR-DEAL-%1").arg(dealId);
}

// Signed effect of an entry on its wallet: received 50 gives 50, paid 50 gives -50. Work gives 0,
// which callers read as "write no mirror".
double cashValue(const QString &type, double amount)
{
    if (type == QLatin1String("received"))
        return amount;
    if (type == QLatin1String("paid"))
        return -amount;
    return 0;
}

// Shared gate for adding and editing an entry. It runs before the transaction, so a refused entry
// leaves nothing to undo.
void checkEntry(const QString &type, double amount, const std::optional<qint64> &walletId)
{
    // The match is exact and case-sensitive, so "Paid" is refused.
    if (!entryTypes.contains(type))
        throw ArgumentError(QStringLiteral("Unsupported deal entry type"));
    // Written as a negated comparison so that NaN is refused along with zero and negative amounts;
    // the direction of the money comes from the type, not from the sign.
    if (!(amount > 0))
        throw ArgumentError(QStringLiteral("Amount must be positive"));
    // Work entries may still name a wallet; it is stored with the entry but no movement is made on
    // it.
    if (type != QLatin1String("work") && !walletId)
        throw ArgumentError(QStringLiteral("A manager wallet is required for cash movements"));
}

// A title of blanks counts as missing because the callers store it trimmed. Zero is allowed for
// both the agreed amount and the fee.
void checkDealValues(const QString &title, double agreedAmount, double managerFee)
{
    if (title.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Deal title is required"));
    if (agreedAmount < 0 || managerFee < 0)
        throw ArgumentError(QStringLiteral("Deal values cannot be negative"));
}

// Removes every movement carrying the reference. The guard on an empty reference matters: without
// it, deleting one entry that has no reference would take all movements stored with an empty one.
void deleteMirror(SQLite::Database &db, const QString &reference)
{
    if (!reference.isEmpty())
        sql::exec(db, QStringLiteral("DELETE FROM manager_finance_transactions WHERE reference = ?"), {reference});
}

// Writes the movement with its signed amount, so cash of -30 is stored as -30 with type deal_pay.
// Callers must skip zero cash, which would otherwise be recorded as a payment.
void insertMirror(SQLite::Database &db, qint64 walletId, double cash, const QString &title, const QString &note,
                  const QString &reference, const QString &date, const QString &currency, double rate)
{
    sql::exec(db,
              QStringLiteral("INSERT INTO manager_finance_transactions(manager_wallet_id, type, category, amount, title, "
                             "note, reference, date, currency, exchange_rate) "
                             "VALUES (?, ?, 'Private deal', ?, ?, ?, ?, ?, ?, ?)"),
              {walletId, cash > 0 ? QStringLiteral("deal_receive") : QStringLiteral("deal_pay"), cash, title,
               note.trimmed(), reference, date, currency, rate});
}

QVariant nullable(const std::optional<qint64> &id)
{
    return store::nullableId(id);
}

// The manager wallets that a correction or deletion touches, with their balances before it.
// Taking back a receipt lowers a wallet; the change is refused when it leaves a wallet below
// zero (beyond the tolerance) and lower than it was.
class WalletFloor
{
public:
    // Holds only a reference to the connection, so a floor must not outlive it; here each one
    // lives inside a single transaction.
    explicit WalletFloor(SQLite::Database &db) : m_db(db) {}

    // Keeps the first balance seen for a wallet. When a deal has several entries on one wallet,
    // later calls come after some mirrors are gone, and overwriting the value would lower the mark
    // that check compares with. Ids of zero or below are ignored.
    void watch(qint64 walletId)
    {
        if (walletId > 0 && !m_before.contains(walletId))
            m_before.insert(walletId, DatabaseService::_managerWalletBalance(m_db, walletId));
    }
    // Has to run before deleteMirror for the same reference, since the wallets are read from the
    // mirror rows themselves. Reading them there rather than from the entry catches the wallet
    // that really holds the movement.
    void watchMirror(const QString &reference)
    {
        if (reference.isEmpty())
            return;
        for (const QVariantMap &row :
             sql::select(m_db, QStringLiteral("SELECT DISTINCT manager_wallet_id FROM manager_finance_transactions "
                                              "WHERE reference = ?"),
                         {reference}))
            watch(store::integer(row, "manager_wallet_id"));
    }
    // Call after the last mirror change. A wallet going from 10 to -5 is refused and so is one
    // going from -50 to -60, but one going from -50 to -20 passes, so a correction that improves
    // an overdrawn wallet is not blocked. The throw leaves the surrounding transaction, which
    // takes the mirror changes back with it.
    void check() const
    {
        for (auto it = m_before.cbegin(); it != m_before.cend(); ++it) {
            const double after = DatabaseService::_managerWalletBalance(m_db, it.key());
            if (after < -moneyTolerance && after < it.value())
                throw StateError(walletFloorMessage);
        }
    }

private:
    // Both balance readings go through this connection, so the second one sees the transaction's
    // own uncommitted changes.
    SQLite::Database &m_db;
    // Wallet id to its balance before the first change that touches it.
    QMap<qint64, double> m_before;
};

} // namespace

// Inserts an active counterparty and returns its id. Only the name is required; phone and note may
// be empty. A single statement needs no explicit transaction, and no admin action is recorded.
qint64 DatabaseService::addManagerCounterparty(const QString &name, const QString &phone, const QString &note)
{
    if (name.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Counterparty name is required"));
    SQLite::Database &db = database();
    sql::exec(db,
              QStringLiteral("INSERT INTO manager_counterparties(name, phone, note, is_active, created_at) "
                             "VALUES (?, ?, ?, 1, ?)"),
              {name.trimmed(), phone.trimmed(), note.trimmed(), core::nowIsoLocal()});
    return sql::lastInsertId(db);
}

// Creates a deal that starts now, is active and has no due date, and returns its id. No wallet is
// touched: the agreed amount and fee are only figures on the deal, and money moves through
// entries.
qint64 DatabaseService::addManagerDeal(qint64 counterpartyId, const QString &title, const QString &description,
                                       double agreedAmount, double managerFee, const QString &currency,
                                       double exchangeRate)
{
    checkDealValues(title, agreedAmount, managerFee);
    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&] {
        sql::exec(db,
                  QStringLiteral("INSERT INTO manager_deals(counterparty_id, title, description, agreed_amount, "
                                 "manager_fee, status, start_date, due_date, currency, exchange_rate) "
                                 "VALUES (?, ?, ?, ?, ?, 'active', ?, NULL, ?, ?)"),
                  {counterpartyId, title.trimmed(), description.trimmed(), agreedAmount, managerFee, core::nowIsoLocal(),
                   currency, storedRate(exchangeRate)});
        // Read straight after the insert, before another insert on this connection can replace the
        // value.
        const qint64 dealId = sql::lastInsertId(db);
        _insertAdminAction(db, QStringLiteral("create"), QStringLiteral("Manager"), dealId, dealNumber(dealId),
                           QStringLiteral("manager_deal"),
                           JsonValue::object({{QStringLiteral("title"), title.trimmed()},
                                              {QStringLiteral("counterparty_id"), counterpartyId},
                                              {QStringLiteral("agreed_amount"), agreedAmount},
                                              {QStringLiteral("manager_fee"), managerFee}}),
                           QStringLiteral("Project created"));
        return dealId;
    });
}

// Overwrites all editable fields at once, so the caller must pass the current value of whatever
// should stay the same. Entries and their mirrors are left alone, even when the currency or rate
// changes.
void DatabaseService::updateManagerDeal(qint64 dealId, qint64 counterpartyId, const QString &title,
                                        const QString &description, double agreedAmount, double managerFee,
                                        const QString &status, const QDateTime &startDate,
                                        const std::optional<QDateTime> &dueDate, const QString &currency,
                                        double exchangeRate, const QString &reason)
{
    if (!dealStatuses.contains(status))
        throw ArgumentError(QStringLiteral("Unsupported deal status"));
    checkDealValues(title, agreedAmount, managerFee);
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // Read before the update because the admin action below sets the old title, amounts and
        // status beside the new ones.
        const QVariantMap old
            = sql::selectOne(db, QStringLiteral("SELECT * FROM manager_deals WHERE id = ? LIMIT 1"), {dealId});
        if (old.isEmpty())
            throw StateError(QStringLiteral("Manager deal was not found."));
        // An absent due date is bound as NULL, which clears one stored earlier.
        sql::exec(db,
                  QStringLiteral("UPDATE manager_deals SET counterparty_id = ?, title = ?, description = ?, "
                                 "agreed_amount = ?, manager_fee = ?, status = ?, start_date = ?, due_date = ?, "
                                 "currency = ?, exchange_rate = ? WHERE id = ?"),
                  {counterpartyId, title.trimmed(), description.trimmed(), agreedAmount, managerFee, status,
                   core::isoLocal(startDate), dueDate ? QVariant(core::isoLocal(*dueDate)) : QVariant(), currency,
                   storedRate(exchangeRate), dealId});
        _insertAdminAction(db, QStringLiteral("update"), QStringLiteral("Manager"), dealId, dealNumber(dealId),
                           QStringLiteral("manager_deal"),
                           JsonValue::object({{QStringLiteral("old_title"), store::text(old, "title")},
                                              {QStringLiteral("new_title"), title.trimmed()},
                                              {QStringLiteral("old_agreed_amount"), store::real(old, "agreed_amount", 0)},
                                              {QStringLiteral("new_agreed_amount"), agreedAmount},
                                              {QStringLiteral("old_manager_fee"), store::real(old, "manager_fee", 0)},
                                              {QStringLiteral("new_manager_fee"), managerFee},
                                              {QStringLiteral("old_status"), store::text(old, "status")},
                                              {QStringLiteral("new_status"), status}}),
                           reason.trimmed());
    });
}

// Changes the status alone. Any listed status may follow any other, so a closed deal can be
// reopened and then takes entries again.
void DatabaseService::updateManagerDealStatus(qint64 dealId, const QString &status)
{
    if (!dealStatuses.contains(status))
        throw ArgumentError(QStringLiteral("Unsupported deal status"));
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        const QVariantMap deal = sql::selectOne(
            db, QStringLiteral("SELECT id, title, status FROM manager_deals WHERE id = ? LIMIT 1"), {dealId});
        if (deal.isEmpty())
            throw StateError(QStringLiteral("Manager deal was not found."));
        const QString oldStatus = store::text(deal, "status", QStringLiteral("active"));
        // Choosing the current status again leaves neither a write nor an admin action; the return
        // only ends the lambda.
        if (oldStatus == status)
            return;
        sql::exec(db, QStringLiteral("UPDATE manager_deals SET status = ? WHERE id = ?"), {status, dealId});
        _insertAdminAction(db, QStringLiteral("status_change"), QStringLiteral("Manager"), dealId, dealNumber(dealId),
                           QStringLiteral("manager_deal"),
                           JsonValue::object({{QStringLiteral("title"), store::text(deal, "title")},
                                              {QStringLiteral("old_status"), oldStatus},
                                              {QStringLiteral("new_status"), status}}),
                           QStringLiteral("Project status changed"));
    });
}

// Deletes a deal with its entries and their mirrors, refusing when that would push a wallet below
// its floor. A deal that no longer exists is passed over quietly, where the update methods throw.
void DatabaseService::deleteManagerDeal(qint64 dealId, const QString &reason)
{
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        const QVariantMap deal
            = sql::selectOne(db, QStringLiteral("SELECT * FROM manager_deals WHERE id = ? LIMIT 1"), {dealId});
        if (deal.isEmpty())
            return;
        // Loaded before anything is deleted, since the entries hold the references by which the
        // mirrors are found.
        const QList<QVariantMap> entries
            = sql::select(db, QStringLiteral("SELECT * FROM manager_deal_entries WHERE deal_id = ?"), {dealId});
        double cashEffect = 0;
        WalletFloor floor(db);
        for (const QVariantMap &entry : entries) {
            // Subtracting undoes each entry: with 100 received and 30 paid the sum goes 0, -100,
            // -70, the net cash change recorded for the deletion.
            cashEffect = cashEffect - cashValue(store::text(entry, "type"), store::real(entry, "amount", 0)) + 0.0;
            floor.watchMirror(store::text(entry, "reference"));
            deleteMirror(db, store::text(entry, "reference"));
        }
        // Judged once, after the loop, so that receipts and payments offset each other. With 50 in
        // the wallet, removing a receipt of 100 and a payment of 60 ends at 10 and passes; a check
        // after the receipt alone would see -50 and refuse.
        floor.check();
        // Entries go before their deal, so no entry ever points at a missing deal.
        sql::exec(db, QStringLiteral("DELETE FROM manager_deal_entries WHERE deal_id = ?"), {dealId});
        sql::exec(db, QStringLiteral("DELETE FROM manager_deals WHERE id = ?"), {dealId});
        _insertAdminAction(db, QStringLiteral("delete"), QStringLiteral("Manager"), dealId, dealNumber(dealId),
                           QStringLiteral("manager_deal"),
                           JsonValue::object({{QStringLiteral("title"), store::text(deal, "title")},
                                              {QStringLiteral("counterparty_id"), store::integer(deal, "counterparty_id")},
                                              {QStringLiteral("entry_count"), qint64(entries.size())},
                                              {QStringLiteral("agreed_amount"), store::real(deal, "agreed_amount", 0)},
                                              {QStringLiteral("manager_fee"), store::real(deal, "manager_fee", 0)}}),
                           reason, {}, cashEffect, 0);
    });
}

// Adds an entry and, for cash types, its mirror, and returns the entry's id. The entry and the
// mirror share one date, currency and rate, all fixed before the transaction starts.
qint64 DatabaseService::addManagerDealEntry(qint64 dealId, const QString &type, double amount,
                                            std::optional<qint64> managerWalletId, const QString &title,
                                            const QString &note, const QString &currency, double exchangeRate)
{
    checkEntry(type, amount, managerWalletId);
    const QString stamp = QStringLiteral("MGRDEAL-%1").arg(core::Clock::epochMillis());
    const QString date = core::nowIsoLocal();
    const double rate = storedRate(exchangeRate);
    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&] {
        const QVariantMap deal = sql::selectOne(
            db, QStringLiteral("SELECT id, title, status FROM manager_deals WHERE id = ? LIMIT 1"), {dealId});
        if (deal.isEmpty())
            throw StateError(QStringLiteral("Manager deal was not found."));
        // Only closed deals refuse entries; one on hold still takes them.
        if (store::text(deal, "status") == QLatin1String("closed"))
            throw StateError(QStringLiteral("Closed deals cannot receive new entries."));
        // Stays 0 for work, which skips the mirror below and records no cash in the admin action.
        const double cash = cashValue(type, amount);
        // The tolerance keeps rounding in floating-point sums from refusing a payment that empties
        // the wallet exactly. checkEntry already guarantees a wallet for paid entries; the test
        // guards the dereference.
        if (type == QLatin1String("paid") && managerWalletId
            && amount > _managerWalletBalance(db, *managerWalletId) + moneyTolerance)
            throw StateError(paymentShortMessage);
        sql::exec(db,
                  QStringLiteral("INSERT INTO manager_deal_entries(deal_id, manager_wallet_id, type, amount, title, note, "
                                 "reference, date, currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, ?)"),
                  {dealId, nullable(managerWalletId), type, amount, title.trimmed(), note.trimmed(), date, currency,
                   rate});
        // The reference needs this id, so the row is inserted first and given its reference by a
        // second statement: stamp MGRDEAL-1000 and entry 7 make MGRDEAL-1000-7.
        const qint64 entryId = sql::lastInsertId(db);
        const QString reference = QStringLiteral("%1-%2").arg(stamp).arg(entryId);
        sql::exec(db, QStringLiteral("UPDATE manager_deal_entries SET reference = ? WHERE id = ?"), {reference, entryId});
        if (cash != 0 && managerWalletId) {
            // The movement's title falls back from the entry's own title to the deal's, then to a
            // fixed stored word, so it is not left blank. The entry itself keeps its empty title.
            QString mirrorTitle = title.trimmed();
            if (mirrorTitle.isEmpty())
                mirrorTitle = store::text(deal, "title");
            if (mirrorTitle.isEmpty())
                mirrorTitle = ZeltoStoredWords::word::privateDeal;
            insertMirror(db, *managerWalletId, cash, mirrorTitle, note, reference, date, currency, rate);
        }
        _insertAdminAction(db, QStringLiteral("create"), QStringLiteral("Manager"), entryId, reference,
                           QStringLiteral("manager_deal_entry"),
                           JsonValue::object({{QStringLiteral("deal_id"), dealId},
                                              {QStringLiteral("type"), type},
                                              {QStringLiteral("amount"), amount},
                                              {QStringLiteral("manager_wallet_id"),
                                               managerWalletId ? JsonValue(*managerWalletId) : JsonValue()}}),
                           QStringLiteral("Project ledger entry created"), {}, cash, 0);
        return entryId;
    });
}

// Replaces the old mirror with one built from the new values instead of editing it, which covers a
// changed wallet, amount or type in the same way. The entry keeps its deal and its date.
void DatabaseService::updateManagerDealEntry(qint64 entryId, const QString &type, double amount,
                                             std::optional<qint64> managerWalletId, const QString &title,
                                             const QString &note, const QString &currency, double exchangeRate,
                                             const QString &reason)
{
    checkEntry(type, amount, managerWalletId);
    const double rate = storedRate(exchangeRate);
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        const QVariantMap entry
            = sql::selectOne(db, QStringLiteral("SELECT * FROM manager_deal_entries WHERE id = ? LIMIT 1"), {entryId});
        if (entry.isEmpty())
            throw StateError(QStringLiteral("Manager deal entry was not found."));
        QString reference = store::text(entry, "reference").trimmed();
        // An entry without a reference gets one from its id, such as MGRDEAL-EDIT-12 for entry 12.
        // The update below stores it, so the next edit or deletion can find the mirror.
        if (reference.isEmpty())
            reference = QStringLiteral("MGRDEAL-EDIT-%1").arg(entryId);
        WalletFloor floor(db);
        // Notes the old mirror's wallet. A different new wallet needs no watching: a receipt
        // raises it, and a payment is checked against its balance just below.
        floor.watchMirror(reference);
        deleteMirror(db, reference);
        // Comes after the old mirror is removed, so the payment being replaced no longer counts
        // against the wallet. With 20 left after a payment of 80, the balance here is 100 and the
        // payment can be raised to 100.
        if (type == QLatin1String("paid") && managerWalletId
            && amount > _managerWalletBalance(db, *managerWalletId) + moneyTolerance)
            throw StateError(paymentShortMessage);
        sql::exec(db,
                  QStringLiteral("UPDATE manager_deal_entries SET manager_wallet_id = ?, type = ?, amount = ?, title = ?, "
                                 "note = ?, reference = ?, currency = ?, exchange_rate = ? WHERE id = ?"),
                  {nullable(managerWalletId), type, amount, title.trimmed(), note.trimmed(), reference, currency, rate,
                   entryId});
        const double cash = cashValue(type, amount);
        // Changing an entry to work ends with the old mirror deleted and none written.
        if (cash != 0 && managerWalletId) {
            // The new movement takes the entry's stored date, so correcting an old entry does not
            // move its cash to today.
            QString date = store::text(entry, "date");
            if (date.isEmpty())
                date = core::nowIsoLocal();
            insertMirror(db, *managerWalletId, cash, title.trimmed(), note, reference, date, currency, rate);
        }
        // Must follow the new mirror, so that only the difference counts. With 30 in the wallet,
        // cutting a receipt from 100 to 80 leaves 10 and passes; checked before the insert, the
        // wallet would stand at -70.
        floor.check();
        _insertAdminAction(db, QStringLiteral("update"), QStringLiteral("Manager"), entryId, reference,
                           QStringLiteral("manager_deal_entry"),
                           JsonValue::object({{QStringLiteral("deal_id"), store::integer(entry, "deal_id")},
                                              {QStringLiteral("old_type"), store::text(entry, "type")},
                                              {QStringLiteral("old_amount"), store::real(entry, "amount", 0)},
                                              {QStringLiteral("new_type"), type},
                                              {QStringLiteral("new_amount"), amount}}),
                           reason, {}, cash, 0);
    });
}

// Removes one entry and its mirror under the same floor rule as an edit; an entry that is already
// gone is ignored.
void DatabaseService::deleteManagerDealEntry(qint64 entryId, const QString &reason)
{
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // The whole row is read as JSON before the deletion and serves twice: it supplies the
        // type, amount and reference here, and becomes the admin action's record of what was
        // deleted.
        const JsonValue entry = corrections::rowJson(
            db, QStringLiteral("SELECT * FROM manager_deal_entries WHERE id = ? LIMIT 1"), {entryId});
        if (entry.isNull())
            return;
        const double cash = corrections::negated(cashValue(entry.value(QStringLiteral("type")).toString(),
                                                           entry.value(QStringLiteral("amount")).toReal()));
        const QString reference = entry.value(QStringLiteral("reference")).toString();
        WalletFloor floor(db);
        // Watch, delete, check, in that order: the wallet is known only while the mirror exists,
        // and the loss shows only once it is gone.
        floor.watchMirror(reference);
        deleteMirror(db, reference);
        floor.check();
        sql::exec(db, QStringLiteral("DELETE FROM manager_deal_entries WHERE id = ?"), {entryId});
        _insertAdminAction(db, QStringLiteral("delete"), QStringLiteral("Manager"), entryId, reference,
                           QStringLiteral("manager_deal_entry"), entry, reason, {}, cash, 0);
    });
}
