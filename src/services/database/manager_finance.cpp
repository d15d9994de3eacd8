/*
 * Records the vault's money as signed rows in manager_finance_transactions: money in is positive,
 * money out negative. No balance is stored; a wallet's balance and the open loan are both sums
 * over those rows, so the sign written here decides the later checks. The writers share one
 * course: refuse an amount that is not positive, open a transaction, check what can be spent where
 * money leaves, then insert. Borrowing and repaying also post the opposite amount to a business
 * wallet and add an admin action, tied together by one reference.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "services/database/corrections_support.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

// The manager's private vault: movements, transfers between private wallets, and the loan taken
// from a business wallet with its repayment. Every vault amount is in the base currency.

using corrections::moneyTolerance;
using core::JsonValue;

namespace {

// The writers add the minus sign themselves, so a negative input would turn a payment into a
// deposit.
void requirePositive(double amount)
{
    // Written as a negated comparison so that NaN is refused too: NaN > 0 is false, while a test
    // for amount <= 0 would let it through.
    if (!(amount > 0))
        throw ArgumentError(QStringLiteral("Amount must be positive"));
}

// The number is the clock in milliseconds, so records that belong together must share the result
// of one call instead of asking again.
QString reference(const char *prefix)
{
    return QString::fromLatin1(prefix) + QString::number(core::Clock::epochMillis());
}

} // namespace

// Adds the signed movements to the opening balance: 100 with rows of +50 and -30 gives 120. The
// LEFT JOIN keeps a wallet that has no movements yet, and is_active is not looked at.
double DatabaseService::_managerWalletBalance(SQLite::Database &db, qint64 managerWalletId)
{
    const QVariant balance = sql::scalar(db,
                                         QStringLiteral("SELECT w.opening_balance + COALESCE(SUM(t.amount), 0) AS balance "
                                                        "FROM manager_wallets w LEFT JOIN manager_finance_transactions t "
                                                        "ON t.manager_wallet_id = w.id WHERE w.id = ? "
                                                        "GROUP BY w.id, w.opening_balance"),
                                         {managerWalletId});
    // An unknown wallet id yields no row because of the GROUP BY, and a NULL opening balance makes
    // the sum NULL. Both read as 0, so the spending checks refuse amounts above the tolerance.
    return balance.isValid() && !balance.isNull() ? balance.toDouble() : 0.0;
}

// Loans are stored positive and repayments negative, so their plain sum is the open debt: 500
// borrowed and 200 repaid leaves 300. It is one figure across the private and business wallets.
double DatabaseService::_managerCompanyLoanOutstanding(SQLite::Database &db)
{
    return store::notBelowZero(sql::scalar(db,
                                           QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM manager_finance_transactions "
                                                          "WHERE type IN ('loan_from_company', 'repayment_to_company')"))
                                   .toDouble());
}

// Just the exact type "income" adds money; a different type is booked as an outflow, so 40 is then
// stored as -40. Currency and rate are stored beside the amount and do not convert it. Returns the
// id of the new row.
qint64 DatabaseService::addManagerFinanceTransaction(qint64 managerWalletId, const QString &type,
                                                     const QString &category, double amount, const QString &title,
                                                     const QString &note, const QString &currency, double exchangeRate)
{
    requirePositive(amount);
    SQLite::Database &db = database();
    // The balance is read in the same transaction as the insert it permits, and a refusal comes
    // before anything is written.
    return sql::transaction<qint64>(db, [&] {
        const bool income = type == QLatin1String("income");
        // The tolerance lets a payment of the full balance pass when the summed doubles fall a
        // hair short of it.
        if (!income && amount > _managerWalletBalance(db, managerWalletId) + moneyTolerance)
            throw StateError(QStringLiteral("باڵانسی صندوقی بەڕێوەبەر بەس نییە."));
        sql::exec(db,
                  QStringLiteral("INSERT INTO manager_finance_transactions(manager_wallet_id, type, category, amount, "
                                 "title, note, reference, date, currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {managerWalletId, type, category, income ? amount : -amount, title.trimmed(), note.trimmed(),
                   reference("MGR-"), core::nowIsoLocal(), currency, exchangeRate});
        return sql::lastInsertId(db);
    });
}

// Writes two rows with opposite signs, so moving 75 changes the wallets by -75 and +75 and leaves
// the vault's total as it was.
void DatabaseService::transferBetweenManagerWallets(qint64 fromWalletId, qint64 toWalletId, double amount,
                                                    const QString &currency, double exchangeRate, const QString &note)
{
    requirePositive(amount);
    if (fromWalletId == toWalletId)
        throw ArgumentError(QStringLiteral("Source and destination manager wallets must differ"));
    // Taken once, before the transaction, so that both rows carry the same reference and date; the
    // reference is what pairs them.
    const QString ref = reference("MGRTRF-");
    const QString date = core::nowIsoLocal();
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // An empty map stands for a wallet that is missing or inactive. The name is fetched
        // because each row's title names the wallet on the other side.
        const auto activeWallet = [&](qint64 id) {
            return sql::selectOne(db, QStringLiteral("SELECT id, name FROM manager_wallets WHERE id = ? AND is_active = 1 "
                                                     "LIMIT 1"),
                                  {id});
        };
        const QVariantMap from = activeWallet(fromWalletId);
        const QVariantMap to = activeWallet(toWalletId);
        if (from.isEmpty() || to.isEmpty())
            throw StateError(QStringLiteral("یەکێک لە صندوقەکانی بەڕێوەبەر بەردەست نییە."));
        if (amount > _managerWalletBalance(db, fromWalletId) + moneyTolerance)
            throw StateError(QStringLiteral("باڵانسی صندوقی نێرەر بەس نییە."));
        const QString insert = QStringLiteral(
            "INSERT INTO manager_finance_transactions(manager_wallet_id, type, category, amount, title, note, reference, "
            "date, currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        sql::exec(db, insert,
                  {fromWalletId, QStringLiteral("transfer_out"), ZeltoStoredWords::word::internalTransfer, -amount,
                   ZeltoStoredWords::word::vaultTransferTo + QLatin1Char(' ') + store::text(to, "name"), note.trimmed(),
                   ref, date, currency, exchangeRate});
        sql::exec(db, insert,
                  {toWalletId, QStringLiteral("transfer_in"), ZeltoStoredWords::word::internalTransfer, amount,
                   ZeltoStoredWords::word::vaultReceivedFrom + QLatin1Char(' ') + store::text(from, "name"),
                   note.trimmed(), ref, date, currency, exchangeRate});
    });
}

// One positive vault row raises both the private wallet's balance and the open loan, since its
// type also puts it in the loan sum.
void DatabaseService::managerBorrowFromCompany(qint64 companyWalletId, qint64 managerWalletId, double amount,
                                               const QString &currency, double exchangeRate, const QString &note)
{
    requirePositive(amount);
    const QString ref = reference("MGRLOAN-");
    const QString date = core::nowIsoLocal();
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // Must come before the posting, which lowers the very balance this check is about.
        _ensureWalletCanSpendBase(db, companyWalletId, currency, amount, exchangeRate);
        _postWalletTransaction(db, -amount, currency, date, exchangeRate, ref, ZeltoStoredWords::word::managerLoan,
                               QStringLiteral("manager_loan"), companyWalletId, note);
        sql::exec(db,
                  QStringLiteral("INSERT INTO manager_finance_transactions(manager_wallet_id, type, category, amount, "
                                 "title, note, reference, company_wallet_id, date, currency, exchange_rate) "
                                 "VALUES (?, 'loan_from_company', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {managerWalletId, ZeltoStoredWords::word::companyLoan, amount,
                   ZeltoStoredWords::word::vaultLoanFromCompany, note, ref, companyWalletId, date, currency,
                   exchangeRate});
        // lastInsertId is read while the vault row is still the latest insert; a write placed
        // between the two would make the admin action point at another row.
        _insertAdminAction(db, QStringLiteral("borrow"), QStringLiteral("Manager"), sql::lastInsertId(db), ref,
                           QStringLiteral("manager_company_loan"),
                           JsonValue::object({{QStringLiteral("manager_wallet_id"), managerWalletId},
                                              {QStringLiteral("company_wallet_id"), companyWalletId},
                                              {QStringLiteral("amount"), amount},
                                              {QStringLiteral("currency"), currency},
                                              {QStringLiteral("exchange_rate"), exchangeRate}}),
                           QStringLiteral("Manager borrowed from business wallet"), {}, -amount, 0);
    });
}

// Limited twice, by the open loan and by the private wallet's balance. The loan is not split by
// business wallet, so the money may go back to a different one than it came from.
void DatabaseService::managerRepayToCompany(qint64 companyWalletId, qint64 managerWalletId, double amount,
                                            const QString &currency, double exchangeRate, const QString &note)
{
    requirePositive(amount);
    const QString ref = reference("MGRREPAY-");
    const QString date = core::nowIsoLocal();
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // Read before the repayment row is inserted, because that row lowers the sum.
        const double outstanding = _managerCompanyLoanOutstanding(db);
        if (amount > outstanding + moneyTolerance)
            throw StateError(QStringLiteral("بڕی دانەوە لە قەرزی ماوە زیاترە."));
        if (amount > _managerWalletBalance(db, managerWalletId) + moneyTolerance)
            throw StateError(QStringLiteral("باڵانسی تایبەتی بەڕێوەبەر بەس نییە."));
        sql::exec(db,
                  QStringLiteral("INSERT INTO manager_finance_transactions(manager_wallet_id, type, category, amount, "
                                 "title, note, reference, company_wallet_id, date, currency, exchange_rate) "
                                 "VALUES (?, 'repayment_to_company', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {managerWalletId, ZeltoStoredWords::word::companyRepayment, -amount,
                   ZeltoStoredWords::word::vaultRepaymentToCompany, note, ref, companyWalletId, date, currency,
                   exchangeRate});
        // Kept now because the wallet posting that follows may change the last insert id. In the
        // borrow path the posting comes first, so no copy is needed there.
        const qint64 vaultId = sql::lastInsertId(db);
        _postWalletTransaction(db, amount, currency, date, exchangeRate, ref, ZeltoStoredWords::word::managerRepayment,
                               QStringLiteral("manager_repayment"), companyWalletId, note);
        // With 300 open and 120 repaid, the details hold 300 before and 180 after. The clamp
        // covers a repayment that exceeds the loan within the tolerance, which would otherwise
        // leave a tiny negative number.
        _insertAdminAction(db, QStringLiteral("repay"), QStringLiteral("Manager"), vaultId, ref,
                           QStringLiteral("manager_company_loan"),
                           JsonValue::object({{QStringLiteral("manager_wallet_id"), managerWalletId},
                                              {QStringLiteral("company_wallet_id"), companyWalletId},
                                              {QStringLiteral("amount"), amount},
                                              {QStringLiteral("currency"), currency},
                                              {QStringLiteral("exchange_rate"), exchangeRate},
                                              {QStringLiteral("outstanding_before"), outstanding},
                                              {QStringLiteral("outstanding_after"), store::notBelowZero(outstanding - amount)}}),
                           QStringLiteral("Manager repaid business wallet"), {}, amount, 0);
    });
}
