/*
 * Asks the service for document numbers under a fixed clock and compares the text it returns with
 * the counter rows in document_sequences. A counter is kept per type, company, branch and year,
 * while the prefix only shapes the text. Numbers that already stand in a document table are passed
 * over, so several tests insert documents directly, behind the counter's back, before asking.
 * Tests that expect numbering to start at 000001 rely on the new database each test gets from the
 * fixture.
 */
#include "schema_fixture.h"

#include "support/fixed_clock.h"

using namespace schema_test;

namespace {

class Numbering : public ::testing::Test
{
protected:
    // Opens the database before the test body runs. The pointer is borrowed from the service that
    // `folder` holds, so it is good for the length of the test.
    void SetUp() override { db = &service().database(); }
    DatabaseService &service() { return folder.database(); }

    QString next(const QString &type, const QString &prefix)
    {
        return service().nextDocumentNumber(type, prefix);
    }
    // The key is type:company:branch:year, for example invoice:1:1:2026. When there is no such
    // counter the map is empty, which the rollback test relies on.
    QVariantMap counter(const QString &key)
    {
        return sql::selectOne(*db,
            QStringLiteral("SELECT * FROM document_sequences WHERE document_type = ?"), { key });
    }
    // Replaces a value already stored under the key, so a loop can set the same key again for each
    // of its cases.
    void setting(const char *key, const char *value)
    {
        sql::exec(*db, QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)"),
            { QString::fromLatin1(key), QString::fromLatin1(value) });
    }
    // Writes the invoice without asking for a number, so the number is in use while the counter
    // knows nothing of it.
    void addInvoice(const QString &number)
    {
        sql::exec(*db,
            QStringLiteral(
                "INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, "
                "total, "
                "paid, payment_method) VALUES (?, 'c', '2026-03-01', 1, 0, 0, 1, 1, 'Cash')"),
            { number });
    }

    // Declared before `folder` because members are built in order: the time is already fixed when
    // the data folder is made, and stays fixed until the folder is gone. The year 2026 in the
    // expected numbers comes from here.
    FixedClock clock { QDateTime(QDate(2026, 3, 1), QTime(10, 0)) };
    TempDataFolder folder;
    SQLite::Database *db = nullptr;
};

} // namespace

TEST_F(Numbering, FirstInvoiceOfTheYearAtTheHeadOffice)
{
    EXPECT_EQ(
        next(QStringLiteral("invoice"), QStringLiteral("INV")), QStringLiteral("INV-2026-000001"));
    const QVariantMap row = counter(QStringLiteral("invoice:1:1:2026"));
    // The row holds the number to hand out next and not the last one given, hence 2 after 000001.
    EXPECT_EQ(row.value(QStringLiteral("next_value")).toInt(), 2);
    EXPECT_EQ(row.value(QStringLiteral("prefix")).toString(), QStringLiteral("INV"));
    EXPECT_EQ(row.value(QStringLiteral("padding")).toInt(), 6);
    EXPECT_EQ(row.value(QStringLiteral("fiscal_year")).toInt(), 2026);
    EXPECT_EQ(
        next(QStringLiteral("invoice"), QStringLiteral("INV")), QStringLiteral("INV-2026-000002"));
}

TEST_F(Numbering, TypeAndPrefixAreNormalised)
{
    // The type is trimmed and put in lower case, and sales_invoice is another name for invoice, so
    // this call uses the key invoice:1:1:2026. The prefix is trimmed and put in upper case.
    EXPECT_EQ(next(QStringLiteral("  Sales_Invoice "), QStringLiteral(" inv ")),
        QStringLiteral("INV-2026-000001"));
    EXPECT_EQ(next(QStringLiteral("PURCHASE_INVOICE"), QStringLiteral("pur")),
        QStringLiteral("PUR-2026-000001"));
    EXPECT_TRUE(counter(QStringLiteral("invoice:1:1:2026")).contains(QStringLiteral("next_value")));
    EXPECT_TRUE(
        counter(QStringLiteral("purchase:1:1:2026")).contains(QStringLiteral("next_value")));
    // Each pair has one unusable argument. The prefix of two blanks shows that the check comes
    // after trimming.
    for (const auto &args : { std::pair { "", "INV" }, std::pair { "invoice", "  " } }) {
        try {
            next(QString::fromLatin1(args.first), QString::fromLatin1(args.second));
            FAIL() << "accepted an empty argument";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Document type and prefix are required"));
        }
    }
    // The two counters are those of invoice and purchase; the refused calls must not have left one
    // behind.
    EXPECT_EQ(
        sql::scalar(*db, QStringLiteral("SELECT COUNT(*) FROM document_sequences")).toInt(), 2);
}

