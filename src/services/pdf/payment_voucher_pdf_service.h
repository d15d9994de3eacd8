#pragma once

#include "core/json_text.h"
#include "services/pdf/pdf_inputs.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QObject;

// One line of a voucher's allocation table: how much went to which source document.
struct VoucherAllocation
{
    // Empty for the party's opening balance.
    QString document;
    QDateTime date;
    double amount = 0;
    QString currency;
    QString details;
};

enum class VoucherKind { receipt, disbursement };

// Everything a voucher prints.
struct VoucherInput
{
    VoucherKind kind = VoucherKind::receipt;
    InvoiceLanguage language = InvoiceLanguage::kurdish;
    QString number;
    // The stored date of the payment; a reprint passes the same date, so the code stays the same.
    QDateTime date;
    QString party;
    QString phone;
    QString address;
    double amount = 0;
    QString currency;
    QString method;
    QString wallet;
    QString reference;
    QString note;
    double balanceBefore = 0;
    double balanceAfter = 0;
    QList<VoucherAllocation> allocations;
    pdfdoc::BusinessIdentity business;
    // The currency of `amount` when the money was paid in another currency than `currency`, the
    // one of the balances; empty: `currency`.
    QString amountCurrency;
};

// Cash receipt vouchers (customer payments) and payment vouchers (supplier payments).
class PaymentVoucherPdfService
{
public:
    PaymentVoucherPdfService() = delete;

    static void openCustomerReceipt(QObject *context, const QList<VoucherAllocation> &allocations,
                                    const QString &currency, const pdfdoc::CustomerParty &customer,
                                    const QDateTime &date, const QString &method, double amount, double balanceAfter,
                                    double balanceBefore, const QString &number, const pdfdoc::DocumentIssuer &issuer,
                                    const QString &walletName, const QString &note = {},
                                    const QString &reference = {});
    static void openSupplierVoucher(QObject *context, const QList<VoucherAllocation> &allocations,
                                    const QString &currency, const QDateTime &date, const QString &method,
                                    const QString &note, double amount, double balanceAfter, double balanceBefore,
                                    const QString &reference, const pdfdoc::DocumentIssuer &issuer,
                                    const pdfdoc::SupplierParty &supplier, const QString &number,
                                    const QString &walletName, const QString &amountCurrency = {});
    static std::optional<InvoiceLanguage> chooseLanguage(QObject *context, const QString &languageCode);

    static QByteArray _build(const VoucherInput &input);
    static core::JsonValue verificationFields(const VoucherInput &input);
    static QString previewTitle(VoucherKind kind, InvoiceLanguage language);
    // The company when it is not blank, else the name.
    static QString supplierPartyName(const pdfdoc::SupplierParty &supplier);

private:
    static void open(QObject *context, VoucherInput input, const QString &languageCode);
};
