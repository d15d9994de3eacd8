#pragma once

#include "models/party_records.h"
#include "models/sales_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The interface-language rule, the search keys and the agreement templates of the contracts page,
// without widgets.
namespace contract_texts {

// The five languages of the page; the value names are the codes of the PDF engine.
enum class Language { ku, ar, fa, en, tr };

QString code(Language language);
// ar, en, fa and tr by their codes; every other code (ku, language packs) is Kurdish.
Language uiLanguage(const QString &appLanguage);
// Right to left unless English or Turkish.
bool isRtl(Language language);

// The text of a Kurdish, Arabic and English literal (and optionally a Persian one) for the
// interface language.
QString t(Language ui, const QString &ku, const QString &ar, const QString &en, const QString &fa = {});
// The Persian text of a Kurdish interface text: the page's own table, else the translation engine.
QString faFallback(const QString &ku);

// Lower case, Arabic letter variants folded to their Kurdish and Persian forms, blanks, "-", "_",
// "/" and zero-width non-joiners removed.
QString searchKey(const QString &text);
// ASCII and Arabic-Indic digits only, as ASCII digits.
QString phoneKey(const QString &text);

// ---- The contracts list ----
enum class Filter { all, linked, standalone };
bool isLinked(const ContractRecord &contract);
bool passes(const ContractRecord &contract, Filter filter, const QString &search);

// ---- The invoice items preview ----
// The line's product name, or the unnamed-line word.
QString itemName(const SaleItem &line, Language ui);
// "Qty: " and the quantity as a plain decimal (3.0), "  •  ", the unit price and the currency code.
QString itemDetail(const SaleItem &line, const QString &currency, Language ui);
// The shortest decimal text of the number that reads back the same, with ".0" after a whole one.
QString plainDecimal(double value);

// ---- The agreement templates ----
enum class Template { sales, service, warranty };

struct Draft
{
    QString number;
    QDateTime openedAt;
    Template kind = Template::sales;
    std::optional<InvoiceRecord> linkedInvoice;
    QList<SaleItem> invoiceItems;
    bool includeItems = true;
    QString seller, customer, product, serial, warranty;
};

struct Money
{
    QString appLanguage = QStringLiteral("ku");
    double usdRate = 1310;
    double tomanPerUsd = 0;
};

// The agreement text of the draft in the document language; the placeholders of empty values
// follow the interface language.
QString templateText(const Draft &draft, Language document, Language ui, const Money &money);

// The phone of the first customer whose name has the same search key as the invoice's customer.
QString phoneForInvoice(const InvoiceRecord &invoice, const QList<Customer> &customers);
// The first eight invoices that the search text matches (customer, number, method or phone).
QList<InvoiceRecord> matchingInvoices(const QList<InvoiceRecord> &invoices, const QList<Customer> &customers,
                                      const QString &search);

} // namespace contract_texts
