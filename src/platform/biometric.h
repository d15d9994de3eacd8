#pragma once

#include <QString>

#include <stdexcept>

// A failure of the biometric facility itself, with the platform's code ("NotAvailable",
// "LockedOut", "credential_changed", …).
class BiometricError : public std::runtime_error
{
public:
    BiometricError(const QString &code, const QString &message)
        : std::runtime_error(message.toStdString()), m_code(code)
    {
    }
    QString code() const { return m_code; }

private:
    QString m_code;
};

// Confirmation of the signed-in user by the operating system (Windows Hello).
class Biometric
{
public:
    virtual ~Biometric() = default;

    virtual bool isDeviceSupported() = 0;
    virtual bool canCheckBiometrics() = 0;
    // True when the user was confirmed, false when the request was refused or cancelled; throws
    // BiometricError when the facility fails. On Windows only the reason reaches the system.
    virtual bool authenticate(const QString &reason) = 0;

    // The facility of the process; tests install their own.
    static Biometric &instance();
    static void setInstance(Biometric *biometric);
};

// This platform offers no biometric confirmation.
class UnavailableBiometric : public Biometric
{
public:
    bool isDeviceSupported() override { return false; }
    bool canCheckBiometrics() override { return false; }
    bool authenticate(const QString &reason) override;
};