TEST_F(Numbering, NumbersThatExistAreSkipped)
{
    // There is no counter yet, so counting would start at 1. Numbers 1 and 2 are taken, 3 is
    // given, and the counter moves on to 4 so that the next call does not search again from the
    // start.
    addInvoice(QStringLiteral("INV-2026-000001"));
    addInvoice(QStringLiteral("INV-2026-000002"));
    EXPECT_EQ(
        next(QStringLiteral("invoice"), QStringLiteral("INV")), QStringLiteral("INV-2026-000003"));
    EXPECT_EQ(
        counter(QStringLiteral("invoice:1:1:2026")).value(QStringLiteral("next_value")).toInt(), 4);

    // Each type looks for its numbers in a table and column of its own, such as credit_no in
    // credit_notes or reference in supplier_payments. Every row here takes number 1 of its type,
    // so the first number handed out must be 2.
    const struct
    {
        const char *type;
        const char *prefix;
        const char *insert;
    } tables[] = {
        { "credit_note", "CN",
            "INSERT INTO credit_notes(credit_no, invoice_id, invoice_no, customer_name, amount, "
            "reason, date) "
            "VALUES ('CN-2026-000001', 1, 'i', 'c', 1, 'r', '2026-03-01')" },
        { "supplier_return", "SR",
            "INSERT INTO supplier_returns(return_no, purchase_id, purchase_no, supplier_name, "
            "date, "
            "amount, reason) VALUES ('SR-2026-000001', 1, 'p', 's', '2026-03-01', 1, 'r')" },
        { "supplier_payment", "SP",
            "INSERT INTO supplier_payments(supplier_id, supplier_name, amount, date, reference) "
            "VALUES (1, 's', 1, '2026-03-01', 'SP-2026-000001')" },
        { "inventory_adjustment", "IAJ",
            "INSERT INTO inventory_adjustments(reference_no, product_id, product_name, "
            "value_delta, date) VALUES ('IAJ-2026-000001', 1, 'p', 1, '2026-03-01')" },
        { "manual_journal", "JRN",
            "INSERT INTO accounting_journal(entry_no, entry_date, created_at) "
            "VALUES ('JRN-2026-000001', '2026-03-01', 't')" },
        { "purchase", "PUR",
            "INSERT INTO purchases(reference_no, supplier_name, date, total) "
            "VALUES ('PUR-2026-000001', 's', '2026-03-01', 1)" },
        { "customer_receipt", "CR",
            "INSERT INTO payments(invoice_id, invoice_no, customer_name, amount, method, date, "
            "reference) VALUES (1, 'i', 'c', 1, 'Cash', '2026-03-01', 'CR-2026-000001')" },
    };
    for (const auto &t : tables) {
        sql::exec(*db, QString::fromLatin1(t.insert));
        EXPECT_EQ(next(QString::fromLatin1(t.type), QString::fromLatin1(t.prefix)),
            QString::fromLatin1(t.prefix) + QStringLiteral("-2026-000002"))
            << t.type;
    }
    // Types without a table of their own are never looked up.
    EXPECT_FALSE(DatabaseService::_documentNumberExists(
        *db, QStringLiteral("fiscal_year_close"), QStringLiteral("x")));
}

