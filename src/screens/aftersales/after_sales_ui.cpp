/*
 * Builds the labels and outlined frames that the after-sales views share, and reads values out of
 * QVariantMap rows with fixed fallbacks. Label text drawn by small() passes through ink(), which
 * shifts an accent until it contrasts with the window colour. Nothing is cached here, so colours
 * and language are those in force at the time of the call.
 */
#include "screens/aftersales/after_sales_ui.h"

#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_i18n.h"
#include "services/aftersales/after_sales_service.h"
#include "widgets/common.h"
#include "widgets/page_alignment.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPalette>

#include <cmath>

namespace after_sales_ui {

namespace {

double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

// Darkens or lightens in 12% steps, at most 24, and stops early at a ratio of 6.5. On a white
// window back is 1, so it stops once front falls to about 0.11 (1.05 / 6.5 - 0.05).
QColor ink(const QColor &accent)
{
    const QColor surface = QApplication::palette().color(QPalette::Window);
    const double back = luminance(surface);
    const bool lightSurface = back > 0.4;
    QColor color = accent;
    for (int step = 0; step < 24; ++step) {
        const double front = luminance(color);
        const double ratio = (std::max(front, back) + 0.05) / (std::min(front, back) + 0.05);
        if (ratio >= 6.5)
            break;
        color = lightSurface ? color.darker(112) : color.lighter(112);
    }
    return color;
}

QLabel *heavy(const QString &text, QWidget *parent, double scale)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    // A number or code isolated whole gives the label no direction of its own: it follows the page.
    pageAlignment::follow(label, label->alignment());
    return label;
}

// The label has no parent; the caller must put it in a layout or own it.
QLabel *small(const QString &text, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ink(color).name()));
    pageAlignment::follow(label, label->alignment());
    return label;
}

QFrame *card(const QColor &accent, const QString &objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    // The #name selector keeps the border off child widgets, and HexArgb keeps the alpha that
    // plain name() would drop.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 14px; }")
                             .arg(frame->objectName(), tinted(accent, 0.5).name(QColor::HexArgb)));
    return frame;
}

QString isolated(const QString &text)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it; both characters stay in the
    // returned string, so use it for display, not comparison.
    return QChar(0x2066) + text + QChar(0x2069);
}

QString textOf(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isNull() ? QString() : value.toString();
}

double numberOf(const QVariantMap &row, const char *column)
{
    return AfterSalesService::_number(row.value(QString::fromLatin1(column)));
}

// Returns 0 when the column yields no id.
qint64 idOf(const QVariantMap &row, const char *column)
{
    return AfterSalesService::_id(row.value(QString::fromLatin1(column))).value_or(0);
}

std::optional<QString> knownStatusLabel(const QString &status)
{
    if (const std::optional<ZeltoStoredWords::Forms> forms = ZeltoStoredWords::groupForms(kTicketStatuses, status))
        return forms->in(ZeltoI18n::language());
    return std::nullopt;
}

double typedNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : -1;
}

} // namespace after_sales_ui
