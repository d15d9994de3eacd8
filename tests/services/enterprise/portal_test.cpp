/*
 * Tests the two ways of giving outsiders access: tokens for customers and webhooks for other
 * systems. In both cases the service returns a random secret once and stores only its hash, so the
 * tests hash the returned text again and search the database for the plain one. Further cases
 * cover the limits on token lifetime and on webhook addresses. Both calls also pass through the
 * manager approval, which takes effect once a manager hash is stored in the settings.
 */
#include "enterprise_fixture.h"

#include "platform/secure_store.h"

namespace {

class Portal : public EnterpriseTest
{
public:
    // The store is set for the whole process, while the object belongs to this fixture. The
    // destructor takes it out again before the member is destroyed, otherwise later tests would
    // use a dead object.
    Portal() { SecureStore::setInstance(&store); }
    ~Portal() override { SecureStore::setInstance(nullptr); }

    // Every text cell of every enterprise table, to prove a secret is in none of them.
    bool storedAnywhere(const QString &secret)
    {
        // The walk covers every table that sqlite_master lists, so a copy in a log or settings
        // table would be found as well.
        for (const QVariantMap &table :
             sql::select(raw(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
            // A table name cannot be bound as a parameter, so it is placed in the statement as a
            // quoted identifier.
            for (const QVariantMap &r : sql::select(
                     raw(), QStringLiteral("SELECT * FROM \"%1\"").arg(table.value(QStringLiteral("name")).toString()))) {
                for (const QVariant &value : r) {
                    // Looks for the secret inside longer text too, such as a message or a JSON
                    // value.
                    if (value.toString().contains(secret))
                        return true;
                }
            }
        }
        return false;
    }

    InMemorySecureStore store;
};

TEST_F(Portal, TokenIsShownOnceAndKeptOnlyAsItsHash)
{
    const Customer customer = addCustomer(QStringLiteral("Rawa"));
    const QString first = enterprise.issuePortalToken(*customer.id);
    const QString second = enterprise.issuePortalToken(*customer.id);
    // 43 characters of 6 bits each are what 32 random bytes need in base64url without padding: 256
    // / 6 rounded up.
    static const QRegularExpression base64url(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    EXPECT_TRUE(base64url.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, second);
    const QVariantMap stored = row(QStringLiteral("SELECT * FROM portal_access_tokens ORDER BY id LIMIT 1"));
    // Hashing the returned token again must give the stored value, since that is the only link
    // left between the two. The form checked next, 64 lower-case hex digits, is a 256-bit digest.
    EXPECT_EQ(stored.value(QStringLiteral("token_hash")).toString(), EnterpriseIntelligenceService::_hash(first));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
                    .match(stored.value(QStringLiteral("token_hash")).toString())
                    .hasMatch());
    EXPECT_EQ(stored.value(QStringLiteral("label")).toString(), QStringLiteral("Customer self-service"));
    EXPECT_FALSE(storedAnywhere(first));
    // Valid for 90 days from now.
    EXPECT_EQ(stored.value(QStringLiteral("expires_at")).toString(), core::isoUtc(core::Clock::nowUtc().addDays(90)));
    EXPECT_TRUE(stored.value(QStringLiteral("revoked_at")).isNull());
    EXPECT_EQ(stored.value(QStringLiteral("party_type")).toString(), QStringLiteral("customer"));
    EXPECT_EQ(stored.value(QStringLiteral("party_id")).toLongLong(), *customer.id);
}

TEST_F(Portal, TokensNeedAnExistingCustomerAndAValidLifetime)
{
    const Customer customer = addCustomer(QStringLiteral("Rawa"));
    // Both limits are inclusive: 0 and 3651 fall just outside 1 to 3650, and 1 is the smallest
    // lifetime that is accepted.
    const struct {
        const char *name;
        qint64 customer;
        int days;
        const char *failure;
    } cases[] = {
        {"unknown customer", 999, 90, "state: Customer was not found"},
        {"no lifetime", *customer.id, 0, "argument: Token validity must be between 1 and 3650 days"},
        {"ten years and a day", *customer.id, 3651, "argument: Token validity must be between 1 and 3650 days"},
        {"one day", *customer.id, 1, "no failure"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure([&] { enterprise.issuePortalToken(c.customer, QStringLiteral("  x  "), c.days); }),
                  QLatin1String(c.failure));
    }
    // Only the last case stores a token. Its label also shows that the blanks around "x" were cut.
    EXPECT_EQ(scalar(QStringLiteral("SELECT party_id || '/' || label FROM portal_access_tokens")).toString(),
              QString::number(*customer.id) + QStringLiteral("/x"));
}

TEST_F(Portal, WebhookSecretIsShownOnceAndKeptOnlyAsItsHash)
{
    // Any use of the secure store would fail the registration.
    store.failNext = true;
    // The upper-case scheme is accepted as HTTPS. Only the outer blanks are removed, so the
    // address is stored with its letters as typed.
    const WebhookRegistration hook = enterprise.registerWebhook(QStringLiteral("  HTTPS://Hooks.Example.com/In "));
    const QVariantMap stored = row(QStringLiteral("SELECT * FROM integration_webhooks WHERE id = ?"), {hook.webhookId});
    EXPECT_EQ(stored.value(QStringLiteral("endpoint")).toString(), QStringLiteral("HTTPS://Hooks.Example.com/In"));
    EXPECT_EQ(stored.value(QStringLiteral("event_code")).toString(), QStringLiteral("business.document.posted"));
    EXPECT_EQ(stored.value(QStringLiteral("is_active")).toInt(), 1);
    EXPECT_EQ(stored.value(QStringLiteral("secret_hash")).toString(), EnterpriseIntelligenceService::_hash(hook.secret));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(hook.secret).hasMatch());
    EXPECT_FALSE(storedAnywhere(hook.secret));
    // The flag would have been used up by an access to the store. Finding it still set shows that
    // the secret was not placed there either.
    EXPECT_TRUE(store.failNext);
    store.failNext = false;

    EXPECT_EQ(failure([&] { enterprise.registerWebhook(QStringLiteral("http://hooks.example.com")); }),
              QStringLiteral("argument: Webhook endpoint must use HTTPS"));
    // The same endpoint for the same company and event is refused by the table.
    EXPECT_NE(failure([&] { enterprise.registerWebhook(QStringLiteral("HTTPS://Hooks.Example.com/In")); }),
              QStringLiteral("no failure"));
    // Neither the plain HTTP address nor the repeated one has added a row.
    EXPECT_EQ(count(QStringLiteral("integration_webhooks")), 1);
}

TEST_F(Portal, OnlyAnAbsoluteHttpsAddressWithoutControlCharactersIsRegistered)
{
    const char *https = "argument: Webhook endpoint must use HTTPS";
    const char *invalid = "argument: Webhook endpoint is not a valid address";
    const struct {
        const char *endpoint;
        const char *error; // nullptr: registered
    } cases[] = {
        {"https://hooks.example.com/in?source=zelto", nullptr},
        {"https://hooks.example.com:8443/in", nullptr},
        {"https://127.0.0.1:8443/hook", nullptr},
        {"https://hooks.example.com/in\r\nX-Injected: 1", invalid},
        {"https://hooks.example.com/in\nHost: attacker.example", invalid},
        {"https://hooks.example.com/\x01in", invalid},
        {"https://hooks.example.com/in put", invalid},
        {"https:hooks.example.com", https},
        {"https://", invalid},
        {"javascript:alert(1)", https},
        {"/relative/hook", https},
        {"hooks.example.com/in", https},
        {"ftp://hooks.example.com/in", https},
        {"http://hooks.example.com/in", https},
        {"http://127.0.0.1:8080/hook", https},
        {"http://10.0.0.5/in", https},
    };
    // Counted while the cases run, so rows can be added to the table above without changing the
    // final check.
    int registered = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.endpoint);
        const QString endpoint = QString::fromLatin1(c.endpoint);
        if (c.error) {
            EXPECT_EQ(failure([&] { enterprise.registerWebhook(endpoint); }), QString::fromLatin1(c.error));
        } else {
            const WebhookRegistration hook = enterprise.registerWebhook(endpoint);
            // Read back to show that an accepted address is stored exactly as it was given.
            EXPECT_EQ(scalar(QStringLiteral("SELECT endpoint FROM integration_webhooks WHERE id = ?"), {hook.webhookId})
                          .toString(),
                      endpoint);
            ++registered;
        }
    }
    EXPECT_EQ(count(QStringLiteral("integration_webhooks")), registered);
}

