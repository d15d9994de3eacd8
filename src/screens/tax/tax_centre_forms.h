#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class QComboBox;
class QDateEdit;
class QWidget;

// Form pieces of the tax centre's dialogs.
namespace tax_forms {

// A date row shown as yyyy-MM-dd with the calendar, from 1 January 2000 to 1 January 2100.
QDateEdit *dateRow(QWidget *parent, const char *objectName, const QDate &initial);

// The codes as "tax_code • category", valued by id.
void fillTaxCodes(QComboBox *box, const QList<QVariantMap> &codes);
// "None" (no value) first, then the exemptions as "exemption_code • description", valued by id.
void fillExemptions(QComboBox *box, const QList<QVariantMap> &exemptions, const QString &noneLabel);
// The id of the code whose tax_code is STANDARD, else none.
std::optional<qint64> standardCodeId(const QList<QVariantMap> &codes);

// The id held by the current entry, or none (no entry, or the "None" entry).
std::optional<qint64> chosenId(const QComboBox *box);
// Selects the entry valued by the id; nothing selected when there is none.
void selectId(QComboBox *box, std::optional<qint64> id);
// Selects the entry whose data is the text; the fallback entry when there is none.
void selectText(QComboBox *box, const QString &value, const QString &fallback);

// The stored id of a row column, or none for null, missing or not positive.
std::optional<qint64> storedId(const QVariantMap &row, const QString &key);

} // namespace tax_forms
