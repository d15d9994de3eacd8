/*
 * Checks what the enterprise tables enforce by themselves, mostly by writing rows with plain SQL
 * instead of going through the services. Covered are the seeded rows, a repeated create, the
 * company and branch stamped on new rows, the columns a cashier shift must have, the repair of a
 * bad active scope and the filling of empty purchase due dates. The active scope and the restore
 * switch are settings, so changing a setting changes how the next insert is treated. Wallets act
 * as the sample table for scope rules.
 */
#include "enterprise_fixture.h"

#include "services/enterprise/enterprise_intelligence_schema.h"

namespace {

class EnterpriseSchema : public EnterpriseTest
{
public:
    // Returns the failure text, or "no failure", so a case table can compare refusals and
    // successes alike. Without a company the two scope columns are left out of the statement
    // instead of being bound as NULL, which lets the database fill them; a branch passed alone is
    // ignored.
    QString insertWallet(const QString &name, const QVariant &company = {}, const QVariant &branch = {})
    {
        if (company.isNull())
            return failure([&] {
                sql::exec(raw(), QStringLiteral("INSERT INTO wallets(name, currency, kind) VALUES (?, 'IQD', 'cash')"),
                          {name});
            });
        return failure([&] {
            sql::exec(raw(),
                      QStringLiteral("INSERT INTO wallets(name, currency, kind, company_id, branch_id) "
                                     "VALUES (?, 'IQD', 'cash', ?, ?)"),
                      {name, company, branch});
        });
    }
    // Gives "company/branch", for example "2/3". A NULL column would show as empty text on its
    // side of the slash.
    QString scopeOf(const QString &wallet)
    {
        const QVariantMap r = row(QStringLiteral("SELECT company_id, branch_id FROM wallets WHERE name = ?"), {wallet});
        return r.value(QStringLiteral("company_id")).toString() + QLatin1Char('/')
            + r.value(QStringLiteral("branch_id")).toString();
    }
};

TEST_F(EnterpriseSchema, NewFileSeedsTheHeadOfficeSixRolesAndTheirPermissions)
{
    EXPECT_EQ(scalar(QStringLiteral("SELECT code || '/' || legal_name FROM enterprise_companies")).toString(),
              QStringLiteral("ZELTO/ZELTO Zuzozuva"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT code || '/' || is_head_office FROM enterprise_branches")).toString(),
              QStringLiteral("HQ/1"));
    const struct {
        qint64 id;
        const char *code;
        const char *name;
        int permissions;
    } roles[] = {{1, "owner", "Owner", 1},     {2, "accountant", "Accountant", 4}, {3, "manager", "Manager", 5},
                 {4, "cashier", "Cashier", 3}, {5, "warehouse", "Warehouse", 4},   {6, "auditor", "Auditor", 3}};
    // Ids are checked together with codes because other tests refer to system roles by number,
    // such as role 2 in the assignment test.
    for (const auto &role : roles) {
        SCOPED_TRACE(role.code);
        const QVariantMap r = row(QStringLiteral("SELECT * FROM enterprise_roles WHERE id = ?"), {role.id});
        EXPECT_EQ(r.value(QStringLiteral("code")).toString(), QLatin1String(role.code));
        EXPECT_EQ(r.value(QStringLiteral("name")).toString(), QLatin1String(role.name));
        EXPECT_EQ(r.value(QStringLiteral("is_system")).toInt(), 1);
        EXPECT_EQ(count(QStringLiteral("enterprise_role_permissions"), QStringLiteral("role_id = ?"), {role.id}),
                  role.permissions);
    }
    // 1 + 4 + 5 + 3 + 4 + 3 = 20, so no permission row belongs to a role outside the table above.
    EXPECT_EQ(count(QStringLiteral("enterprise_role_permissions")), 20);
    EXPECT_EQ(setting("enterprise_active_company_id"), QStringLiteral("1"));
    EXPECT_EQ(setting("enterprise_active_branch_id"), QStringLiteral("1"));
    EXPECT_EQ(setting("enterprise_restore_mode"), QStringLiteral("0"));
}

TEST_F(EnterpriseSchema, RunningCreateAgainLeavesRowsCountersAndEditsAlone)
{
    // Three kinds of change are made before the second run: a seeded row is edited, a seeded row
    // is removed and a row of the user's own is added. The edit and the addition must survive,
    // while the removal is undone.
    sql::exec(raw(), QStringLiteral("UPDATE enterprise_roles SET name = 'Boss' WHERE code = 'owner'"));
    sql::exec(raw(), QStringLiteral("DELETE FROM enterprise_role_permissions WHERE permission_code = 'audit.export'"));
    sql::exec(raw(), QStringLiteral("INSERT INTO enterprise_roles(code, name, created_at) VALUES ('clerk', 'Clerk', 'x')"));
    // Taken after the edits, so the counter already includes the id given to the clerk role and
    // any later movement comes from create.
    const QList<QVariantMap> sequence = sql::select(raw(), QStringLiteral("SELECT * FROM sqlite_sequence ORDER BY name"));
    const QString marker = setting("phase15_recurring_documents_v54");
    // With the clock an hour further on, a marker written again would carry a different time and
    // fail the comparison below.
    clock.advance(std::chrono::hours(1));
    EnterpriseIntelligenceSchema::create(raw());

    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM enterprise_roles WHERE code = 'owner'")).toString(),
              QStringLiteral("Boss"));
    // A missing permission of a system role comes back; nothing else is added.
    EXPECT_EQ(count(QStringLiteral("enterprise_role_permissions")), 20);
    // The six seeded roles plus the clerk.
    EXPECT_EQ(count(QStringLiteral("enterprise_roles")), 7);
    EXPECT_EQ(count(QStringLiteral("enterprise_companies")), 1);
    EXPECT_EQ(count(QStringLiteral("enterprise_branches")), 1);
    // The marker keeps the time of the first run.
    EXPECT_EQ(setting("phase15_recurring_documents_v54"), marker);
    // Only the restored permission moved its counter.
    for (const QVariantMap &before : sequence) {
        // SQLite keeps the highest id handed out by each AUTOINCREMENT table in sqlite_sequence.
        // Deleting and inserting the same rows again would leave the counts equal but push these
        // numbers up, so they are compared one by one.
        const QString name = before.value(QStringLiteral("name")).toString();
        if (name == QLatin1String("enterprise_role_permissions"))
            continue;
        EXPECT_EQ(scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {name}),
                  before.value(QStringLiteral("seq")))
            << name.toStdString();
    }
}

