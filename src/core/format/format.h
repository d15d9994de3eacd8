#pragma once

#include <QDateTime>
#include <QString>

// Formatting of amounts, currency codes and dates for the active language and money profile.
namespace format {

// "#,##0.##" with ASCII digits and no currency label.
QString money(double amount);
// Upper-case code; "IRT" reads as "TOMAN"; anything not 3 to 5 capital letters as "IQD".
QString normalizeCurrency(const QString &code);
// "dd/MM/yyyy".
QString dateText(const QDateTime &moment);

} // namespace format