TEST_F(Numbering, ReceiptNumbersAlreadyInPaymentReferencesAreNotHandedOutAgain)
{
    // A reset counter points at numbers that receipts carry, alone or before the user's reference.
    sql::exec(*db,
        QStringLiteral("INSERT INTO payments(invoice_id, invoice_no, customer_name, amount, "
                       "method, date, reference) "
                       "VALUES (1, 'i', 'c', 1, 'Cash', 't', 'CR-2026-000001'), "
                       "(2, 'i', 'c', 1, 'Cash', 't', 'CR-2026-000002 \u2022 bank slip 7'), "
                       "(3, 'i', 'c', 1, 'Cash', 't', 'CR-2026-0000031')"));
    // Number 1 is taken by a bare reference and number 2 by one with the user's text after the
    // bullet. The third reference merely begins with the same characters as number 3: its extra
    // digit makes it another number, so 3 is free.
    EXPECT_EQ(next(QStringLiteral("customer_receipt"), QStringLiteral("CR")),
        QStringLiteral("CR-2026-000003"));
    EXPECT_TRUE(DatabaseService::_documentNumberExists(
        *db, QStringLiteral("customer_receipt"), QStringLiteral("CR-2026-000002")));
    // A cut-off number is the beginning of all three references and still must not count as
    // existing.
    EXPECT_FALSE(DatabaseService::_documentNumberExists(
        *db, QStringLiteral("customer_receipt"), QStringLiteral("CR-2026-00000")));
}

TEST_F(Numbering, BranchAndCompanyCodesJoinThePrefix)
{
    sql::exec(*db,
        QStringLiteral("INSERT INTO enterprise_branches(id, company_id, code, name, created_at) "
                       "VALUES (2, 1, 'erb', 'Erbil', 't')"));
    sql::exec(*db,
        QStringLiteral("INSERT INTO enterprise_companies(id, code, legal_name, created_at) VALUES "
                       "(3, 'acme', 'Acme', 't')"));
    // Two branches of one company whose codes differ only in case, to show below that HQ is
    // recognised before any change to upper case.
    sql::exec(*db,
        QStringLiteral("INSERT INTO enterprise_branches(id, company_id, code, name, created_at) "
                       "VALUES (4, 3, 'HQ', 'Acme head office', 't'), (5, 3, 'hq', 'Lower', 't')"));
    // The branch code goes into the number in upper case (erb gives ERB). A branch coded exactly
    // HQ gives way to the company's code, so branch 4 yields ACME, while branch 5 with "hq" keeps
    // its own. Company 7 has no row added here and gets the fallback code. Company 1 with branch 1
    // adds no code at all.
    const struct
    {
        const char *company;
        const char *branch;
        const char *number;
        const char *key;
    } cases[] = {
        { "1", "2", "INV-ERB-2026-000001", "invoice:1:2:2026" },
        { "3", "4", "INV-ACME-2026-000001", "invoice:3:4:2026" },
        { "3", "5", "INV-HQ-2026-000001", "invoice:3:5:2026" },
        { "7", "1", "INV-ZELTO-2026-000001", "invoice:7:1:2026" },
        { "1", "1", "INV-2026-000001", "invoice:1:1:2026" },
    };
    for (const auto &c : cases) {
        setting("enterprise_active_company_id", c.company);
        setting("enterprise_active_branch_id", c.branch);
        EXPECT_EQ(
            next(QStringLiteral("invoice"), QStringLiteral("INV")), QString::fromLatin1(c.number));
        // Every case has a key of its own, so each counter starts at 1 and stands at 2 after one
        // call, whatever the cases before it did.
        EXPECT_EQ(
            counter(QString::fromLatin1(c.key)).value(QStringLiteral("next_value")).toInt(), 2)
            << c.key;
    }
}

TEST_F(Numbering, HeadOfficeWithoutEnterpriseTables)
{
    sql::execScript(
        *db, QStringLiteral("DROP TABLE enterprise_branches; DROP TABLE enterprise_companies;"));
    // Any company other than 1 gets a code in its numbers. With both tables gone there is none to
    // read, so the fallback code is used and the call still succeeds.
    setting("enterprise_active_company_id", "2");
    EXPECT_EQ(next(QStringLiteral("invoice"), QStringLiteral("INV")),
        QStringLiteral("INV-ZELTO-2026-000001"));
}

