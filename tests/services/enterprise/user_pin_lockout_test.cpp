#include "services/database/database_service.h"
#include "services/enterprise/enterprise_intelligence_service.h"

#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// An enterprise user with a PIN on a file that the test can close and open again, as a restart does.
class UserPinLockout : public ::testing::Test
{
protected:
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    TempDataFolder folder;
    std::unique_ptr<EnterpriseIntelligenceService> service;

    void SetUp() override
    {
        start();
        service->createUser(QStringLiteral("Cashier"), QStringLiteral("cashier"), QStringLiteral("1234"));
        service->createUser(QStringLiteral("Other"), QStringLiteral("other"), QStringLiteral("5678"));
    }
    // A new service on the same file, the database opened afresh.
    void restart()
    {
        service.reset();
        folder.reopen();
        start();
    }
    void start() { service = std::make_unique<EnterpriseIntelligenceService>(folder.database()); }
    bool verify(const char *pin, const char *user = "cashier")
    {
        return service->verifyUserPin(QString::fromLatin1(user), QString::fromLatin1(pin));
    }
};

TEST_F(UserPinLockout, FiveWrongPinsLockTheUserForFiveMinutesEvenAcrossARestart)
{
    for (int attempt = 0; attempt < 4; ++attempt)
        EXPECT_FALSE(verify("0000")) << attempt;
    // Four failures do not lock yet, and a success clears them.
    EXPECT_TRUE(verify("1234"));
    for (int attempt = 0; attempt < 5; ++attempt)
        EXPECT_FALSE(verify("0000")) << attempt;
    // Locked: the right PIN is refused too, also after the program starts again.
    EXPECT_FALSE(verify("1234"));
    restart();
    EXPECT_FALSE(verify("1234"));
    // The lock is the user's own.
    EXPECT_TRUE(verify("5678", "other"));
    clock.advance(4min + 59s);
    EXPECT_FALSE(verify("1234"));
    clock.advance(2s);
    EXPECT_TRUE(verify("1234"));
}

} // namespace
