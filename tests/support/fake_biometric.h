/*
 * Answers biometric queries from public fields that a test may change between calls. The two
 * capability queries return their flags, while authenticate ignores those flags and returns or
 * throws according to answer.
 */
#pragma once

#include "platform/biometric.h"

#include <QStringList>

// A biometric facility whose answers the test chooses; installs itself for its lifetime.
class FakeBiometric : public Biometric
{
public:
    enum class Answer { Confirm, Refuse, Fail };

    FakeBiometric() { Biometric::setInstance(this); }
    ~FakeBiometric() override { Biometric::setInstance(nullptr); }

    bool isDeviceSupported() override { return supported; }
    bool canCheckBiometrics() override { return canCheck; }
    bool authenticate(const QString &reason) override
    {
        // Logged before the answer is chosen, so refused and failing prompts are recorded too.
        reasons << reason;
        switch (answer) {
        case Answer::Confirm:
            return true;
        case Answer::Refuse:
            return false;
        // Leaves the switch to reach the throw below.
        case Answer::Fail:
            break;
        }
        throw BiometricError(failureCode, QStringLiteral("biometric failure"));
    }

    bool supported = true;
    bool canCheck = true;
    Answer answer = Answer::Confirm;
    QString failureCode = QStringLiteral("LockedOut");
    QStringList reasons;
};
