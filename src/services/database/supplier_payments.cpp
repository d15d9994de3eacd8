/*
 * Records payments to suppliers and saves supplier records with their opening balance. A payment
 * runs in one transaction: it checks the wallet, splits the amount into allocations, refuses what
 * exceeds the debt, then posts one wallet movement and one supplier_payments row per allocation.
 * Those rows are the memory of what is paid: _supplierOpeningRemaining and _purchaseOutstanding
 * read them back when the next payment is split.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "models/party_balances.h"
#include "services/database/corrections_support.h"
#include "services/database/entered_records.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

// A payment to a supplier, in base money, spread over one purchase or over the whole account
// (the opening balance first, then the open purchases oldest first). Purchases keep their amounts
// in their own currency: open debts are converted to base money (x rate) before they are compared
// with the payment, and each row keeps the rate that turns it back.

using corrections::moneyTolerance;
using corrections::stockTolerance;

// Reads the payments tied to no purchase, which are the ones recordSupplierPayment writes for its
// opening share. The query takes them in every currency; the currency is passed on to the balance
// calculation. The result is in that currency, so the caller multiplies it by the debt rate.
double DatabaseService::_supplierOpeningRemaining(SQLite::Database &db, qint64 supplierId, const QString &currency,
                                                  double openingBalance)
{
    const QList<SupplierPaymentRecord> loose = store::readAll<SupplierPaymentRecord>(
        db, QStringLiteral("SELECT * FROM supplier_payments WHERE supplier_id = ? AND purchase_id IS NULL"),
        {supplierId});
    return party_balance::supplierOpeningRemaining(supplierId, openingBalance, currency, loose);
}

QString DatabaseService::recordSupplierPayment(const SupplierPaymentInput &input)
{
    if (!input.supplier.id)
        throw StateError(QStringLiteral("Supplier must be saved first"));
    // Written as a negation so that a NaN amount is refused too, not only zero and negative ones.
    if (!(input.amount > 0))
        throw ArgumentError(QStringLiteral("Payment amount must be positive"));
    const qint64 supplierId = *input.supplier.id;

    SQLite::Database &db = database();
    return sql::transaction<QString>(db, [&] {
        const QString number = _nextDocumentNumber(db, QStringLiteral("supplier_payment"), QStringLiteral("SP"));
        const QString external = input.externalReference.trimmed();
        // The payment rows carry the document number followed by the external reference, if one
        // was typed; the wallet movement below gets the bare number.
        const QString reference = external.isEmpty() ? number : number + QStringLiteral(" \u2022 ") + external;
        // Two currencies meet here: the debt currency selects the opening balance and the
        // purchases, the payment currency is that of the wallet. A rate of zero or less counts as
        // 1 in both cases.
        const QString debtCurrency = store::normalizedCurrency(input.currency);
        const double debtRate = input.exchangeRate > 0 ? input.exchangeRate : 1.0;
        const QString paymentCurrency = store::normalizedCurrency(input.paymentCurrency);
        const double paymentRate = input.paymentExchangeRate > 0 ? input.paymentExchangeRate : 1.0;
        _ensureWalletCanSpendBase(db, input.walletId, paymentCurrency, input.amount, paymentRate);
        const QVariantMap supplier
            = sql::selectOne(db, QStringLiteral("SELECT * FROM suppliers WHERE id = ? LIMIT 1"), {supplierId});
        if (supplier.isEmpty())
            throw StateError(QStringLiteral("Supplier not found"));
        const QString date = core::nowIsoLocal();

        struct Allocation {
            QVariant purchaseId;
            QString purchaseNo;
            double amount = 0;
            double rate = 1;
        };
        QList<Allocation> allocations;
        if (input.purchaseId) {
            const QVariantMap purchase = sql::selectOne(
                db, QStringLiteral("SELECT reference_no, supplier_id, currency, exchange_rate FROM purchases "
                                   "WHERE id = ? LIMIT 1"),
                {*input.purchaseId});
            // The debt is held in the purchase's currency and the payment in base money. An open
            // 100 at rate 1310 becomes 131000, and that is what the amount is compared with.
            const double purchaseRate = party_balance::effectiveRate(store::real(purchase, "exchange_rate", debtRate));
            const double openDebt = _purchaseOutstanding(db, *input.purchaseId) * purchaseRate;
            if (openDebt <= stockTolerance)
                throw StateError(QStringLiteral("This purchase has no remaining debt"));
            // The tolerance lets a payment through that passes the debt only by a rounding
            // difference.
            if (input.amount > openDebt + moneyTolerance)
                throw StateError(QStringLiteral("Payment is greater than the selected purchase debt"));
            if (purchase.isEmpty() || store::integer(purchase, "supplier_id", -1) != supplierId)
                throw StateError(QStringLiteral("The selected purchase does not belong to this supplier"));
            if (store::normalizedCurrency(store::text(purchase, "currency", QStringLiteral("IQD"))) != debtCurrency)
                throw StateError(QStringLiteral("Supplier payment currency must match the selected purchase currency."));
            // The row takes the purchase's own rate rather than the payment's, because
            // _purchaseOutstanding divides by it: 131000 stored with rate 1310 lowers the debt by
            // exactly 100.
            allocations.append({*input.purchaseId, store::text(purchase, "reference_no"), input.amount,
                                store::real(purchase, "exchange_rate", debtRate)});
        } else {
            // From here on remaining is base money not yet allocated. With an opening debt of 30,
            // purchases owing 50 and 40 and a payment of 100, the shares are 30, 50 and 20.
            double remaining = input.amount;
            const double opening = sql::scalar(db,
                                               QStringLiteral("SELECT opening_balance FROM party_currency_vizivoro "
                                                              "WHERE party_type = 'supplier' AND party_id = ? "
                                                              "AND currency = ?"),
                                               {supplierId, debtCurrency})
                                       .toDouble();
            // The opening balance belongs to no purchase, so the debt rate given with the payment
            // converts it.
            const double openingOpen = _supplierOpeningRemaining(db, supplierId, debtCurrency, opening) * debtRate;
            if (openingOpen > stockTolerance && remaining > stockTolerance) {
                const double share = std::min(openingOpen, remaining);
                // The null purchase id marks this share as paid on the opening balance;
                // _supplierOpeningRemaining selects its rows by it.
                allocations.append({QVariant(), QString(), share, debtRate});
                remaining -= share;
            }
            // The id settles the order of purchases with the same date, so the split is
            // repeatable. Purchases in another currency are not touched.
            for (const QVariantMap &purchase :
                 sql::select(db,
                             QStringLiteral("SELECT id, reference_no, exchange_rate FROM purchases WHERE supplier_id = ? "
                                            "AND currency = ? ORDER BY date ASC, id ASC"),
                             {supplierId, debtCurrency})) {
                if (remaining <= stockTolerance)
                    break;
                const double rate = store::real(purchase, "exchange_rate", debtRate);
                const double openDebt
                    = _purchaseOutstanding(db, store::integer(purchase, "id")) * party_balance::effectiveRate(rate);
                // A settled purchase takes no share and gets no row.
                if (openDebt <= stockTolerance)
                    continue;
                const double share = std::min(openDebt, remaining);
                allocations.append({store::integer(purchase, "id"), store::text(purchase, "reference_no"), share, rate});
                remaining -= share;
            }
            // More money than debt is refused as a whole, before the wallet movement and the
            // payment rows are written.
            if (remaining > moneyTolerance)
                throw StateError(QStringLiteral("Payment is greater than the supplier debt"));
        }

        const QString supplierName = store::text(supplier, "name");
        // The wallet gets a single negative movement for the full amount, however many purchases
        // the payment is spread over.
        _postWalletTransaction(db, -input.amount, paymentCurrency, date, paymentRate, number,
                               ZeltoStoredWords::word::supplierPayment + QStringLiteral(" \u2022 ") + supplierName,
                               QStringLiteral("supplier_payment"), input.walletId, input.note);
        for (const Allocation &allocation : allocations) {
            if (allocation.amount <= stockTolerance)
                continue;
            // The amount stays in base money while the currency is that of the debt; only together
            // with the rate does the row tell how much debt it settles.
            sql::exec(db,
                      QStringLiteral("INSERT INTO supplier_payments(supplier_id, supplier_name, purchase_id, purchase_no, "
                                     "amount, method, wallet_id, reference, note, date, currency, exchange_rate) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {supplierId, supplierName, allocation.purchaseId, allocation.purchaseNo, allocation.amount,
                       input.method, input.walletId, reference, input.note.trimmed(), date, debtCurrency,
                       allocation.rate});
            // The check needs the id of the row just inserted, so no other insert may come between
            // the two.
            _assertPostable(db, QStringLiteral("supplier_payment"), sql::lastInsertId(db));
        }
        return number;
    });
}

// The supplier row goes in first because its new id is the key of the currency account. The
// account is written under the party type 'supplier', the same type recordSupplierPayment asks for
// when it looks up the opening balance.
qint64 DatabaseService::addSupplier(const Supplier &typed)
{
    const Supplier supplier = store::enteredParty(typed);
    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&] {
        const qint64 id = corrections::insertRecord(db, QStringLiteral("suppliers"), Supplier::columnOrder(),
                                                    supplier.toMap());
        _upsertPartyCurrencyAccount(db, 0, supplier.openingCurrency, supplier.openingBalance,
                                    supplier.openingExchangeRate, id, QStringLiteral("supplier"),
                                    int(supplier.paymentTermsDays));
        _assertPostable(db, QStringLiteral("supplier_opening"), id);
        return id;
    });
}

// A supplier without an id is ignored without an error. Otherwise the row and its currency account
// are written in one transaction, so the opening balance, rate and payment terms change together
// with the record.
void DatabaseService::updateSupplier(const Supplier &typed)
{
    if (!typed.id)
        return;
    const Supplier supplier = store::enteredParty(typed);
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        corrections::updateRecord(db, QStringLiteral("suppliers"), Supplier::columnOrder(), supplier.toMap(),
                                  *supplier.id);
        _upsertPartyCurrencyAccount(db, 0, supplier.openingCurrency, supplier.openingBalance,
                                    supplier.openingExchangeRate, *supplier.id, QStringLiteral("supplier"),
                                    int(supplier.paymentTermsDays));
        _assertPostable(db, QStringLiteral("supplier_opening"), *supplier.id);
    });
}
