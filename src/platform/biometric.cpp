/*
 * Keeps one process-wide pointer to the biometric facility, never deleted here, and answers with
 * the unavailable one while it is null.
 */
#include "platform/biometric.h"

namespace {

Biometric *&installedBiometric()
{
    static Biometric *biometric = nullptr;
    return biometric;
}

} // namespace

Biometric &Biometric::instance()
{
    if (!installedBiometric()) {
        static UnavailableBiometric unavailable;
        return unavailable;
    }
    return *installedBiometric();
}

void Biometric::setInstance(Biometric *biometric)
{
    installedBiometric() = biometric;
}

bool UnavailableBiometric::authenticate(const QString &)
{
    // Throws instead of returning false, which would read as a refusal by the user.
    throw BiometricError(QStringLiteral("NotAvailable"),
                         QStringLiteral("Biometric confirmation is not available on this device."));
}
