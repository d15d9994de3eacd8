#pragma once

#include "services/pdf/pdf_inputs.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

// The record lists a statement reads, as the stored records hold them. Amounts of invoices,
// payments, credit notes and supplier payments are in the base currency with their rate beside
// them; purchase amounts are in the purchase's own currency.
struct StatementRecords
{
    struct Invoice
    {
        std::optional<qint64> id;
        QString invoiceNo;
        std::optional<qint64> customerId;
        QDateTime date;
        double total = 0;
        double paid = 0;
        QString paymentMethod = QStringLiteral("Cash");
        QString currency = QStringLiteral("IQD");
        double exchangeRate = 1;
        bool isVoided = false;
    };
    struct Payment
    {
        std::optional<qint64> invoiceId;
        QString invoiceNo;
        std::optional<qint64> customerId;
        double amount = 0;
        QString method = QStringLiteral("Cash");
        QDateTime date;
        QString reference;
        QString note;
        QString currency = QStringLiteral("IQD");
        double exchangeRate = 1;
    };
    struct CreditNote
    {
        QString creditNo;
        std::optional<qint64> invoiceId;
        QString invoiceNo;
        std::optional<qint64> customerId;
        double amount = 0;
        QString reason;
        QString note;
        bool reduceCustomerBalance = true;
        QDateTime date;
    };
    struct Purchase
    {
        std::optional<qint64> id;
        QString referenceNo;
        std::optional<qint64> supplierId;
        QDateTime date;
        double total = 0;
        double paid = 0;
        QString paymentMethod = QStringLiteral("Cash");
        QString note;
        QString currency = QStringLiteral("IQD");
        double exchangeRate = 1;
    };
    struct SupplierPayment
    {
        std::optional<qint64> supplierId;
        std::optional<qint64> purchaseId;
        QString purchaseNo;
        double amount = 0;
        QString method = QStringLiteral("Cash");
        QDateTime date;
        QString reference;
        QString note;
        QString currency = QStringLiteral("IQD");
        double exchangeRate = 1;
    };

    QList<Invoice> invoices;
    QList<Payment> payments;
    QList<CreditNote> creditNotes;
    QList<Purchase> purchases;
    QList<SupplierPayment> supplierPayments;
};

// One line of a statement, in the document's own currency.
struct StatementRow
{
    QDateTime date;
    QString type;
    QString reference;
    QString description;
    QString currency;
    double debit = 0;
    double credit = 0;
};

// Account statements of one customer or supplier, one running balance per currency.
class PartyStatementPdfService
{
public:
    PartyStatementPdfService() = delete;

    static void openCustomer(QObject *context, const pdfdoc::CustomerParty &customer, const StatementRecords &records,
                             const pdfdoc::DocumentIssuer &issuer);
    static void openSupplier(QObject *context, const StatementRecords &records, const pdfdoc::DocumentIssuer &issuer,
                             const pdfdoc::SupplierParty &supplier);
    static std::optional<InvoiceLanguage> _chooseLanguage(QObject *context, const QString &interfaceLanguage);

    static QByteArray buildCustomer(const pdfdoc::CustomerParty &customer, InvoiceLanguage language,
                                    const StatementRecords &records, const pdfdoc::BusinessIdentity &business);
    static QByteArray buildSupplier(InvoiceLanguage language, const StatementRecords &records,
                                    const pdfdoc::BusinessIdentity &business, const pdfdoc::SupplierParty &supplier);
    static QByteArray _build(const QString &partyAddress, const QStringList &infoLines, InvoiceLanguage language,
                             const QString &partyName, const QString &partyLabel, const QString &partyPhone,
                             const QList<StatementRow> &rows, const pdfdoc::BusinessIdentity &business);

    // The ordered rows of the statements.
    static QList<StatementRow> customerRows(const pdfdoc::CustomerParty &customer, InvoiceLanguage language,
                                            const StatementRecords &records);
    static QList<StatementRow> supplierRows(const pdfdoc::SupplierParty &supplier, InvoiceLanguage language,
                                            const StatementRecords &records);
    // The same rows with the row titles of a caller: the label of a key such as "Sales invoice",
    // "Initial payment", "Payment received", "Credit note", "Purchase invoice", "Supplier payment",
    // "Opening balance" and "Balance before system start, customer" / ", supplier".
    using RowLabel = std::function<QString(const QString &key)>;
    static QList<StatementRow> customerRows(const pdfdoc::CustomerParty &customer, const RowLabel &label,
                                            const StatementRecords &records);
    static QList<StatementRow> supplierRows(const pdfdoc::SupplierParty &supplier, const RowLabel &label,
                                            const StatementRecords &records);

    static QString _label(InvoiceLanguage language, const QString &key);
    // "dd/MM/yyyy".
    static QString _date(const QDateTime &moment);
    static bool compareRowsByDate(const StatementRow &a, const StatementRow &b) { return a.date < b.date; }
    static QString previewTitle(bool customer, InvoiceLanguage language);
};