TEST_F(Numbering, CounterGrowsPastItsPadding)
{
    // This call creates the counter row; without it the UPDATE below would have nothing to change.
    next(QStringLiteral("invoice"), QStringLiteral("INV"));
    sql::exec(*db, QStringLiteral("UPDATE document_sequences SET next_value = 999999"));
    EXPECT_EQ(
        next(QStringLiteral("invoice"), QStringLiteral("INV")), QStringLiteral("INV-2026-999999"));
    // The padding of 6 is a least width and not a limit: after 999999 the number grows to seven
    // digits and does not wrap or get cut.
    EXPECT_EQ(
        next(QStringLiteral("invoice"), QStringLiteral("INV")), QStringLiteral("INV-2026-1000000"));
    EXPECT_EQ(
        next(QStringLiteral("invoice"), QStringLiteral("INV")), QStringLiteral("INV-2026-1000001"));
}

TEST_F(Numbering, TypesShareOneCounterWhateverThePrefix)
{
    EXPECT_EQ(next(QStringLiteral("manual_journal"), QStringLiteral("JRN")),
        QStringLiteral("JRN-2026-000001"));
    // The prefix is not part of the counter's key, so AJR goes on from where JRN stopped. The
    // numbers of one type therefore never repeat, even with the prefix left out.
    EXPECT_EQ(next(QStringLiteral("manual_journal"), QStringLiteral("AJR")),
        QStringLiteral("AJR-2026-000002"));
    EXPECT_EQ(next(QStringLiteral("manual_journal"), QStringLiteral("REV")),
        QStringLiteral("REV-2026-000003"));
    EXPECT_EQ(next(QStringLiteral("fiscal_year_close"), QStringLiteral("FYC")),
        QStringLiteral("FYC-2026-000001"));
    EXPECT_EQ(next(QStringLiteral("fiscal_year_close"), QStringLiteral("FYR")),
        QStringLiteral("FYR-2026-000002"));
}

TEST_F(Numbering, NewYearStartsANewCounter)
{
    next(QStringLiteral("invoice"), QStringLiteral("INV"));
    // 320 days after 1 March 2026 is 15 January 2027. The year is part of the key, so the new year
    // finds no counter and starts at 1.
    clock.advance(std::chrono::hours(24 * 320));
    EXPECT_EQ(
        next(QStringLiteral("invoice"), QStringLiteral("INV")), QStringLiteral("INV-2027-000001"));
}

TEST_F(Numbering, RollbackOfTheCallersTransactionGivesTheNumberBack)
{
    try {
        sql::transaction(*db, [&] {
            // This form takes the caller's connection and works inside the transaction already
            // open on it, so the number stands or falls with the document it is for.
            EXPECT_EQ(DatabaseService::_nextDocumentNumber(
                          *db, QStringLiteral("invoice"), QStringLiteral("INV")),
                QStringLiteral("INV-2026-000001"));
            // Leaving the transaction by an exception undoes it, and the same exception then
            // reaches the catch below.
            throw StateError(QStringLiteral("document failed"));
        });
    } catch (const StateError &) {
    }
    // The counter row itself was created in the undone transaction, so it is gone and not just set
    // back.
    EXPECT_TRUE(counter(QStringLiteral("invoice:1:1:2026")).isEmpty());
    // The same number comes out again and this time is committed, so the call after it gets
    // 000002.
    sql::transaction(*db, [&] {
        EXPECT_EQ(DatabaseService::_nextDocumentNumber(
                      *db, QStringLiteral("invoice"), QStringLiteral("INV")),
            QStringLiteral("INV-2026-000001"));
    });
    EXPECT_EQ(
        next(QStringLiteral("invoice"), QStringLiteral("INV")), QStringLiteral("INV-2026-000002"));
}
