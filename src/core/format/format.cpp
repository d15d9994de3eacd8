#include "core/format/format.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace format {

QString money(double amount)
{
    const double rounded = std::round(amount * 100.0) / 100.0;
    QString text = QLocale(QLocale::English).toString(rounded, 'f', 2);
    if (text.endsWith(QLatin1String(".00")))
        text.chop(3);
    else if (text.endsWith(QLatin1Char('0')) && text.contains(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString normalizeCurrency(const QString &code)
{
    const QString upper = code.trimmed().toUpper();
    if (upper == QLatin1String("IRT"))
        return QStringLiteral("TOMAN");
    static const QRegularExpression valid(QStringLiteral("^[A-Z]{3,5}$"));
    return valid.match(upper).hasMatch() ? upper : QStringLiteral("IQD");
}

QString dateText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace format
