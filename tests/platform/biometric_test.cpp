/*
 * Checks the shared Biometric instance without a facility, and with a fake one in its place.
 */
#include "platform/biometric.h"
#include "support/fake_biometric.h"

#include <gtest/gtest.h>

TEST(Biometric, ThisPlatformReportsItNotAvailable)
{
    Biometric &biometric = Biometric::instance();
    EXPECT_FALSE(biometric.isDeviceSupported());
    EXPECT_FALSE(biometric.canCheckBiometrics());
    try {
        biometric.authenticate(QStringLiteral("Verify"));
        // Reached when authenticate() returns at all, so a plain refusal without an exception
        // fails too.
        ADD_FAILURE() << "confirmed without a facility";
    } catch (const BiometricError &error) {
        EXPECT_EQ(error.code(), QStringLiteral("NotAvailable"));
    }
}

TEST(Biometric, AnInstalledFacilityReplacesTheDefaultForItsLifetime)
{
    {
        // The inner block ends the fake's life before the last check asks again.
        FakeBiometric fake;
        EXPECT_TRUE(Biometric::instance().isDeviceSupported());
        EXPECT_TRUE(Biometric::instance().authenticate(QStringLiteral("why")));
        EXPECT_EQ(fake.reasons, QStringList{QStringLiteral("why")});
    }
    EXPECT_FALSE(Biometric::instance().isDeviceSupported());
}
