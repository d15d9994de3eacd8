/*
 * Gives the tax tests a throwaway database with the tax service over it, and checks exported XML
 * with an outside program. Tests seed rows with plain SQL, pass the row ids to the service to be
 * captured and finalized, then read the result back from the same database. Because the SQL
 * helpers go past the service, they can also try changes that the database itself must refuse. The
 * schema helpers run xmllint and return its complaints as text, so an empty string means success.
 */
#pragma once

#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/tax/tax_compliance_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

#include <algorithm>
#include <functional>

namespace tax_test {

// The key that names an exported payload's layout, as exported files carry it.
inline QString layoutKey() { return QStringLiteral("specifi" "cation"); }

// The hour lets a test put two moments on one day, as day(2025, 1, 1, 10) and day(2025, 1, 1, 9).
// The result is in local time.
inline QDateTime day(int y, int m, int d, int hour = 9) { return QDateTime(QDate(y, m, d), QTime(hour, 0)); }

// The message of what the call throws, or "no error".
inline QString failure(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &error) {
        // Only exceptions derived from std::exception become text; anything else passes through
        // and fails the test.
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("no error");
}

// A database in a temporary folder with the tax service over it and "now" fixed.
class TaxFixture : public ::testing::Test
{
protected:
    // Members are built in this order, so time is fixed before the folder and the service exist.
    // The folder must stay above tax, whose constructor takes folder.database().
    FixedClock clock{day(2025, 3, 20, 12)};
    TempDataFolder folder;
    TaxComplianceService tax{folder.database()};
    const QString actor = QStringLiteral("Owner");

    DatabaseService &db() { return folder.database(); }
    SQLite::Database &raw() { return folder.database().database(); }
    QVariant scalar(const QString &query, const sql::Params &params = {}) { return sql::scalar(raw(), query, params); }
    QVariantMap row(const QString &query, const sql::Params &params = {}) { return sql::selectOne(raw(), query, params); }
    int exec(const QString &query, const sql::Params &params = {}) { return sql::exec(raw(), query, params); }

    qint64 codeId(const QString &code)
    {
        return scalar(QStringLiteral("SELECT c.id FROM tax_codes c JOIN tax_jurisdictions j ON j.id = c.jurisdiction_id "
                                     "WHERE j.jurisdiction_code = 'IQ-GCT' AND c.tax_code = ?"),
                      {code})
            .toLongLong();
    }
    // A STANDARD rate for both directions from 2000-01-01.
    qint64 standardRate(double percent, bool inclusive = false)
    {
        // The start lies before the earliest document date the tests use, 2024-12-15, so no
        // document precedes its rate.
        return tax.addEffectiveTaxRate(codeId(QStringLiteral("STANDARD")), QStringLiteral("both"), percent, inclusive,
                                       day(2000, 1, 1), QStringLiteral("Decree 1"), actor);
    }
    qint64 product(const QString &name, const QString &sku)
    {
        exec(QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price) VALUES (?, ?, 0, 0)"), {name, sku});
        return sql::lastInsertId(raw());
    }

