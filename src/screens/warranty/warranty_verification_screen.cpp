/*
 * Looks up a sold serial number and shows, in a tinted panel, whether its warranty still runs.
 * Enter or the button runs _find, which asks the database, keeps the row in m_row and calls
 * _refresh; that picks one of four stacked pages from m_busy, m_row and m_searched. For a found
 * row _buildResult lets warranty::evaluate judge the dates against the clock, then lays out the
 * details and a button that passes the invoice id to the constructor's callback. The flags and the
 * row must be set before _refresh runs, because it reads nothing else to choose the page.
 */
#include "screens/warranty/warranty_verification_screen.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "models/record_reader.h"
#include "screens/access/access_kit.h"
#include "services/database/database_service.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

namespace glyph {
// These code points lie in Unicode's Private Use Area, so they show a picture only in the font the
// icons helpers draw with.
constexpr char16_t verifiedUser = 0xe8e8;
constexpr char16_t fingerprint = 0xe90d;
constexpr char16_t documentScanner = 0xe5fa;
constexpr char16_t gppBad = 0xf012;
constexpr char16_t calendar = 0xe935;
constexpr char16_t eventAvailable = 0xe614;
constexpr char16_t receipt = 0xe8b0;
} // namespace glyph

// The values are page indexes of m_body and must follow the order in which the constructor adds
// the pages. bodyKind uses the same numbers to index its names, so a new page has to be added in
// all three places.
enum BodyPage { startPage, busyPage, emptyPage, resultPage };

// One of these two colours tints the whole result: the box, the badge and the headline all take it
// from the same choice in _buildResult.
const QColor validColor{0x35, 0xC9, 0x78};
const QColor expiredColor{0xE5, 0x48, 0x4D};

QString rowText(const QVariantMap &row, const char *column, const QString &missing)
{
    if (records::isAbsent(row, column))
        return missing;
    return records::variantText(row.value(QString::fromLatin1(column)));
}

QFrame *box(const QColor &tint, QWidget *parent = nullptr)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("warrantyBox"));
    // The id selector keeps the border and background on this frame; without it the labels inside
    // would be styled too. HexArgb puts the alpha first: validColor with alpha 28 becomes
    // #1c35c978 for the fill, and with alpha 110 it becomes #6e35c978 for the border.
    frame->setStyleSheet(QStringLiteral("#warrantyBox { background: %1; border: 1px solid %2; border-radius: 18px; }")
                             .arg(QColor(tint.red(), tint.green(), tint.blue(), 28).name(QColor::HexArgb),
                                  QColor(tint.red(), tint.green(), tint.blue(), 110).name(QColor::HexArgb)));
    // The ground passed here is the same translucent colour as the sheet's background. Change both
    // together, since the inks of the texts in the box are set through access_kit as well.
    access_kit::setGround(frame, QColor(tint.red(), tint.green(), tint.blue(), 28));
    return frame;
}

// Secondary text, shaded for the box or page it ends up on.
void muted(QLabel *label)
{
    access_kit::setInk(label, ZeltoColors::muted, access_kit::inkMinimum(label->font().pointSizeF()));
}

// Builds the start and empty pages: a centred icon, a bold title and an optional second line. An
// empty line adds no label, so the start page has no gap under its title.
QWidget *messagePanel(char16_t icon, const QColor &color, const QString &title, const QString &line,
                      const QColor &tint)
{
    auto *panel = box(tint);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 22, 20, 22);
    layout->setSpacing(8);
    QLabel *picture = icons::label(icon, color, 44);
    access_kit::inkIcon(picture, color);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    auto *head = new Text(title);
    head->setWordWrap(true);
    head->setAlignment(Qt::AlignCenter);
    head->setStyleSheet(QStringLiteral("font-weight: 800; font-size: 15px;"));
    layout->addWidget(head);
    if (!line.isEmpty()) {
        auto *sub = new Text(line);
        sub->setWordWrap(true);
        sub->setAlignment(Qt::AlignCenter);
        muted(sub);
        layout->addWidget(sub);
    }
    return panel;
}

