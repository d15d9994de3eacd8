/*
 * Tests how companies, branches, users and roles are created and how the active scope is chosen.
 * Calls go through the service, and the stored rows are then read with SQL, so both the returned
 * ids and the normalised text are checked. Refusals are compared by their message, where
 * "argument" marks unusable input and "state" marks input that does not fit the stored data. After
 * a refusal the tests also look at the tables or settings, because a refused call must leave
 * nothing behind.
 */
#include "enterprise_fixture.h"

namespace {

class Organisation : public EnterpriseTest
{
};

TEST_F(Organisation, ActiveContextReadsTheSettingsEveryTime)
{
    // A missing setting counts as company 1, but text that is no number reads as 0 and is not
    // replaced by the default. The repair to 1/1 belongs to validateActiveScope, not to this read.
    const struct {
        const char *name;
        const char *company;
        qint64 expected;
    } cases[] = {{"absent", nullptr, 1}, {"stored", "2", 2}, {"not a number", "abc", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the key, otherwise "absent" would depend on what was stored
        // before.
        sql::exec(raw(), QStringLiteral("DELETE FROM settings WHERE key = 'enterprise_active_company_id'"));
        if (c.company)
            put("enterprise_active_company_id", QString::fromLatin1(c.company));
        // The same service object is asked in every case, so a context remembered from an earlier
        // call would fail here. The branch setting is never touched and stays 1.
        EXPECT_EQ(enterprise.activeContext().companyId, c.expected);
        EXPECT_EQ(enterprise.activeContext().branchId, 1);
    }
}

TEST_F(Organisation, ActivateAcceptsOnlyAnActiveBranchOfAnActiveCompany)
{
    secondCompany();
    sql::exec(raw(), QStringLiteral("UPDATE enterprise_branches SET is_active = 0 WHERE id = 2"));
    // The order of the cases matters, since they share one stored scope. The third moves it to
    // 2/3, and the unknown branch after it must leave 2/3 in place instead of falling back to 1/1.
    const struct {
        const char *name;
        qint64 branch;
        qint64 company;
        const char *failure;
        const char *scope;
    } cases[] = {
        {"branch of another company", 1, 2, "state: The company/branch scope is invalid", "1/1"},
        {"inactive branch", 2, 2, "state: The company/branch scope is invalid", "1/1"},
        {"active pair", 3, 2, "no failure", "2/3"},
        {"unknown branch", 99, 2, "state: The company/branch scope is invalid", "2/3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure([&] { enterprise.activate(c.branch, c.company); }), QLatin1String(c.failure));
        EXPECT_EQ(setting("enterprise_active_company_id") + QLatin1Char('/') + setting("enterprise_active_branch_id"),
                  QLatin1String(c.scope));
    }
}

TEST_F(Organisation, CompaniesAndBranchesAreTrimmedAndUpperCased)
{
    // Blanks around code and name are cut, but only the code is upper-cased. Currency and country
    // are not passed and must come from defaults.
    EXPECT_EQ(enterprise.createCompany(QStringLiteral(" acme "), QStringLiteral("  Acme Trading ")), 2);
    const QVariantMap company = row(QStringLiteral("SELECT * FROM enterprise_companies WHERE id = 2"));
    EXPECT_EQ(company.value(QStringLiteral("code")).toString(), QStringLiteral("ACME"));
    EXPECT_EQ(company.value(QStringLiteral("legal_name")).toString(), QStringLiteral("Acme Trading"));
    EXPECT_EQ(company.value(QStringLiteral("trading_name")).toString(), QString());
    EXPECT_EQ(company.value(QStringLiteral("base_currency")).toString(), QStringLiteral("IQD"));
    EXPECT_EQ(company.value(QStringLiteral("country_code")).toString(), QStringLiteral("IQ"));
    EXPECT_EQ(company.value(QStringLiteral("is_active")).toInt(), 1);

    EXPECT_EQ(enterprise.createBranch(QStringLiteral("north"), 2, QStringLiteral("North")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT code || '/' || is_head_office FROM enterprise_branches WHERE id = 2")),
              QStringLiteral("NORTH/0"));
    // Company 2 already has this code, because "north" was stored as "NORTH". The exact message is
    // not compared, only that the call fails.
    EXPECT_NE(failure([&] { enterprise.createBranch(QStringLiteral("NORTH"), 2, QStringLiteral("Again")); }),
              QStringLiteral("no failure"));
    // Becomes company 3. The same branch code is allowed there, so branch codes are unique within
    // a company and not across the whole database.
    enterprise.createCompany(QStringLiteral("beta"), QStringLiteral("Beta"));
    EXPECT_EQ(failure([&] { enterprise.createBranch(QStringLiteral("north"), 3, QStringLiteral("North")); }),
              QStringLiteral("no failure"));
}

TEST_F(Organisation, RequiredFieldsAreRefusedBeforeAnythingIsWritten)
{
    // Blank text counts as missing, just like an empty string. For roles, 0 means that none was
    // chosen and is an argument error, while 99 could be a role but matches no row and is a state
    // error.
    const struct {
        const char *name;
        std::function<void(EnterpriseIntelligenceService &)> call;
        const char *failure;
    } cases[] = {
        {"company without code", [](auto &s) { s.createCompany(QStringLiteral("  "), QStringLiteral("Acme")); },
         "argument: Company code and legal name are required"},
        {"company without name", [](auto &s) { s.createCompany(QStringLiteral("A"), QString()); },
         "argument: Company code and legal name are required"},
        {"branch without name", [](auto &s) { s.createBranch(QStringLiteral("N"), 1, QStringLiteral(" ")); },
         "argument: Branch code and name are required"},
        {"user without username", [](auto &s) { s.createUser(QStringLiteral("Aram"), QStringLiteral(" ")); },
         "argument: Username and display name are required"},
        {"user with an unknown role",
         [](auto &s) { s.createUserWithRole(QStringLiteral("Aram"), QStringLiteral("aram"), 99, {}, QStringLiteral("Owner")); },
         "state: The chosen role was not found"},
        {"user without a role",
         [](auto &s) { s.createUserWithRole(QStringLiteral("Aram"), QStringLiteral("aram"), 0, {}, QStringLiteral("Owner")); },
         "argument: Choose a role for the new user"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure([&] { c.call(enterprise); }), QLatin1String(c.failure));
    }
    // One company and one branch are the seeded rows. No users at all means that the two role
    // cases, whose names were valid, did not leave a user without a role.
    EXPECT_EQ(count(QStringLiteral("enterprise_companies")), 1);
    EXPECT_EQ(count(QStringLiteral("enterprise_branches")), 1);
    EXPECT_EQ(count(QStringLiteral("enterprise_users")), 0);
}

TEST_F(Organisation, UserPinIsASaltedSlowHashThatVerifies)
{
    // The username is trimmed and lower-cased. No PIN is given, and the hash must then be empty
    // text: joining with NULL would make the whole SQL result NULL instead of "cashier1|".
    const qint64 plain = enterprise.createUser(QStringLiteral(" Cashier One "), QStringLiteral(" Cashier1 "));
    EXPECT_EQ(scalar(QStringLiteral("SELECT username || '|' || pin_hash FROM enterprise_users WHERE id = ?"), {plain}),
              QStringLiteral("cashier1|"));

    // The blanks around this PIN are dropped before hashing, which is why plain "1234" verifies
    // for this user further down.
    enterprise.createUser(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral(" 1234 "));
    enterprise.createUser(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("1234"));
    const QVariantMap a = row(QStringLiteral("SELECT pin_hash, pin_salt FROM enterprise_users WHERE username = 'a'"));
    const QVariantMap b = row(QStringLiteral("SELECT pin_hash, pin_salt FROM enterprise_users WHERE username = 'b'"));
    EXPECT_TRUE(a.value(QStringLiteral("pin_hash")).toString().startsWith(QLatin1String("pbkdf2-sha256$210000$")));
    // Same PIN, different salt: different hashes, and neither is the old unsalted digest.
    EXPECT_NE(a.value(QStringLiteral("pin_hash")), b.value(QStringLiteral("pin_hash")));
    EXPECT_NE(a.value(QStringLiteral("pin_salt")), b.value(QStringLiteral("pin_salt")));
    const QString unsalted = EnterpriseIntelligenceService::_hash(QStringLiteral("rerez:a:1234"));
    EXPECT_EQ(count(QStringLiteral("enterprise_users"), QStringLiteral("pin_hash = ?"), {unsalted}), 0);

    // The name is looked up without regard to case, since it was stored as "a".
    EXPECT_TRUE(enterprise.verifyUserPin(QStringLiteral("A"), QStringLiteral("1234")));
    EXPECT_FALSE(enterprise.verifyUserPin(QStringLiteral("a"), QStringLiteral("4321")));
    // This user has no PIN. An empty entry must not count as a match for the empty stored hash.
    EXPECT_FALSE(enterprise.verifyUserPin(QStringLiteral("cashier1"), QString()));
}

TEST_F(Organisation, NewUserGetsTheChosenRoleOrNothingAtAll)
{
    // Looked up by code, so the test does not depend on the number of the cashier role.
    const qint64 cashier = scalar(QStringLiteral("SELECT id FROM enterprise_roles WHERE code = 'cashier'")).toLongLong();
    const qint64 user = enterprise.createUserWithRole(QStringLiteral("Rawa"), QStringLiteral("rawa"), cashier, 1,
                                                      QStringLiteral("Aram"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT role_id || '/' || branch_id || '/' || assigned_by FROM "
                                    "enterprise_user_roles WHERE user_id = ?"),
                     {user})
                  .toString(),
              QString::number(cashier) + QStringLiteral("/1/Aram"));
    // The list shows each role with the code of its branch, here HQ for branch 1.
    EXPECT_EQ(enterprise.users().first().value(QStringLiteral("roles")).toString(), QStringLiteral("Cashier @ HQ"));

    // A refused manager approval leaves no user behind.
    db().saveSetting(QStringLiteral("manager_finance_pin_hash"), QStringLiteral("0000abcd"));
    // Once a manager hash is stored, the callback passed last decides. It answers false here, so
    // the call must fail and the user row must not remain, even though name and role are valid.
    // The first user above was created without a callback because no manager hash was stored yet.
    EXPECT_EQ(failure([&] {
                  enterprise.createUserWithRole(QStringLiteral("Dara"), QStringLiteral("dara"), cashier, {},
                                                QStringLiteral("Aram"), {}, [] { return false; });
              }),
              QStringLiteral("state: Manager PIN verification is required."));
    EXPECT_EQ(count(QStringLiteral("enterprise_users"), QStringLiteral("username = 'dara'")), 0);
}

TEST_F(Organisation, RepeatedRoleAssignmentsAreKeptOnce)
{
    const qint64 user = enterprise.createUser(QStringLiteral("Rawa"), QStringLiteral("rawa"));
    // Four calls make two different assignments, one without a branch and one for branch 1. The
    // first is the harder case: SQLite treats NULLs as distinct in a unique index, so a plain
    // index over the branch column would let the repeat through.
    for (int i = 0; i < 2; ++i) {
        enterprise.assignRole(QStringLiteral("Owner"), std::nullopt, 2, user);
        enterprise.assignRole(QStringLiteral("Owner"), 1, 2, user);
    }
    EXPECT_EQ(count(QStringLiteral("enterprise_user_roles")), 2);
}

TEST_F(Organisation, RolesAreListedByNameWithTheirPermissionCounts)
{
    // The expected list is alphabetical and so differs from the id order of the seeds, where Owner
    // comes first. The counts are the seeded ones.
    QStringList listed;
    for (const QVariantMap &role : enterprise.roles())
        listed << role.value(QStringLiteral("name")).toString() + QLatin1Char(' ')
                + role.value(QStringLiteral("permission_count")).toString();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Accountant 4"), QStringLiteral("Auditor 3"),
                                   QStringLiteral("Cashier 3"), QStringLiteral("Manager 5"), QStringLiteral("Owner 1"),
                                   QStringLiteral("Warehouse 4")}));
}

} // namespace
