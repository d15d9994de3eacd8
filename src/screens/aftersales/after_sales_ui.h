#pragma once

#include <QColor>
#include <QString>
#include <QVariantMap>

#include <optional>

class QFrame;
class QLabel;
class QWidget;

// Drawing pieces shared by the service centre and the job card.
namespace after_sales_ui {

inline const QColor gold(0xD8, 0xA3, 0x3E);
inline const QColor red(0xFF, 0x62, 0x6B);
inline const QColor orange(0xF3, 0x9B, 0x32);
inline const QColor green(0x35, 0xC9, 0x78);
inline const QColor blue(0x4B, 0x8F, 0xFF);
inline const QColor grey(0x7C, 0x87, 0x99);
inline const QColor purple(0x8D, 0x6C, 0xFF);

// The accent as text ink that reads at 4.5:1 or better on the window colour.
QColor ink(const QColor &accent);
QLabel *heavy(const QString &text, QWidget *parent = nullptr, double scale = 1.0);
QLabel *small(const QString &text, const QColor &color = grey);
// A rounded card outlined in a tint of the accent.
QFrame *card(const QColor &accent, const QString &objectName = QStringLiteral("afterSalesCard"));
// Kept left to right inside a right-to-left line.
QString isolated(const QString &text);

QString textOf(const QVariantMap &row, const char *column);
double numberOf(const QVariantMap &row, const char *column);
qint64 idOf(const QVariantMap &row, const char *column);

// The stored-word groups of a ticket's status and kind (resources/i18n/word_groups.tsv).
inline const QString kTicketStatuses = QStringLiteral("service_status");
inline const QString kTicketTypes = QStringLiteral("service_type");

// The status label in the interface language; none for a word outside the eleven statuses.
std::optional<QString> knownStatusLabel(const QString &status);

// A decimal number typed with a point; -1 when the text does not read as one.
double typedNumber(const QString &text);

} // namespace after_sales_ui
