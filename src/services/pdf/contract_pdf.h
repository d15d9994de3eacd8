#pragma once

#include "models/sales_records.h"

#include <QByteArray>
#include <QString>

// The A4 document of one saved contract: header with the business logo and name, the contract
// card, the agreement text, two signature boxes and a footer with the page count.
class ContractPdf
{
public:
    ContractPdf() = delete;

    // languageCode is ku, ar, fa, en or tr (Turkish prints the English texts).
    static QByteArray build(const QString &address, const QString &phone, const ContractRecord &contract,
                            const QString &languageCode, const QString &logoData, const QString &shopName,
                            double tomanPerUsd, double usdRate);
    // A fixed text of the document in its language.
    static QString label(const QString &key, const QString &languageCode);
};