// Lays out one label and value line of the result; the stretch between them pushes the value to
// the far end.
QWidget *detailRow(const QString &label, const QString &value, char16_t icon)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("warrantyDetail"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    QLabel *picture = icons::label(icon, ZeltoColors::accent, 20);
    access_kit::inkIcon(picture, ZeltoColors::accent);
    layout->addWidget(picture);
    auto *name = new Text(label);
    muted(name);
    layout->addWidget(name);
    layout->addStretch(1);
    auto *shown = new QLabel(value);
    shown->setObjectName(QStringLiteral("warrantyDetailValue"));
    // The row's label is kept as a property beside the value, so a value can be found by its label
    // although all value labels share one object name.
    shown->setProperty("detailLabel", label);
    // The value can be marked with the mouse, so a serial or invoice number can be copied.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setStyleSheet(QStringLiteral("font-weight: 800;"));
    layout->addWidget(shown);
    return row;
}

} // namespace

namespace warranty {

// Counts months from year zero so that a year change needs no special case. For 15 November 2024
// plus 3 months the index is 2024 * 12 + 10 + 3 = 24301, which gives year 2025 and remainder 1, so
// February. Adding day - 1 to the first of that month gives 15 February 2025. The time of the sale
// is dropped.
QDateTime warrantyEnd(const QDateTime &saleDate, int months)
{
    const QDate date = saleDate.date();
    const int monthIndex = date.year() * 12 + (date.month() - 1) + months;
    const QDate firstOfMonth(monthIndex / 12, monthIndex % 12 + 1, 1);
    return QDateTime(firstOfMonth.addDays(date.day() - 1), QTime(0, 0));
}

WarrantyStatus evaluate(const QVariantMap &row, const QDateTime &now)
{
    WarrantyStatus status;
    status.saleDate = records::parseIsoDateTime(rowText(row, "date", {}));
    bool readable = false;
    const double months = row.value(QStringLiteral("warranty_months")).toDouble(&readable);
    // A missing or unreadable month count falls back to 12, and a fraction is cut off, so 6.9
    // counts as 6. A stored 0 is kept, which makes the warranty end at midnight of the sale date.
    status.months = !records::isAbsent(row, "warranty_months") && readable ? int(months) : 12;
    if (status.saleDate)
        status.end = warrantyEnd(*status.saleDate, status.months);
    // Expired from 00:00 of the end date on.
    status.valid = status.end && now < *status.end;
    // Without a readable sale date there is no end, and valid stays false: an undated sale is
    // shown as expired.
    return status;
}

// Day and month are padded to two digits and the day comes first. The dash stands for a date that
// could not be worked out.
QString dateText(const std::optional<QDateTime> &moment)
{
    if (!moment)
        return QStringLiteral("—");
    const QDate date = moment->date();
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

} // namespace warranty

// Builds the header, the search row and the four body pages, then connects the signals. The
// closing _refresh needs the button and the pages to exist already, and it puts the start page in
// front because nothing has been searched yet.
WarrantyVerificationScreen::WarrantyVerificationScreen(AppState &state, std::function<void(qint64)> openInvoice,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_openInvoice(std::move(openInvoice))
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(icons::label(glyph::verifiedUser, ZeltoColors::accent, 34), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    auto *title = new Text(QStringLiteral("پشکنینی ضمان بە سریاڵ"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 900;"));
    titles->addWidget(title);
    auto *subtitle = new Text(QStringLiteral("سریاڵ بنووسە؛ وەسڵ، کڕیار، کاڵا و دۆخی ضمان بە یەکجار دەردەکەون."));
    subtitle->setWordWrap(true);
    muted(subtitle);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    layout->addLayout(header);

    auto *search = new QHBoxLayout;
    search->setSpacing(10);
    auto *fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(4);
    auto *fieldLabel = new Text(QStringLiteral("گەڕان بە سریاڵ"));
    fieldColumn->addWidget(fieldLabel);
    m_serial = new QLineEdit;
    m_serial->setObjectName(QStringLiteral("warrantySerialField"));
    m_serial->setPlaceholderText(ZeltoI18n::translate(QStringLiteral("Example: SN-12345")));
    // This is only a hint to on-screen keyboards; what is typed is not turned into capitals.
    m_serial->setInputMethodHints(Qt::ImhPreferUppercase);
    // The thin strokes of the glyph draw lighter than its colour: it takes a deeper shade of gold.
    m_serial->addAction(icons::icon(glyph::fingerprint, ZeltoContrast::readableOn(ZeltoColors::accent, m_serial->palette().color(QPalette::Base), 9.0), 20),
                        QLineEdit::LeadingPosition);
    m_serial->setMinimumHeight(50);
    fieldColumn->addWidget(m_serial);
    search->addLayout(fieldColumn, 1);
    m_check = new TextButton(QStringLiteral("پشکنین"));
    m_check->setObjectName(QStringLiteral("warrantyCheckButton"));
    icons::setButtonIcon(m_check, icons::glyph::search, ZeltoColors::inkOnAccent, 20);
    m_check->setFixedHeight(50);
    // The field has a label above it and the button has none. Bottom alignment, with both at 50
    // pixels, puts the button level with the field.
    search->addWidget(m_check, 0, Qt::AlignBottom);
    layout->addLayout(search);

    m_body = new QStackedWidget;
    m_body->addWidget(messagePanel(glyph::documentScanner, ZeltoColors::accent,
                                   QStringLiteral("سریاڵی کاڵای فرۆشراو بنووسە بۆ پشکنینی ضمان."), {},
                                   ZeltoColors::accent));
    auto *busy = new QProgressBar;
    // An empty range makes the bar run without showing a percentage, as the length of a lookup is
    // not known.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(160);
    auto *busyPanel = new QWidget;
    auto *busyLayout = new QVBoxLayout(busyPanel);
    busyLayout->addWidget(busy, 0, Qt::AlignCenter);
    m_body->addWidget(busyPanel);
    m_body->addWidget(messagePanel(icons::glyph::searchOff, ZeltoColors::orange,
                                   QStringLiteral("هیچ وەسڵێکی چالاک بۆ ئەم سریاڵە نەدۆزرایەوە."),
                                   QStringLiteral("دڵنیابە لە نووسینی دروستی سریاڵەکە."), ZeltoColors::orange));
    m_resultPage = new QWidget;
    m_resultLayout = new QVBoxLayout(m_resultPage);
    m_resultLayout->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(m_resultPage);
    layout->addWidget(m_body);
    layout->addStretch(1);

    connect(m_serial, &QLineEdit::returnPressed, this, &WarrantyVerificationScreen::_find);
    connect(m_check, &QPushButton::clicked, this, &WarrantyVerificationScreen::_find);
    _refresh();
}

// Puts the cursor in the serial field whenever the page is shown, so a number can be typed or
// scanned at once.
void WarrantyVerificationScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_serial->setFocus();
}

QString WarrantyVerificationScreen::bodyKind() const
{
    static const char *const kinds[] = {"start", "busy", "empty", "result"};
    return QString::fromLatin1(kinds[m_body->currentIndex()]);
}

// Runs one search from start to end. Blank input leaves the shown result as it is, and m_busy
// turns away a second call made while a lookup is still under way.
void WarrantyVerificationScreen::_find()
{
    const QString serial = m_serial->text().trimmed();
    if (serial.isEmpty() || m_busy)
        return;
    m_busy = true;
    _refresh();
    std::optional<QVariantMap> found;
    try {
        found = m_state.database.findWarrantyBySerial(serial);
    } catch (const std::exception &error) {
        // A failed lookup counts as nothing found; the reason goes to the log only.
        qWarning().noquote() << "Warranty lookup failed:" << core::errorText(error);
    }
    // The row is replaced after a failure too, so the result of an earlier serial never stays on
    // screen under a new one. m_searched then makes _refresh show the empty page instead of the
    // start page.
    m_row = std::move(found);
    m_searched = true;
    m_busy = false;
    _refresh();
}

void WarrantyVerificationScreen::_refresh()
{
    m_check->setEnabled(!m_busy);
    if (m_busy) {
        m_body->setCurrentIndex(busyPage);
        return;
    }
    if (!m_row) {
        m_body->setCurrentIndex(m_searched ? emptyPage : startPage);
        return;
    }
    // takeAt hands over the layout item, and deleting the item does not delete its widget, so both
    // are deleted. This happens just before a new panel is built; when nothing is found the old
    // panel stays in the hidden page.
    while (QLayoutItem *item = m_resultLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_resultLayout->addWidget(_buildResult());
    m_body->setCurrentIndex(resultPage);
}

QWidget *WarrantyVerificationScreen::_buildResult()
{
    const QVariantMap &row = *m_row;
    // The clock is read once, while the panel is built. A panel left open past midnight keeps its
    // verdict until the next search.
    const warranty::WarrantyStatus status = warranty::evaluate(row, core::Clock::now());
    const QColor tint = status.valid ? validColor : expiredColor;
    auto *panel = box(tint);
    panel->setProperty("warrantyValid", status.valid);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(6);

    auto *head = new QHBoxLayout;
    QLabel *badge = icons::label(status.valid ? icons::glyph::verified : glyph::gppBad, tint, 36);
    access_kit::inkIcon(badge, tint);
    head->addWidget(badge, 0, Qt::AlignTop);
    auto *headTexts = new QVBoxLayout;
    auto *headline = new Text(status.valid ? QStringLiteral("ضمان بەردەوامە و چالاکە") : QStringLiteral("ضمان بەسەرچووە"));
    headline->setObjectName(QStringLiteral("warrantyHeadline"));
    access_kit::setInk(headline, tint, 5.3, QStringLiteral("font-size: 17px; font-weight: 900; color: %1;"));
    headTexts->addWidget(headline);
    auto *headSub = new Text(status.valid ? QStringLiteral("دەتوانیت خزمەتگوزاری ضمان بەردەوام بکەیت.")
                                          : QStringLiteral("ماوەی ضمانی ئەم سریاڵە تەواو بووە."));
    headSub->setWordWrap(true);
    headTexts->addWidget(headSub);
    head->addLayout(headTexts, 1);
    layout->addLayout(head);

    const QString customer = ZeltoStoredWords::text(rowText(row, "customer_name", QStringLiteral("Cash Customer")));
    // For a sale on 7 March 2025 with 12 months the text starts with 07/03/2026, then the bullet,
    // 12 and the word for months. Without a sale date the dash takes the place of the date.
    const QString end = format::isolateNumbers(warranty::dateText(status.end) + QStringLiteral("  •  ") + QString::number(status.months)
                                               + ZeltoI18n::translate(QStringLiteral(" مانگ")));
    // The serial comes from the field, not from the row. _find reads the field and builds this
    // panel in the same call, so both refer to the same number.
    layout->addWidget(detailRow(QStringLiteral("سریاڵ"), m_serial->text().trimmed(), glyph::fingerprint));
    layout->addWidget(detailRow(QStringLiteral("کاڵا"), rowText(row, "product_name", QStringLiteral("—")), icons::glyph::inventory));
    layout->addWidget(detailRow(QStringLiteral("کڕیار"), customer, icons::glyph::person));
    layout->addWidget(detailRow(QStringLiteral("ژمارەی وەسڵ"), rowText(row, "invoice_no", QStringLiteral("—")), glyph::receipt));
    layout->addWidget(detailRow(QStringLiteral("بەرواری فرۆشتن"), warranty::dateText(status.saleDate), glyph::calendar));
    layout->addWidget(detailRow(QStringLiteral("کۆتایی ضمان"), end, glyph::eventAvailable));

    // Each new panel has its own button, so the member is set again here; before the first result
    // it is null.
    m_openButton = new TextButton(QStringLiteral("کردنەوەی ئەم وەسڵە"));
    m_openButton->setObjectName(QStringLiteral("warrantyOpenInvoice"));
    icons::setButtonIcon(m_openButton, glyph::receipt, ZeltoColors::inkOnAccent, 20);
    m_openButton->setFixedHeight(48);
    const records::OptionalId invoiceId = records::optionalInteger(row, "invoice_id");
    // The id is captured by value, so the click does not depend on what m_row holds by then. A row
    // without an invoice id gives a button that does nothing.
    connect(m_openButton, &QPushButton::clicked, this, [this, invoiceId] {
        if (invoiceId)
            openInvoiceRequested(*invoiceId);
    });
    layout->addSpacing(8);
    layout->addWidget(m_openButton);
    return panel;
}
