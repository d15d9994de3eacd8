#pragma once

#include "services/database/report_records.h"
#include "services/database/sql.h"

#include <QHash>

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

struct WalletTransaction;

// SQL pieces shared by the readers of a report window.
namespace report_window {

// Stored dates are local ISO-8601 texts; a window of whole days compares on the day prefix, so
// "2026-03-05T10:00:00" and "2026-03-05 10:00:00.000" both fall on their day.
struct DayBounds
{
    QString clause;
    sql::Params params;
};

DayBounds dayBounds(const QString &column, const std::optional<QDate> &firstDay, const std::optional<QDate> &lastDay);

// Wallet movements are dated in local time or, for transfers, exchanges, adjustments and counted
// cashbox differences, in UTC ("…Z"), whose day text can be the local day before or after. These
// bounds read one more day either side; `onLocalDays` then keeps the movements of the window.
DayBounds movementDayBounds(const QString &column, const std::optional<QDate> &firstDay,
                            const std::optional<QDate> &lastDay);
// Whether the moment falls on a local day of the window (open ends are absent days).
bool onLocalDays(const QDateTime &moment, const std::optional<QDate> &firstDay, const std::optional<QDate> &lastDay);
// Keeps the movements of the window's local days, newest moment first (then newest id).
void keepLocalDays(QList<WalletTransaction> &movements, const std::optional<QDate> &firstDay,
                   const std::optional<QDate> &lastDay);

// Credit notes that lower the customer's balance, per invoice (alias i).
extern const QString reducingCredit;

// A purchase's paid amount in its own currency (alias p): paid at the till, linked supplier
// payments (kept in base money) and return credits.
extern const QString purchasePaid;

// The live sales and their dues per customer id, in one pass over the sales of every customer
// (read from an index that holds the figures) and one over the credit notes that lower a balance;
// a sale credited beyond what is open owes nothing.
QHash<qint64, ReportRecords::PartyDebt> customerDues(SQLite::Database &db);

// The payments made to suppliers, newest first: the supplier payment rows as given, and what was
// paid with each purchase of a supplier when it was recorded (its stored paid amount, base money
// at its rate) as a row of its own without an id.
QList<SupplierPaymentRecord> supplierPaymentsMade(SQLite::Database &db, QList<SupplierPaymentRecord> payments);

} // namespace report_window
