/*
 * Adds accounts to the chart, posts journals entered by hand and cancels them with opposite
 * journals. Posting validates the lines and converts them to the base currency, then checks
 * balance, date and accounts inside the transaction that writes the journal head and its lines.
 * Reversing leaves the original lines untouched: it writes a second journal with the sides swapped
 * and marks the first as reversed. The generated_by value set when posting decides which journals
 * can be reversed later.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "services/database/sql.h"

#include <QRegularExpression>


// Accounts added by hand, manual and adjusting journals, and their reversal.

namespace {

// One journal line after validation, with its amounts already in the base currency but not yet
// rounded to minor units.
struct ManualLine
{
    QString code;
    double debit = 0;
    double credit = 0;
};

// A missing or null amount counts as 0, so callers may give just the side they use. Text that is
// not a number also becomes 0.
double lineAmount(const QVariantMap &line, const char *key)
{
    const QVariant value = line.value(QString::fromLatin1(key));
    return value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
}

// The decimal columns are derived from the minor units and not from the entered amount, so both
// forms of a stored line agree: 1050 with a factor of 100 is stored beside 10.50.
void insertLine(SQLite::Database &db, qint64 journalId, const QString &code, qint64 debitMinor, qint64 creditMinor,
                qint64 factor, int minorUnit)
{
    sql::exec(db,
              QStringLiteral("INSERT INTO accounting_journal_lines(journal_id, account_code, debit, credit, "
                             "debit_minor, credit_minor, minor_unit) VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {journalId, code, DatabaseService::_fromMinorUnits(debitMinor, factor),
               DatabaseService::_fromMinorUnits(creditMinor, factor), debitMinor, creditMinor, minorUnit});
}

} // namespace

// Adds an account that is active at once and can therefore be used by postManualJournal straight
// away.
void DatabaseService::createAccountingAccount(const QString &accountType, const QString &code, const QString &name,
                                              const QString &normalSide)
{
    static const QRegularExpression codePattern(QStringLiteral("^[A-Z0-9._-]{2,20}$"));
    static const QStringList types{QStringLiteral("asset"),   QStringLiteral("liability"),
                                   QStringLiteral("equity"),  QStringLiteral("revenue"),
                                   QStringLiteral("contra_revenue"), QStringLiteral("expense")};
    // Cleaned before the pattern is tested, so " ab-1 " is accepted and stored as AB-1. The
    // account type and normal side get no such treatment and must match exactly.
    const QString cleanCode = code.trimmed().toUpper();
    const QString cleanName = name.trimmed();
    if (!codePattern.match(cleanCode).hasMatch() || cleanName.isEmpty() || !types.contains(accountType)
        || (normalSide != QLatin1String("debit") && normalSide != QLatin1String("credit")))
        throw ArgumentError(QStringLiteral("Invalid chart-of-accounts definition"));
    sql::exec(database(),
              QStringLiteral("INSERT INTO accounting_vizivoro(code, name, account_type, normal_side, is_system, "
                             "is_active) VALUES (?, ?, ?, ?, 0, 1)"),
              {cleanCode, cleanName, accountType, normalSide});
}

// Returns the id of the new journal. The lines are given in the journal currency, while the stored
// amounts are in the base currency; the journal head keeps the original currency and rate.
qint64 DatabaseService::postManualJournal(const QString &actor, const QString &currency, const QDateTime &entryDate,
                                          const QString &kind, const QList<QVariantMap> &lines, double exchangeRate,
                                          const QString &memo)
{
    if (kind != QLatin1String("manual") && kind != QLatin1String("adjusting"))
        throw ArgumentError(QStringLiteral("Journal kind must be manual or adjusting"));
    // Written as a negation so that a rate that is not a number is refused too. The rate must be
    // positive even for a journal in the base currency, where it is not used.
    if (lines.size() < 2 || memo.trimmed().isEmpty() || !(exchangeRate > 0))
        throw ArgumentError(QStringLiteral("A balanced journal needs a memo and two lines"));
    SQLite::Database &db = database();
    const QString journalCurrency = format::normalizeCurrency(currency);
    // A base-currency journal gets exactly 1, whatever rate the caller passed.
    const double rate = journalCurrency == _accountingMoneyProfile(db).currency
        ? 1.0
        : _validatedHistoricalRate(journalCurrency, exchangeRate);

    QList<ManualLine> base;
    for (const QVariantMap &line : lines) {
        const QVariant code = line.value(QStringLiteral("account_code"));
        const ManualLine input{code.isNull() ? QString() : code.toString().trimmed().toUpper(),
                               lineAmount(line, "debit"), lineAmount(line, "credit")};
        // A line must carry an amount on exactly one side. A missing account code has become an
        // empty string by now and is refused here.
        if (input.code.isEmpty() || input.debit < 0 || input.credit < 0 || (input.debit > 0 && input.credit > 0)
            || (input.debit == 0 && input.credit == 0))
            throw ArgumentError(QStringLiteral("Invalid manual journal line"));
        // Not rounded yet: a debit of 100 at rate 1.25 becomes 125.
        base << ManualLine{input.code, input.debit * rate, input.credit * rate};
    }

    return sql::transaction<qint64>(db, [&]() -> qint64 {
        const MoneyProfile profile = _accountingMoneyProfile(db);
        if (profile.currency.isEmpty())
            throw StateError(QStringLiteral("Accounting currency is missing"));
        qint64 debits = 0;
        qint64 credits = 0;
        // Adds up the converted lines, because those are the values stored. Rounding line by line
        // can unbalance what was balanced as entered: with a factor of 100 and rate 0.3336, two
        // debits of 10 are 333.6 units each and round to 668 together, while a credit of 20 is
        // 667.2 and rounds to 667.
        for (const ManualLine &line : base) {
            debits += _toMinorUnits(line.debit, profile.factor);
            credits += _toMinorUnits(line.credit, profile.factor);
        }
        if (debits != credits)
            throw StateError(QStringLiteral("Manual journal is not balanced in minor units"));
        _assertAccountingDateOpen(db, entryDate);
        // The active codes are read once for all lines. A code that does not exist is not in the
        // list either, so it fails with the same message.
        QStringList active;
        sql::forEach(db, QStringLiteral("SELECT code FROM accounting_vizivoro WHERE is_active = 1"), {},
                     [&](const SQLite::Statement &row) { active << QString::fromUtf8(row.getColumn(0).getText()); });
        for (const ManualLine &line : base) {
            if (!active.contains(line.code))
                throw StateError(QStringLiteral("Manual journal contains an inactive account"));
        }
        const bool adjusting = kind == QLatin1String("adjusting");
        // Taken after the checks, so a refused journal does not ask for a number.
        const QString entryNo = _nextDocumentNumber(db, QStringLiteral("manual_journal"),
                                                    adjusting ? QStringLiteral("AJR") : QStringLiteral("JRN"));
        // The journal's own number also serves as source_no, since there is no source document.
        // kind goes into generated_by, which reverseManualJournal looks for.
        sql::exec(db,
                  QStringLiteral("INSERT INTO accounting_journal(entry_no, entry_date, source_type, source_id, source_no, "
                                 "memo, currency, exchange_rate, generated_by, created_by, is_reversed, created_at) "
                                 "VALUES (?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, 0, ?)"),
                  {entryNo, core::isoLocal(entryDate),
                   adjusting ? QStringLiteral("adjusting_journal") : QStringLiteral("manual_journal"), entryNo,
                   memo.trimmed(), journalCurrency, rate, kind, actor.trimmed(), core::nowIsoUtc()});
        // Must be read before the lines are inserted, as each insert replaces the last id.
        const qint64 journalId = sql::lastInsertId(db);
        // Repeats the conversion of the balance check with the same factor, so the stored lines
        // add up to the totals compared there.
        for (const ManualLine &line : base)
            insertLine(db, journalId, line.code, _toMinorUnits(line.debit, profile.factor),
                       _toMinorUnits(line.credit, profile.factor), profile.factor, profile.minorUnits);
        return journalId;
    });
}

// Returns the id of the reversal. Reason and approval are dealt with before the transaction
// starts, so it is not held open while the PIN is verified.
qint64 DatabaseService::reverseManualJournal(const QString &actor, const QDateTime &reversalDate, qint64 journalId,
                                             const QString &reason, const ManagerPinVerifier &verifyManagerPin)
{
    const QString cleanReason = reason.trimmed();
    if (cleanReason.isEmpty())
        throw ArgumentError(QStringLiteral("A reversal reason is required"));
    _requireManagerApproval(verifyManagerPin);
    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&]() -> qint64 {
        _assertAccountingDateOpen(db, reversalDate);
        // System journals and reversals do not match this filter, so neither can be reversed here,
        // and is_reversed = 0 keeps a journal from being cancelled twice.
        const QVariantMap journal = sql::selectOne(db,
            QStringLiteral("SELECT id, entry_no, currency, exchange_rate FROM accounting_journal WHERE id = ? AND "
                           "generated_by IN ('manual', 'adjusting') AND is_reversed = 0"),
            {journalId});
        if (journal.isEmpty())
            throw StateError(QStringLiteral("Manual journal is missing or already reversed"));
        const QList<QVariantMap> lines = sql::select(db,
            QStringLiteral("SELECT account_code, debit, credit, debit_minor, credit_minor, minor_unit FROM "
                           "accounting_journal_lines WHERE journal_id = ? ORDER BY id"),
            {journalId});
        const QString entryNo = _nextDocumentNumber(db, QStringLiteral("manual_journal"), QStringLiteral("REV"));
        // Currency and rate are copied from the original instead of being looked up for the
        // reversal date. source_id and reversed_journal_id both point back to the original
        // journal.
        sql::exec(db,
                  QStringLiteral("INSERT INTO accounting_journal(entry_no, entry_date, source_type, source_id, source_no, "
                                 "memo, currency, exchange_rate, generated_by, created_by, reversed_journal_id, "
                                 "is_reversed, created_at) VALUES (?, ?, 'journal_reversal', ?, ?, ?, ?, ?, 'reversal', "
                                 "?, ?, 0, ?)"),
                  {entryNo, core::isoLocal(reversalDate), journalId, journal.value(QStringLiteral("entry_no")),
                   QStringLiteral("Reversal • ") + cleanReason, journal.value(QStringLiteral("currency")),
                   journal.value(QStringLiteral("exchange_rate")), actor.trimmed(), journalId, core::nowIsoUtc()});
        const qint64 reversalId = sql::lastInsertId(db);
        // Debit and credit change places in both forms. The stored amounts are copied, not
        // converted again, so the two journals cancel to the unit: 12500 against 0 becomes 0
        // against 12500.
        for (const QVariantMap &line : lines) {
            sql::exec(db,
                      QStringLiteral("INSERT INTO accounting_journal_lines(journal_id, account_code, debit, credit, "
                                     "debit_minor, credit_minor, minor_unit) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {reversalId, line.value(QStringLiteral("account_code")), line.value(QStringLiteral("credit")),
                       line.value(QStringLiteral("debit")), line.value(QStringLiteral("credit_minor")),
                       line.value(QStringLiteral("debit_minor")), line.value(QStringLiteral("minor_unit"))});
        }
        // Marks the original, not the reversal, and does so in the same transaction as the new
        // journal, so that neither is stored without the other.
        sql::exec(db, QStringLiteral("UPDATE accounting_journal SET is_reversed = 1 WHERE id = ?"), {journalId});
        return reversalId;
    });
}