TEST_F(Portal, RegistrationsFollowTheActiveCompanyAndTheManagerGate)
{
    secondCompany();
    enterprise.activate(3, 2);
    enterprise.registerWebhook(QStringLiteral("https://a.example.com"));
    // The webhook takes its company from the active scope, which is company 2 here. No company is
    // passed in the call.
    EXPECT_EQ(scalar(QStringLiteral("SELECT company_id FROM integration_webhooks")).toLongLong(), 2);

    const Customer customer = addCustomer(QStringLiteral("Rawa"));
    db().saveSetting(QStringLiteral("manager_finance_pin_hash"), QStringLiteral("0000abcd"));
    // Stands for a manager who does not confirm. The PIN itself is never typed in this test: with
    // a hash stored, the answer of the callback alone decides.
    const auto refused = [] { return false; };
    EXPECT_EQ(failure([&] { enterprise.issuePortalToken(*customer.id, QStringLiteral("x"), 30, refused); }),
              QStringLiteral("state: Manager PIN verification is required."));
    EXPECT_EQ(failure([&] { enterprise.registerWebhook(QStringLiteral("https://b.example.com"), QStringLiteral("e"), refused); }),
              QStringLiteral("state: Manager PIN verification is required."));
    // The same request as the refused one, now confirmed. This shows that the approval was the
    // only obstacle.
    EXPECT_EQ(failure([&] { enterprise.issuePortalToken(*customer.id, QStringLiteral("x"), 30, [] { return true; }); }),
              QStringLiteral("no failure"));
}

} // namespace
