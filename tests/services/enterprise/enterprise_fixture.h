/*
 * Gives the enterprise tests services bound to one database, plus short ways to read and write
 * settings and to insert invoices through plain SQL. The active company and branch live in the
 * settings, so a scope switched through one service object is stored where the others look for it.
 * A test that needs a scope beyond the head office calls secondCompany first.
 */
#pragma once

#include "services/database/records_fixture.h"

#include "services/enterprise/enterprise_intelligence_service.h"
#include "services/enterprise/recurring_document_service.h"

#include <QRegularExpression>

// A fresh database with the enterprise services and helpers for a second company and its branches.
class EnterpriseTest : public RecordsTest
{
public:
    EnterpriseIntelligenceService enterprise{db()};
    EnterpriseIntelligenceService scopeReader{db()};
    // Must stay below scopeReader: members are built in declaration order and this one takes a
    // reference to it.
    RecurringDocumentService recurring{db(), scopeReader};

    // Company 2 ("ACME") with branch 2 "NORTH" (inactive when asked) and branch 3 "SOUTH".
    void secondCompany()
    {
        // Tests pass these ids as literals, so they are asserted here. A failed ASSERT leaves only
        // this helper, not the calling test.
        const qint64 company = enterprise.createCompany(QStringLiteral("acme"), QStringLiteral("Acme Trading"));
        ASSERT_EQ(company, 2);
        ASSERT_EQ(enterprise.createBranch(QStringLiteral("north"), 2, QStringLiteral("North")), 2);
        ASSERT_EQ(enterprise.createBranch(QStringLiteral("south"), 2, QStringLiteral("South")), 3);
    }
    QString setting(const char *key) { return db().getSetting(QString::fromLatin1(key), QStringLiteral("<none>")); }
    void put(const char *key, const QString &value) { db().saveSetting(QString::fromLatin1(key), value); }

    qint64 insertInvoice(const QString &no, double total, double paid, const QVariant &dueDate,
                         const QString &currency = QStringLiteral("IQD"), const QString &date = {})
    {
        // The total is bound twice, as subtotal and total, because discount and tax are 0. The
        // exchange rate is 1 for USD rows too.
        sql::exec(raw(),
                  QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, due_date, subtotal, discount, "
                                 "tax, total, paid, payment_method, currency, exchange_rate) "
                                 "VALUES (?, 'c', ?, ?, ?, 0, 0, ?, ?, 'Cash', ?, 1)"),
                  {no, date.isEmpty() ? core::nowIsoLocal() : date, dueDate, total, total, paid, currency});
        return sql::lastInsertId(raw());
    }
};