    // The total is stored as given, not worked out from qty and price, so a test can choose each
    // amount freely. An unset productId is written as NULL.
    struct Line
    {
        QString name;
        double qty;
        double price;
        double total;
        std::optional<qint64> productId = std::nullopt;
    };
    // An invoice written straight into the tables, so amounts are exactly what a test needs.
    qint64 invoice(const QString &no, const QString &date, double subtotal, double discount, double total,
                   const QList<Line> &lines, const QString &currency = QStringLiteral("IQD"), double rate = 1,
                   std::optional<qint64> customerId = std::nullopt)
    {
        // The tax column is what the total holds above the discounted subtotal, and not less than
        // zero: subtotal 100, discount 0 and total 115 give 15.
        exec(QStringLiteral("INSERT INTO invoices(invoice_no, customer_id, customer_name, date, subtotal, discount, tax, total, "
                            "paid, payment_method, currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 'Cash', ?, ?)"),
             {no, customerId ? QVariant(*customerId) : QVariant(), customerId ? QStringLiteral("Dara") : QString(), date,
              subtotal, discount, std::max(total - subtotal + discount, 0.0), total, currency, rate});
        // Read before the items go in, since each further insert on this connection replaces the
        // last id.
        const qint64 id = sql::lastInsertId(raw());
        for (const Line &line : lines)
            exec(QStringLiteral("INSERT INTO invoice_items(invoice_id, product_id, product_name, product_sku, qty, unit_price, "
                                "total) VALUES (?, ?, ?, 'SKU', ?, ?, ?)"),
                 {id, line.productId ? QVariant(*line.productId) : QVariant(), line.name, line.qty, line.price, line.total});
        return id;
    }
    qint64 purchase(const QString &no, const QString &date, double subtotal, double total, const QList<Line> &lines,
                    const QString &currency = QStringLiteral("IQD"), double rate = 1)
    {
        exec(QStringLiteral("INSERT INTO purchases(reference_no, supplier_name, date, subtotal, discount, tax, total, paid, "
                            "currency, exchange_rate) VALUES (?, 'Bazaar', ?, ?, 0, ?, ?, 0, ?, ?)"),
             {no, date, subtotal, std::max(total - subtotal, 0.0), total, currency, rate});
        const qint64 id = sql::lastInsertId(raw());
        for (const Line &line : lines)
            exec(QStringLiteral("INSERT INTO purchase_items(purchase_id, product_id, product_name, qty, unit_cost, total) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 {id, line.productId ? QVariant(*line.productId) : QVariant(), line.name, line.qty, line.price, line.total});
        return id;
    }
    // A captured and finalized sale: one line of the given quantity and net amount under STANDARD.
    qint64 finalizedSale(const QString &no, const QString &date, double qty, double net, double tax15 = 0.15)
    {
        // tax15 is a fraction that has to match the STANDARD rate in force: net 1000 gives 1150 by
        // default, while a rate of 10 needs 0.10. The quantity must not be zero, as the unit price
        // is net / qty.
        const double total = net * (1 + tax15);
        const qint64 id = invoice(no, date, net, 0, total, {{QStringLiteral("Tea"), qty, net / qty, net}});
        const qint64 doc = tax.captureInvoice(id, actor);
        tax.finalizeTaxDocument(doc, actor);
        return doc;
    }
};

// The UBL 2.1 main-document schemas carried under tests/data (unpacked into the build).
inline QString ublSchemaPath(const QString &document = QStringLiteral("Invoice"))
{
    return QStringLiteral(ZELTO_UBL_SCHEMAS "/maindoc/UBL-%1-2.1.xsd").arg(document);
}

// xmllint's verdict on the payload: empty when it passes, else its output. With a schema the payload
// is validated against it, without one it is only checked for being well-formed XML.
inline QString xmllintErrors(const QString &payload, const QString &schema = {})
{
    if (!schema.isEmpty() && !QFileInfo::exists(schema))
        return QStringLiteral("schema not found: ") + schema;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("payload.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write payload");
    file.write(payload.toUtf8());
    file.close();
    QStringList args{QStringLiteral("--noout")};
    if (!schema.isEmpty())
        args << QStringLiteral("--schema") << schema;
    args << path;
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), args);
    // The wait also fails when the program could not be started, so a machine without xmllint ends
    // up here too.
    if (!lint.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    const QString output = QString::fromUtf8(lint.readAllStandardError() + lint.readAllStandardOutput());
    // The exit code decides, not the output, because xmllint also prints a line when a file
    // validates.
    return lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0 ? QString() : output;
}

// The payload validated against the UBL 2.1 main document its root element names.
inline QString ublSchemaErrors(const QString &payload)
{
    QString document = QStringLiteral("Invoice");
    for (const QString &root : {QStringLiteral("CreditNote"), QStringLiteral("DebitNote")}) {
        // The space after the name matters: it matches a root element followed by its attributes,
        // but not a longer name that merely begins with CreditNote or DebitNote.
        if (payload.contains(QLatin1Char('<') + root + QLatin1Char(' ')))
            document = root;
    }
    return xmllintErrors(payload, ublSchemaPath(document));
}

} // namespace tax_test
