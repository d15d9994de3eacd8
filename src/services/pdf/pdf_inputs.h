#pragma once

#include "services/pdf/pdf_font_service.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// What the invoice-family documents draw, as their callers hand it over. Callers fill these from
// the stored records; amounts are as the records keep them.
namespace pdfdoc {

struct Product
{
    std::optional<qint64> id;
    QString name;
    QString imagePath;
    QString description;
    QString unitLabel = QStringLiteral("دانە");
};

struct SaleLine
{
    Product product;
    double qty = 0;
    // Base currency per line unit.
    double unitPrice = 0;
    QStringList serialNumbers;
    QString unitLabel;
    double unitFactor = 1;

    QString effectiveUnitLabel() const;
};

struct Party
{
    std::optional<qint64> id;
    QString name;
    QString phone;
    QString address;
};

struct BusinessProfile
{
    QString shopName;
    QString address;
    QString logoDataUri;
    QString logoFit = QStringLiteral("contain");
    QString phone;
    QString publicEmail;
    QString services;
    double logoScale = 0.92;
    QString socialLine;
    QString tagline;
    QString website;
    QStringList partnerLogos;
};

struct InvoiceDocument
{
    BusinessProfile business;
    // Base currency, like the line prices.
    double discount = 0;
    // Base-currency units per unit of the document currency.
    double exchangeRate = 1;
    double paid = 0;
    double taxRate = 0;
    QString currency = QStringLiteral("IQD");
    std::optional<Party> customer;
    QString invoiceNumber;
    QList<SaleLine> items;
    InvoiceLanguage language = InvoiceLanguage::kurdish;
    QString paymentMethod = QStringLiteral("Cash");

    QString customerAddress;
    std::optional<QString> customerName;
    QString customerPhone;
    QString documentNote;
    std::optional<QDateTime> invoiceDate;
    bool isEstimate = false;
    std::optional<double> totalOverride;
    std::optional<QDateTime> validUntil;
};

struct PurchaseLine
{
    Product product;
    double qty = 0;
    double unitCost = 0;
    QString unitLabel;

    QString effectiveUnitLabel() const;
};

// A stored purchase. Amounts are in the purchase's own currency, exchange rate beside them.
struct PurchaseHeader
{
    std::optional<qint64> id;
    QString referenceNo;
    QString supplierName = QStringLiteral("Cash supplier");
    QDateTime date;
    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    double total = 0;
    double paid = 0;
    QString paymentMethod = QStringLiteral("Cash");
    QString note;
    QString currency = QStringLiteral("IQD");
    double exchangeRate = 1;
};

struct PurchaseReceiptDocument
{
    BusinessProfile business;
    QList<PurchaseLine> items;
    InvoiceLanguage language = InvoiceLanguage::kurdish;
    PurchaseHeader purchase;
    std::optional<Party> supplier;
};

// A supplier return row and its lines as the database gives them (column names as keys).
struct ReturnReceiptDocument
{
    QString businessAddress;
    QString businessLogo;
    QString businessPhone;
    QString businessPublicEmail;
    QList<QVariantMap> lines;
    InvoiceLanguage language = InvoiceLanguage::kurdish;
    double tomanPerUsd = 0;
    double usdRate = 1310;
    QVariantMap returnRow;
    QString shopName;
};

// A customer as the vouchers and statements print it.
struct CustomerParty
{
    std::optional<qint64> id;
    QString name;
    QString phone;
    QString address;
    double openingBalance = 0;
    QString openingCurrency = QStringLiteral("IQD");
    double creditLimit = 0;
    int paymentTermsDays = 30;
};

// A supplier as the vouchers and statements print it.
struct SupplierParty
{
    std::optional<qint64> id;
    QString name;
    QString phone;
    QString address;
    QString company;
    QString email;
    QString taxNumber;
    QString contactPerson;
    double openingBalance = 0;
    QString openingCurrency = QStringLiteral("IQD");
    int paymentTermsDays = 30;
};

// The business identity the vouchers, statements and job cards print.
struct BusinessIdentity
{
    QString shopName;
    QString phone;
    QString address;
};

// Who issues a document, and the interface language its language choice starts from.
struct DocumentIssuer
{
    BusinessIdentity business;
    QString interfaceLanguage = QStringLiteral("ku");
};

} // namespace pdfdoc
