/*
 * Checks how document numbers are drawn and what goes into them. A counter row is kept per
 * document type, company, branch and year, and the number joins the prefix, a company or branch
 * code where one applies, the year and a padded value. The active company and branch come from
 * settings, so a test switches them before it draws. The last test covers the conversion of
 * database values and needs no database.
 */
#include "erp_fixture.h"

namespace {

class ErpNumbering : public ErpTest
{
public:
    // The draw runs inside a transaction, so reading the counter and advancing it succeed or fail
    // together.
    QString draw(const QString &prefix, const QString &type)
    {
        return sql::transaction<QString>(raw(), [&] { return ErpService::_nextNumber(raw(), prefix, type); });
    }
    // Both settings are written as a pair, because the counter key and the code in the number
    // depend on the two together.
    void activate(qint64 company, qint64 branch)
    {
        db().saveSetting(QStringLiteral("enterprise_active_company_id"), QString::number(company));
        db().saveSetting(QStringLiteral("enterprise_active_branch_id"), QString::number(branch));
    }
    qint64 addCompany(const QString &code)
    {
        sql::exec(raw(), QStringLiteral("INSERT INTO enterprise_companies(code, legal_name, created_at) VALUES (?, ?, 't')"),
                  {code, code});
        return sql::lastInsertId(raw());
    }
    qint64 addBranch(qint64 company, const QString &code)
    {
        sql::exec(raw(),
                  QStringLiteral("INSERT INTO enterprise_branches(company_id, code, name, created_at) VALUES (?, ?, ?, 't')"),
                  {company, code, code});
        return sql::lastInsertId(raw());
    }
    // This is a plain UPDATE: without an existing counter row it changes nothing and reports
    // nothing, so draw a number of that type first.
    void setCounter(const QString &key, qint64 next)
    {
        sql::exec(raw(), QStringLiteral("UPDATE document_sequences SET next_value = ? WHERE document_type = ?"), {next, key});
    }
};

TEST_F(ErpNumbering, HeadOfficeNumbersStartAtOneWithTheirCounterRow)
{
    EXPECT_EQ(draw(QStringLiteral("PO"), QStringLiteral("purchase_order")), QStringLiteral("PO-2025-000001"));
    // The key reads erp_, the type, company 1, branch 1 and the year. After the first draw
    // next_value is 2: the row holds the number to hand out next, not the last one used.
    const QVariantMap counter = row(QStringLiteral("SELECT * FROM document_sequences WHERE document_type = ?"),
                                    {QStringLiteral("erp_purchase_order_1_1_2025")});
    EXPECT_EQ(counter.value(QStringLiteral("next_value")).toLongLong(), 2);
    EXPECT_EQ(counter.value(QStringLiteral("prefix")).toString(), QStringLiteral("PO"));
    EXPECT_EQ(draw(QStringLiteral("PO"), QStringLiteral("purchase_order")), QStringLiteral("PO-2025-000002"));
}

TEST_F(ErpNumbering, CounterValuesAreClampedAndLongValuesKeepTheirDigits)
{
    // Creates the counter row that setCounter updates below.
    draw(QStringLiteral("SB"), QStringLiteral("supplier_bill"));
    const QString key = QStringLiteral("erp_supplier_bill_1_1_2025");
    // The padding of six digits is a minimum, so 1234567 keeps its seven digits. A stored value of
    // 5000000000 is cut to 999999999, the largest number handed out.
    const struct {
        qint64 stored;
        const char *number;
    } cases[] = {
        {1234567, "SB-2025-1234567"},
        {5000000000LL, "SB-2025-999999999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        setCounter(key, c.stored);
        EXPECT_EQ(draw(QStringLiteral("SB"), QStringLiteral("supplier_bill")), QString::fromLatin1(c.number));
    }
}

TEST_F(ErpNumbering, BranchAndCompanyCodesEnterTheNumber)
{
    // A branch with code HQ counts as a head office and is left out of the number; its company
    // code appears instead, as in GRN-ACME. Another branch of company 1 shows its own code, as in
    // SO-BR2. The comparison is case sensitive, so the branch hq is treated as an ordinary one.
    const qint64 branch2 = addBranch(1, QStringLiteral("BR2"));
    const qint64 acme = addCompany(QStringLiteral("ACME"));
    const qint64 acmeHq = addBranch(acme, QStringLiteral("HQ"));
    const qint64 lowerHq = addBranch(1, QStringLiteral("hq"));

    activate(1, branch2);
    // The row is in place before the first draw, which must pick it up and return 14 rather than
    // start at 1.
    sql::exec(raw(), QStringLiteral("INSERT INTO document_sequences(document_type, prefix, next_value, padding, company_id, "
                                    "branch_id, fiscal_year, updated_at) VALUES (?, 'SO', 14, 6, 1, ?, 2025, 't')"),
              {QStringLiteral("erp_sales_order_1_%1_2025").arg(branch2), branch2});
    EXPECT_EQ(draw(QStringLiteral("SO"), QStringLiteral("sales_order")), QStringLiteral("SO-BR2-2025-000014"));

    activate(acme, acmeHq);
    draw(QStringLiteral("GRN"), QStringLiteral("goods_receipt"));
    draw(QStringLiteral("GRN"), QStringLiteral("goods_receipt"));
    EXPECT_EQ(draw(QStringLiteral("GRN"), QStringLiteral("goods_receipt")), QStringLiteral("GRN-ACME-2025-000003"));

    activate(1, lowerHq);
    EXPECT_EQ(draw(QStringLiteral("PO"), QStringLiteral("purchase_order")), QStringLiteral("PO-hq-2025-000001"));

    // A company without its row at a head office is named ZELTO.
    activate(77, 1);
    EXPECT_EQ(draw(QStringLiteral("PO"), QStringLiteral("purchase_order")), QStringLiteral("PO-ZELTO-2025-000001"));
}

TEST_F(ErpNumbering, ANewYearRestartsTheCounter)
{
    draw(QStringLiteral("PO"), QStringLiteral("purchase_order"));
    // 240 days after 10 May 2025 is 5 January 2026. The year is part of the counter key, so the
    // draw finds no row for 2026 and begins again at 1.
    erpClock.advance(std::chrono::hours(24 * 240));
    EXPECT_EQ(draw(QStringLiteral("PO"), QStringLiteral("purchase_order")), QStringLiteral("PO-2026-000001"));
}

TEST(ErpValues, NumbersAndIdsReadNullAsZeroOrNone)
{
    EXPECT_EQ(ErpService::_number(QVariant()), 0.0);
    EXPECT_EQ(ErpService::_number(QVariant(qint64(7))), 7.0);
    // A fraction is cut off, not rounded: 3.9 becomes 3. Null gives no id at all, which keeps it
    // apart from an id of 0, while text that is no number throws instead of reading as 0.
    EXPECT_EQ(ErpService::_id(QVariant(3.9)), std::optional<qint64>(3));
    EXPECT_FALSE(ErpService::_id(QVariant()).has_value());
    EXPECT_THROW(ErpService::_number(QVariant(QStringLiteral("x"))), ArgumentError);
}

} // namespace