TEST_F(EnterpriseSchema, RowsAreStampedWithTheActiveScopeAndRefusedOutsideIt)
{
    secondCompany();
    // The branch is the first argument and the company the second, so this selects the scope
    // written as "2/3" below.
    enterprise.activate(3, 2);
    // An explicit 1/1 ends up as 2/3, just like a row that names no scope. Another branch of the
    // active company, 2/2, is stored as given. The pair 2/1 is refused because branch 1 belongs to
    // company 1.
    const struct {
        const char *name;
        QVariant company;
        QVariant branch;
        const char *failure;
        const char *stored;
    } cases[] = {
        {"default scope", {}, {}, "no failure", "2/3"},
        {"explicit active pair", 2, 3, "no failure", "2/3"},
        {"branch of another company", 2, 1, "state: INVALID_ENTERPRISE_SCOPE", ""},
        {"explicit head office", 1, 1, "no failure", "2/3"},
        {"another active branch", 2, 2, "no failure", "2/2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(insertWallet(name, c.company, c.branch), QLatin1String(c.failure));
        // An empty expected scope marks a refused insert, which leaves no row to read back.
        if (*c.stored) {
            EXPECT_EQ(scopeOf(name), QLatin1String(c.stored));
        }
    }
    // Moving a row to a branch of another company is refused; other updates are not checked.
    EXPECT_EQ(failure([&] {
                  // Only the branch changes, but the row still has company 2, so the result would
                  // be the mismatched pair 2/1.
                  sql::exec(raw(), QStringLiteral("UPDATE wallets SET branch_id = 1 WHERE name = 'default scope'"));
              }),
              QStringLiteral("state: INVALID_ENTERPRISE_SCOPE"));
    EXPECT_EQ(failure([&] {
                  sql::exec(raw(), QStringLiteral("UPDATE wallets SET name = 'renamed' WHERE name = 'default scope'"));
              }),
              QStringLiteral("no failure"));
}

TEST_F(EnterpriseSchema, AHeadOfficeRowIsNotWrittenTwice)
{
    // In the head-office scope the stamp would rewrite the same pair, and every update trigger of
    // the table would report an edit nobody made.
    const qint64 before = count(QStringLiteral("app_notifications"), QStringLiteral("module = 'sales'"));
    insertInvoice(QStringLiteral("INV-STAMP"), 100, 100, {});
    // An insert followed by a stamping update would add two notices here, and the newest would no
    // longer be "created".
    EXPECT_EQ(count(QStringLiteral("app_notifications"), QStringLiteral("module = 'sales'")), before + 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT action FROM app_notifications WHERE module = 'sales' ORDER BY id DESC LIMIT 1"))
                  .toString(),
              QStringLiteral("created"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT company_id || '/' || branch_id FROM invoices WHERE invoice_no = 'INV-STAMP'"))
                  .toString(),
              QStringLiteral("1/1"));
}

TEST_F(EnterpriseSchema, RestoreModeLetsAnyScopeThroughUnchanged)
{
    put("enterprise_restore_mode", QStringLiteral("1"));
    // No company or branch 9 exists. Storing 9/9 as given shows that restore mode turns off both
    // the pair check and the stamping, so rows from a backup keep the scope they came with.
    EXPECT_EQ(insertWallet(QStringLiteral("restored"), 9, 9), QStringLiteral("no failure"));
    EXPECT_EQ(scopeOf(QStringLiteral("restored")), QStringLiteral("9/9"));
}

TEST_F(EnterpriseSchema, ACashierShiftNamesItsScopeWalletOpeningAndCurrency)
{
    ASSERT_EQ(insertWallet(QStringLiteral("Till")), QStringLiteral("no failure"));
    const qint64 wallet = scalar(QStringLiteral("SELECT id FROM wallets WHERE name = 'Till'")).toLongLong();
    // Each refused case drops one thing from the complete row. The last one differs from the
    // wallet test above: a shift without a scope is refused, not stamped with the active one.
    const struct {
        const char *name;
        const char *columns;
        const char *values;
        bool stored;
    } cases[] = {
        {"complete", "company_id, branch_id, wallet_id, opened_at, currency", "1, 1, %1, '2025-01-01T08:00:00.000Z', 'IQD'", true},
        {"no wallet", "company_id, branch_id, opened_at, currency", "1, 1, '2025-01-01T08:00:00.000Z', 'IQD'", false},
        {"no opening time", "company_id, branch_id, wallet_id, currency", "1, 1, %1, 'IQD'", false},
        {"no currency", "company_id, branch_id, wallet_id, opened_at", "1, 1, %1, '2025-01-01T08:00:00.000Z'", false},
        {"no scope", "wallet_id, opened_at, currency", "%1, '2025-01-01T08:00:00.000Z', 'IQD'", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the shift stored by an earlier case, so a refusal can only come from the columns
        // of the current one.
        sql::exec(raw(), QStringLiteral("DELETE FROM cashier_shifts"));
        // The inner arg puts the wallet id into the values before the outer call joins columns and
        // values. The case without a wallet has no %1, so Qt prints a warning about the missing
        // marker and leaves its text as it is.
        const QString statement = QStringLiteral("INSERT INTO cashier_shifts(%1) VALUES (%2)")
                                      .arg(QLatin1String(c.columns), QString::fromLatin1(c.values).arg(wallet));
        // Only success or refusal is compared, so the wording of the database error does not
        // matter.
        EXPECT_EQ(failure([&] { sql::exec(raw(), statement); }) == QLatin1String("no failure"), c.stored);
    }
}

TEST_F(EnterpriseSchema, ValidateActiveScopeResetsAScopeThatNamesNoActiveBranch)
{
    secondCompany();
    // Every bad pair falls back to the head office as a whole: with company 2 and branch 1 the
    // company is not kept, although it exists and is active. The last case shows that a usable
    // pair is left alone.
    const struct {
        const char *name;
        const char *company;
        const char *branch;
        const char *expected;
    } cases[] = {
        {"not a number", "abc", "1", "1/1"},
        {"mismatched pair", "2", "1", "1/1"},
        {"inactive branch", "2", "2", "1/1"},
        {"valid pair", "2", "3", "2/3"},
    };
    // Leaves 2/2 a matching pair whose only fault is the inactive branch.
    sql::exec(raw(), QStringLiteral("UPDATE enterprise_branches SET is_active = 0 WHERE id = 2"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Written straight into the settings because activate refuses such pairs and could not set
        // up these cases.
        put("enterprise_active_company_id", QString::fromLatin1(c.company));
        put("enterprise_active_branch_id", QString::fromLatin1(c.branch));
        EnterpriseIntelligenceSchema::validateActiveScope(raw());
        EXPECT_EQ(setting("enterprise_active_company_id") + QLatin1Char('/') + setting("enterprise_active_branch_id"),
                  QLatin1String(c.expected));
    }
}

TEST_F(EnterpriseSchema, EmptyPurchaseDueDatesFollowTheSupplierTerms)
{
    const Supplier supplier = addSupplier(QStringLiteral("Terms 45"), 45);
    const char *dated = "2025-01-10T09:30:00.000";
    // The supplier's 45 days lead from 10 January to 24 February. Without a supplier, or with an
    // id that matches none, 30 days apply and give 9 February. NULL, empty text and blanks all
    // count as no due date, while a date already present is kept in its own format.
    const struct {
        const char *reference;
        QVariant supplierId;
        const char *date;
        QVariant dueDate;
        const char *expected;
    } cases[] = {
        {"P-45", *supplier.id, dated, {}, "2025-02-24 09:30:00"},
        {"P-none", {}, dated, QStringLiteral("  "), "2025-02-09 09:30:00"},
        {"P-gone", 999, dated, {}, "2025-02-09 09:30:00"},
        {"P-kept", *supplier.id, dated, QStringLiteral("2025-03-01"), "2025-03-01"},
        // A date SQLite cannot read leaves no due date.
        {"P-unreadable", *supplier.id, "someday", QStringLiteral(""), "<null>"},
    };
    // The rows go in first, because the due dates are read only after create has passed over them.
    for (const auto &c : cases)
        sql::exec(raw(),
                  QStringLiteral("INSERT INTO purchases(reference_no, supplier_name, supplier_id, date, total, due_date) "
                                 "VALUES (?, 's', ?, ?, 1, ?)"),
                  {QString::fromLatin1(c.reference), c.supplierId, QString::fromLatin1(c.date), c.dueDate});
    EnterpriseIntelligenceSchema::create(raw());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reference);
        // COALESCE makes NULL visible as "<null>". The unreadable case starts with empty text, so
        // this tells a cleared value from one that was left as it was.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(due_date, '<null>') FROM purchases WHERE reference_no = ?"),
                         {QString::fromLatin1(c.reference)})
                      .toString(),
                  QLatin1String(c.expected));
    }
}

} // namespace
