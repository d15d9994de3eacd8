/*
 * Shows staff, time and leave, payroll and fixed assets in a page of five tabs under a band of key
 * figures. reading() fills a set of lists from the database and its landing step moves them into
 * m_lists; the widgets register closures with live_part that draw their texts and colours from
 * those lists, the language and the theme. The builders here (section, listRow, statusChip, button
 * and others) make such widgets. Input goes through form(), which checks required fields and
 * passes text values to a save callback, and writes go through run(), which reports success,
 * partial success or failure.
 */
#include "screens/workforce/workforce_assets_control_center_screen.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "core/theme/contrast.h"
#include "screens/common/after_write.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "screens/invoices/invoice_ui.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/text.h"
#include "widgets/message_bar.h"
#include "widgets/page_alignment.h"
#include "widgets/sheet_frame.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using form_ui::isolated;

namespace {

// Sets its text once, so a label that must follow the language starts empty and is wrapped in
// following(). A scale of 1.0 leaves the font size alone; 1.3 turns 10 points into 13.
QLabel *boldLabel(const QString &text, double scale = 1.0)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    if (scale != 1.0)
        font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    label->setWordWrap(true);
    // A Latin text ("Diagnostic JSON") stands where the page starts, as the words around it.
    pageAlignment::follow(label, Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

// Quieter than the body text, still readable on the theme's surface.
QString greySheet()
{
    // The theme is read on each call, so a sheet that was already applied does not change by
    // itself. greyLabel therefore asks for it again from its live part.
    return QStringLiteral("color: %1;").arg(isLightTheme ? QStringLiteral("#4A5568") : QStringLiteral("#B8C2D0"));
}

// The text is fixed but the colour is live. The object name is a default for row subtitles, and a
// caller with another use, such as empty(), gives its own.
QLabel *greyLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("rowSubtitle"));
    label->setWordWrap(true);
    pageAlignment::follow(label, Qt::AlignLeading | Qt::AlignVCenter);
    live_part::add(label, [label] { live_part::setSheet(label, greySheet()); });
    return label;
}

// The label shows the text anew with the page.
QLabel *following(QLabel *label, std::function<QString()> text)
{
    // Returns the label it was given, so that making a label, wrapping it and adding it to a
    // layout fit in one expression. The closure sets the whole text, so text given to the label
    // earlier is overwritten.
    live_part::add(label, [label, text = std::move(text)] { label->setText(text()); });
    return label;
}

// Keeps the source string and translates it when called, not when built. Pass the untranslated
// text here; a text translated beforehand would stay in the language of that moment.
std::function<QString()> kurdish(const QString &text)
{
    return [text] { return tr_(text); };
}

} // namespace

// Each tab is an icon, a title closure and a builder closure. The order matters, since rowsLanded
// selects a tab by its index. The words in square brackets belong to the string given to tr_, so
// they must stay part of it.
WorkforceAssetsControlCenterScreen::WorkforceAssetsControlCenterScreen(AppState &state, QWidget *parent)
    : CentreFrame(state, QStringLiteral("workforce"), parent)
{
    setObjectName(QStringLiteral("workforceCenter"));
    setUp({
              {0xea67, [] { return tr_(QStringLiteral("کارمەندان [workforce tab]")); }, [this] { return workforceTab(); }},
              {0xe614, [] { return tr_(QStringLiteral("کات و مۆڵەت")); },
               [this] { return timeLeaveTab(); }},
              {0xef63, [] { return tr_(QStringLiteral("مووچە")); }, [this] { return payrollTab(); }},
              {0xea40, [] { return tr_(QStringLiteral("موڵکی جێگیر")); },
               [this] { return assetsTab(); }},
              {0xe8e8, [] { return tr_(QStringLiteral("کۆنترۆڵ [control]")); }, [this] { return controlTab(); }},
          },
          ZeltoColors::accent);
}

// Brings the employees tab, which is first in the list, to the front. The check covers a call made
// while there is no tab widget.
void WorkforceAssetsControlCenterScreen::rowsLanded()
{
    if (tabs())
        tabs()->setCurrentIndex(0);
}

// The service is made on first use and then kept, so its ledger warning can still be read after a
// write. Write actions should go through this one: run() looks for the warning in m_serviceStore
// and would miss one left in a separate instance.
WorkforceAssetService &WorkforceAssetsControlCenterScreen::service()
{
    if (!m_serviceStore)
        m_serviceStore.emplace(m_state.database);
    return *m_serviceStore;
}

// Turns a stored word into the display language. A word the group does not know, or one with
// spaces around it, is shown as stored with its underscores opened up, so an unknown on_hold reads
// "on hold". The replacement works on a copy because QString::replace changes its object.
QString WorkforceAssetsControlCenterScreen::word(const QString &stored) const
{
    static const ZeltoStoredWords::Group words(QStringLiteral("workforce_word"));
    if (!ZeltoStoredWords::groupForms(words.name(), stored) || stored != stored.trimmed())
        return QString(stored).replace(QLatin1Char('_'), QLatin1Char(' '));
    return words.text(stored, m_state.language());
}

// Gives the name to record as the doer. An owner name that is empty or just spaces falls back to a
// fixed name, so the result is never blank.
QString WorkforceAssetsControlCenterScreen::actor() const
{
    const QString owner = m_state.ownerName.trimmed();
    return owner.isEmpty() ? QStringLiteral("ZELTO Zuzozuva") : owner;
}

// A null value is formatted as zero. Rates and language are read from the state at each call, so
// call this inside a live closure if the amount has to follow a rate change.
QString WorkforceAssetsControlCenterScreen::money(const QVariant &value) const
{
    return isolated(format::localizedDualMoney(n(value), m_state.usdRate, m_state.language(), m_state.tomanPerUsd));
}

// Gives a text such as 2025-03-07, the form parseDate reads, so it can serve as the initial value
// of a date field.
QString WorkforceAssetsControlCenterScreen::today()
{
    return core::Clock::today().toString(Qt::ISODate);
}

// Null, invalid and non-numeric values all give 0, so callers can take 0 as no id. The value
// passes through a double, which is exact for whole numbers up to 2^53.
qint64 WorkforceAssetsControlCenterScreen::id(const QVariant &value)
{
    return value.isNull() || !value.isValid() ? 0 : qint64(value.toDouble());
}

// Reads a number without failing: a missing key, a null or a text that is no number counts as 0.
// Use parseNumber for typed input, where a mistake has to be reported.
double WorkforceAssetsControlCenterScreen::n(const QVariant &value)
{
    return value.isNull() || !value.isValid() ? 0.0 : value.toDouble();
}

// Takes a date alone or with a time: 2025-03-07 gives midnight and 2025-03-07 14:05 gives
// 14:05:00. Seconds are optional and a fraction of a second is accepted but dropped. The pattern
// checks the shape only; 2025-02-30 matches it and is refused by isValid. What fails throws
// FormatError, so an invalid date is not returned.
QDateTime WorkforceAssetsControlCenterScreen::parseDate(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d{1,6})?)?)?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        const QTime time = match.captured(4).isEmpty()
            ? QTime(0, 0)
            : QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    throw FormatError(QStringLiteral("Use a valid date in YYYY-MM-DD format"));
}

double WorkforceAssetsControlCenterScreen::parseNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        throw FormatError(QStringLiteral("Invalid number: ") + trimmed);
    return trimmed.toDouble();
}

// Offers the active wallets in the application's main currency. Codes are compared trimmed and in
// capitals, so " usd" matches "USD". The option's value is the id as text, because a form returns
// strings; a wallet without an id cannot be chosen and is left out.
WorkforceAssetsControlCenterScreen::Options WorkforceAssetsControlCenterScreen::walletOptions() const
{
    Options options;
    const QString main = m_state.currency.trimmed().toUpper();
    for (const WalletAccount &wallet : m_state.wallets) {
        if (wallet.isActive && wallet.id && wallet.currency.trimmed().toUpper() == main)
            options.append({QString::number(*wallet.id), ZeltoStoredWords::text(wallet.name)});
    }
    return options;
}

// Filters m_lists.employees down to the status active, so a form cannot pick someone who has left.
// The label joins number and name, which tells two people of the same name apart.
WorkforceAssetsControlCenterScreen::Options WorkforceAssetsControlCenterScreen::employeeOptions() const
{
    Options options;
    for (const Row &employee : m_lists.employees) {
        if (employee.value(QStringLiteral("status")).toString() == QLatin1String("active"))
            options.append({QString::number(id(employee.value(QStringLiteral("id")))),
                            employee.value(QStringLiteral("employee_no")).toString() + QStringLiteral(" • ")
                                + employee.value(QStringLiteral("full_name")).toString()});
    }
    return options;
}

// Compares the stored word, not its translation, and minds capitals. A word in none of the lists
// gets the blue at the end, so a new status shows as neutral until it is added to a group.
QColor WorkforceAssetsControlCenterScreen::statusColor(const QString &status)
{
    static const QStringList green{"active", "approved", "posted", "paid", "completed", "fully_depreciated"};
    static const QStringList orange{"pending", "calculated", "partially_paid", "scheduled", "disbursed"};
    static const QStringList red{"rejected", "cancelled", "terminated", "disposed", "voided"};
    if (green.contains(status))
        return QColor(0x35, 0xC9, 0x78);
    if (orange.contains(status))
        return QColor(0xF3, 0x9B, 0x32);
    if (red.contains(status))
        return QColor(0xFF, 0x62, 0x6B);
    return QColor(0x4B, 0x8F, 0xFF);
}

// True means that an answer was given and check is now set, not that the approval holds: check is
// itself a function that yields the verdict when it is called. When the question is dismissed the
// method returns false and leaves check untouched, and the caller should stop there.
bool WorkforceAssetsControlCenterScreen::managerApproval(WorkforceAssetService::ManagerCheck &check)
{
    const std::optional<std::function<bool()>> answer = invoice_ui::askManagerApproval(this, m_state);
    if (!answer)
        return false;
    check = *answer;
    return true;
}

// Blocks until the box is closed. The button text is replaced because Qt would label it from its
// own translations, not from the application's.
void WorkforceAssetsControlCenterScreen::showMessage(const QString &text)
{
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("workforceMessage"));
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    if (QAbstractButton *ok = box.button(QMessageBox::Ok))
        ok->setText(tr_(QStringLiteral("باشە [ok]")));
    box.exec();
}

// ---------------------------------------------------------------- load and layout

CentreFrame::Read WorkforceAssetsControlCenterScreen::reading()
{
    // The time is taken when the read is asked for, so the attendance window does not depend on
    // when the read itself runs.
    const QDateTime now = core::Clock::now();
    // Works in two steps. The outer function uses the database it is given and a service of its
    // own, not service(), and touches no member. The returned landing is the part that writes
    // m_lists, so a read that throws leaves the old lists standing.
    return [this, now](DatabaseService &database) -> Landing {
        WorkforceAssetService s(database);
        // The calls stand in the order of the members of Lists; two list calls swapped here would
        // fill the wrong lists. Attendance runs from 3,888,000 seconds back, which is 45 days of
        // 86,400 seconds, to one day ahead. The shared pointer lets the landing closure be copied
        // without copying the lists.
        auto read = std::make_shared<Lists>(Lists{
            s.dashboard(), s.departments(), s.employees(true), s.attendance(now.addSecs(-3'888'000), now.addDays(1)),
            s.leaveRequests(), s.payrollComponents(), s.advances(), s.payrollPeriods(), s.payrollSlips(),
            s.assetCategories(), s.assets(), s.maintenance(), s.depreciationRuns(), s.events()});
        // The lists are moved out, so a landing is good for one run; a second would store emptied
        // lists.
        return [this, read] { m_lists = std::move(*read); };
    };
}

QWidget *WorkforceAssetsControlCenterScreen::makeHero()
{
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("workforceHero"));
    // The selector names the band because QLabel is itself a QFrame: a rule for plain QFrame would
    // draw the line under the labels inside as well. The other framed widgets on this page use
    // named selectors for the same reason.
    band->setStyleSheet(QStringLiteral("QFrame#workforceHero { border-bottom: 1px solid %1; }")
                            .arg(tinted(ZeltoColors::accent, 0.45).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(band);
    column->setContentsMargins(10, 8, 10, 10);
    auto *row = new QHBoxLayout;
    auto *tile = icons::label(0xe0af, ZeltoColors::accent, 26, band);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                            .arg(tinted(ZeltoColors::accent, 0.13).name(QColor::HexArgb)));
    row->addWidget(tile);
    auto *titles = new QVBoxLayout;
    QLabel *title = following(boldLabel(QString(), 1.3), kurdish(QStringLiteral("ناوەندی کارمەند و موڵکی کۆمپانیا")));
    title->setObjectName(QStringLiteral("workforceTitle"));
    titles->addWidget(title);
    titles->addWidget(following(greyLabel(QString()),
                                kurdish(QStringLiteral("HR • Attendance • Leave • Payroll • Advance • Depreciation"))));
    row->addLayout(titles, 1);
    auto *refresh = new QToolButton(band);
    refresh->setObjectName(QStringLiteral("workforceRefresh"));
    icons::setButtonIcon(refresh, icons::glyph::refresh, ZeltoColors::accent, 22);
    live_part::add(refresh, [refresh] { refresh->setToolTip(tr_(QStringLiteral("نوێکردنەوە [refresh]"))); });
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    // Registers the button with the page's busy tracking, as the button builders below do for
    // theirs.
    trackBusy(refresh);
    row->addWidget(refresh);
    column->addLayout(row);
    auto *tilesRow = new QWidget(band);
    auto *tilesLayout = new QHBoxLayout(tilesRow);
    tilesLayout->setContentsMargins(0, 0, 0, 0);
    tilesLayout->setSpacing(8);
    // Looks the figure up when it is called, so the tiles show the newest dashboard after a
    // reload. A key the dashboard lacks reads as 0. The two counts are formatted as plain numbers,
    // the two sums through money() with its currencies.
    const auto figure = [this](const char *key) { return n(m_lists.dashboard.value(QString::fromLatin1(key))); };
    tilesLayout->addWidget(metric(0xe7ef, QColor(0x4B, 0x8F, 0xFF), QStringLiteral("کارمەندی چالاک"),
                                  [figure] { return isolated(format::money(figure("active_employees"))); }));
    tilesLayout->addWidget(metric(0xe8b5, QColor(0xF3, 0x9B, 0x32), QStringLiteral("مۆڵەتی چاوەڕوان"),
                                  [figure] { return isolated(format::money(figure("pending_leave"))); }));
    tilesLayout->addWidget(metric(0xe850, QColor(0xFF, 0x62, 0x6B), QStringLiteral("مووچەی نەدراو"),
                                  [this, figure] { return money(figure("payroll_payable")); }));
    tilesLayout->addWidget(metric(0xe0af, ZeltoColors::purple, QStringLiteral("بەهای دفتەری موڵک"),
                                  [this, figure] { return money(figure("asset_book_value")); }));
    tilesLayout->addStretch();
    // Four tiles of 190 pixels are wider than a narrow window, so they scroll sideways instead of
    // forcing the page's width.
    auto *tilesScroll = new QScrollArea(band);
    tilesScroll->setFrameShape(QFrame::NoFrame);
    tilesScroll->setWidgetResizable(true);
    tilesScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tilesScroll->setWidget(tilesRow);
    // The height hint is right only once the tiles are in the row, so this comes after they are
    // added. The extra 14 pixels leave room for the horizontal scroll bar.
    tilesScroll->setFixedHeight(tilesRow->sizeHint().height() + 14);
    column->addWidget(tilesScroll);
    return band;
}

// The label is a source text and is translated live; the value is a closure, so number and label
// can both change without the tile being built again.
QWidget *WorkforceAssetsControlCenterScreen::metric(char16_t icon, const QColor &color, const QString &label, Words value)
{
    auto *tile = new QFrame;
    // The property is set before the sheet that selects on it, because Qt does not re-evaluate a
    // property selector by itself when the property changes later.
    tile->setProperty("workforceMetric", true);
    tile->setFixedWidth(190);
    tile->setStyleSheet(QStringLiteral("QFrame[workforceMetric=\"true\"] { border: 1px solid %1; border-radius: 14px; }")
                            .arg(tinted(color, 0.6).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 8, 10, 8);
    row->addWidget(liveGlyph(icon, [color] { return color; }, 20, tile), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->addWidget(following(greyLabel(QString()), kurdish(label)));
    // The value in bold on one line, cut with an ellipsis where the tile has no room for it.
    auto *number = new Text(std::move(value), tile);
    QFont bold = number->font();
    bold.setBold(true);
    number->setFont(bold);
    number->setElided(true);
    number->setObjectName(QStringLiteral("metricValue"));
    live_part::add(number, [number] { number->retranslate(); });
    column->addWidget(number);
    row->addLayout(column, 1);
    return tile;
}

QWidget *WorkforceAssetsControlCenterScreen::scroll(const QList<QWidget *> &children)
{
    return form_ui::scrollColumn(children, QMargins(8, 10, 8, 40), 10);
}

// Title and subtitle go through kurdish(), so pass them untranslated. The children are placed in
// list order under the two headings, and the card becomes their parent.
QWidget *WorkforceAssetsControlCenterScreen::section(const QString &title, const QString &subtitle,
                                                    const QList<QWidget *> &children)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("workforceSection"));
    card->setStyleSheet(QStringLiteral("QFrame#workforceSection { border: 1px solid %1; border-radius: 16px; }")
                            .arg(tinted(ZeltoColors::muted, 0.5).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    column->addWidget(following(boldLabel(QString(), 1.12), kurdish(title)));
    column->addWidget(following(greyLabel(QString()), kurdish(subtitle)));
    for (QWidget *child : children)
        column->addWidget(child);
    return card;
}

// Draws a line of text with an icon to state a rule; despite the name it takes no input and has no
// signal.
QWidget *WorkforceAssetsControlCenterScreen::control(char16_t icon, const QColor &color, const QString &text)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    row->addWidget(liveGlyph(icon, [color] { return color; }, 20, line));
    row->addWidget(following(boldLabel(QString()), kurdish(text)), 1);
    return line;
}

// Makes the notice for a list without rows, as controlTab passes it to live_part::rowColumn.
QWidget *WorkforceAssetsControlCenterScreen::empty(const QString &text)
{
    QLabel *label = following(greyLabel(QString()), kurdish(text));
    label->setObjectName(QStringLiteral("workforceEmpty"));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(40);
    return label;
}

// Takes the stored status word as a closure, so the chip changes with its row instead of being
// rebuilt.
QWidget *WorkforceAssetsControlCenterScreen::statusChip(Words status)
{
    auto *chip = new QLabel;
    chip->setObjectName(QStringLiteral("statusChip"));
    QFont font = chip->font();
    // The chip's text is a tenth smaller than normal but not below 8.5 points: 10 points give 9,
    // while 9 points would give 8.1 and are raised to 8.5.
    font.setPointSizeF(std::max(8.5, font.pointSizeF() * 0.9));
    chip->setFont(font);
    live_part::add(chip, [this, chip, status = std::move(status)] {
        // The status is asked for once per run, so text, property and colour describe the same
        // moment. The property keeps the stored word, which does not vary with the language.
        const QString shown = status();
        chip->setText(word(shown));
        chip->setProperty("status", shown);
        const QColor color = statusColor(shown);
        // The word in its colour would be too faint on the light tint; the chip keeps the colour as
        // its border and tint and writes the word in the page's text colour.
        live_part::setSheet(chip, QStringLiteral("QLabel#statusChip { background: %1; border: 1px solid %2; border-radius: 9px; "
                                                 "padding: 2px 9px; font-weight: 800; }")
                                      .arg(tinted(color, 0.13).name(QColor::HexArgb), color.name()));
    });
    return chip;
}

// Lays out a row from an optional leading widget, a title, an optional subtitle and trailing
// widgets in the order given. A null leading widget or an empty subtitle function adds nothing to
// the layout.
QWidget *WorkforceAssetsControlCenterScreen::listRow(QWidget *leading, Words title, Words subtitle,
                                                    const QList<QWidget *> &trailing)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("workforceRow"));
    frame->setStyleSheet(QStringLiteral("QFrame#workforceRow { border: 1px solid %1; border-radius: 12px; }")
                             .arg(tinted(ZeltoColors::muted, 0.35).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 6, 10, 6);
    if (leading)
        row->addWidget(leading, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    // The title is asked for again and passed through format::pageLine on each run, so callers
    // hand over the plain text.
    QLabel *titleLabel = following(boldLabel(QString()), [title = std::move(title)] { return format::pageLine(title()); });
    titleLabel->setObjectName(QStringLiteral("rowTitle"));
    pageAlignment::follow(titleLabel, Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(titleLabel);
    if (subtitle) {
        QLabel *sub = following(greyLabel(QString()), [subtitle = std::move(subtitle)] { return format::pageLine(subtitle()); });
        pageAlignment::follow(sub, Qt::AlignLeading | Qt::AlignVCenter);
        column->addWidget(sub);
    }
    row->addLayout(column, 1);
    for (QWidget *widget : trailing)
        row->addWidget(widget, 0, Qt::AlignVCenter);
    return frame;
}

QLabel *WorkforceAssetsControlCenterScreen::rowGlyph(char16_t icon, std::function<QColor()> color)
{
    return liveGlyph(icon, std::move(color), 22);
}

// Holds widgets that depend on a state, for example the buttons a record allows. They are made
// anew only when the state text changes, so an unrelated redraw leaves them alone. The state text
// must therefore cover everything make() depends on; a difference it does not mention will not
// show.
QWidget *WorkforceAssetsControlCenterScreen::stateBox(Words state, std::function<QList<QWidget *>()> make)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The optional starts without a value, so the first run builds the widgets even if the state
    // is an empty string. It sits behind a shared pointer so that copies of the closure share one
    // memory of what was drawn.
    auto drawn = std::make_shared<std::optional<QString>>();
    live_part::add(box, [row, drawn, state = std::move(state), make = std::move(make)] {
        const QString now = state();
        if (*drawn == now)
            return;
        *drawn = now;
        clearLayout(row);
        for (QWidget *widget : make())
            row->addWidget(widget, 0, Qt::AlignVCenter);
    });
    return box;
}

// Adds a rule of its own to a button that was already tracked. On each run the tracking is dropped
// first and taken up again only if allowed() agrees, so busy tracking has no hold on a button the
// rule refuses.
void WorkforceAssetsControlCenterScreen::enableWhen(QPushButton *button, std::function<bool()> allowed)
{
    live_part::add(button, [this, button, allowed = std::move(allowed)] {
        untrackBusy(button, false);
        if (allowed())
            trackBusy(button);
    });
}

// Unlike boldLabel it sets neither word wrap nor page alignment, and its text is live from the
// start.
QLabel *WorkforceAssetsControlCenterScreen::boldLabelFor(Words text)
{
    auto *label = new QLabel;
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return following(label, std::move(text));
}

// The label is a source text and is translated live. A filled button is for the main action, an
// outlined one for the others; an icon of 0 means no icon.
QPushButton *WorkforceAssetsControlCenterScreen::button(const QString &label, std::function<void()> onPress, bool filled,
                                                       const char *objectName, char16_t icon)
{
    auto *button = new QPushButton;
    button->setObjectName(QString::fromLatin1(objectName));
    live_part::add(button, [button, label] { button->setText(tr_(label)); });
    if (icon)
        icons::setButtonIcon(button, icon, filled ? ZeltoColors::inkOnAccent : ZeltoColors::accent, 16);
    if (!filled) {
        // The outlined style writes on the page's surface, so its ink depends on the theme and the
        // sheet is renewed in a live part. The filled style below writes on the accent colour and
        // is set once.
        live_part::add(button, [button] {
            // Disabled, the text drops to a grey of about 3.5:1 on the theme's surfaces (still legible,
            // well below body text) and the border nearly fades, so the button reads as unavailable.
            const QColor ink = isLightTheme ? QColor(0x17, 0x20, 0x33) : QColor(0xF4, 0xF7, 0xFA);
            const QColor faded = ZeltoContrast::disabledText();
            // The four-argument arg() fills all the markers in one pass, by number and not by
            // place: %1 and %2 are the normal and disabled borders, %3 and %4 the normal and
            // disabled inks.
            live_part::setSheet(button, QStringLiteral("QPushButton { background: transparent; color: %3; border: 1px solid %1; "
                                                       "border-radius: 10px; padding: 6px 14px; font-weight: 700; } "
                                                       "QPushButton:disabled { border-color: %2; color: %4; }")
                                            .arg(ZeltoColors::accent.name(), tinted(ZeltoColors::accent, 0.25).name(QColor::HexArgb),
                                                 ink.name(), faded.name()));
        });
    } else {
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; padding: 6px 14px; "
                                             "font-weight: 700; } QPushButton:disabled { background: %3; }")
                                  .arg(ZeltoColors::accent.name(), ZeltoColors::inkOnAccent.name(),
                                       tinted(ZeltoColors::accent, 0.4).name(QColor::HexArgb)));
    }
    // The page is the connection's context, so the callback, which may use the page, is not called
    // once the page is gone.
    connect(button, &QPushButton::clicked, this, [onPress] { onPress(); });
    trackBusy(button);
    return button;
}

// The button has no text, so the tooltip also becomes its accessible name; without that a screen
// reader would have nothing to read out.
QPushButton *WorkforceAssetsControlCenterScreen::iconButton(char16_t icon, const QColor &color, Words tooltip,
                                                           std::function<void()> onPress, const char *objectName)
{
    auto *button = new QPushButton;
    button->setObjectName(QString::fromLatin1(objectName));
    icons::setButtonIcon(button, icon, color, 20);
    live_part::add(button, [button, tooltip = std::move(tooltip)] {
        const QString tip = tooltip();
        button->setToolTip(tip);
        button->setAccessibleName(tip);
    });
    button->setFlat(true);
    button->setIconSize(QSize(22, 22));
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 10px; "
                                         "padding: 5px; min-width: 30px; min-height: 30px; }")
                              .arg(tinted(color, 0.55).name(QColor::HexArgb)));
    connect(button, &QPushButton::clicked, this, [onPress] { onPress(); });
    trackBusy(button);
    return button;
}

QWidget *WorkforceAssetsControlCenterScreen::buttonRow(const QList<QWidget *> &buttons)
{
    auto *row = new form_ui::FlowRow;
    for (QWidget *widget : buttons)
        row->add(widget);
    return row;
}

// ---------------------------------------------------------------- run, form, confirm

bool WorkforceAssetsControlCenterScreen::run(const std::function<void()> &action, const QString &message, bool reloadApp)
{
    // The write stands once the action returns; what failed after it is reported, not undone, and
    // named for what it is: the ledger rebuild or the application's figures.
    QString ledgerWarning;
    // The two warnings are filled by the first callback below and read by the second, which is why
    // they live outside both.
    QString reloadWarning;
    // The three callbacks do the write, report success and report failure. They hold local
    // variables by reference, so runWrite has to be done with them before it returns.
    return runWrite(
        [this, &action, &ledgerWarning, &reloadWarning, reloadApp] {
            action();
            // Reads the stored service directly, since service() would create one just to ask it.
            // An action that never used the service leaves the warning empty.
            ledgerWarning = m_serviceStore ? m_serviceStore->ledgerWarning() : QString();
            // A reload that fails now must not read as a failed action, or a retry would pay twice.
            if (reloadApp)
                reloadWarning = after_write::reload(m_state);
            return true;
        },
        [this, &message, &ledgerWarning, &reloadWarning] {
            QString text = message;
            // Appends a dash, the translated lead and the error in words fit for a person. The
            // reload warning further down is appended as it comes, without a lead.
            const auto add = [&](const QString &lead, const QString &error) {
                text += QStringLiteral(" — ") + tr_(lead) + QLatin1Char(' ')
                    + ZeltoServiceMessages::forPerson(error, m_state.language());
            };
            if (!ledgerWarning.isEmpty())
                add(QStringLiteral("پاشەکەوت کرا، بەڵام دەفتەری ژمێریاری نوێ نەبووەوە:"), ledgerWarning);
            else if (!reloadWarning.isEmpty())
                // The same fault usually fails both; the ledger is then the one named.
                text += QStringLiteral(" — ") + reloadWarning;
            // The success style is kept for a write with no warning. With a warning the text still
            // begins with the success message, so the user can see that the write itself stands.
            if (ledgerWarning.isEmpty() && reloadWarning.isEmpty())
                MessageBar::success(this, text);
            else
                MessageBar::showRaw(this, text);
        },
        [this](const std::exception &error) {
            // Reached when the write fails. Its last argument sets it apart from the warning
            // above, and it is shown at refusalAnchor() instead of on the page.
            const QString failed = tr_(QStringLiteral("کردارەکە جێبەجێ نەبوو:")) + QLatin1Char(' ');
            MessageBar::showRaw(refusalAnchor(), failed + ZeltoServiceMessages::forPerson(error, m_state.language()), true);
        });
}

// An empty action text makes the full version label its button with the translated word for save.
bool WorkforceAssetsControlCenterScreen::form(const QString &title, const QList<_PhaseFourField> &fields, const Save &save)
{
    return form(title, fields, {}, save);
}

// Builds a modal sheet from a list of field descriptions and returns the result of saveFromSheet.
// Title, field labels and action are shown as given, so unlike the texts for button() and
// section() they must be translated already.
bool WorkforceAssetsControlCenterScreen::form(const QString &title, const QList<_PhaseFourField> &fields,
                                              const QString &action, const Save &save)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("workforceForm"));
    dialog.setModal(true);
    dialog.setWindowTitle(title);
    dialog.setLayoutDirection(layoutDirection());
    dialog.setMinimumWidth(520);
    sheet_frame::frame(&dialog);
    auto *outer = new QVBoxLayout(&dialog);
    outer->addWidget(boldLabel(title, 1.15));
    auto *area = new QScrollArea(&dialog);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // Ties a field description to its editor. One of line, text and choice is set, according to
    // the kind of field. The pointer refers into the caller's list, which stays alive for as long
    // as this call runs.
    struct Input
    {
        const _PhaseFourField *field;
        QLineEdit *line = nullptr;
        QPlainTextEdit *text = nullptr;
        QComboBox *choice = nullptr;
        QLabel *error = nullptr;
        QString value() const
        {
            // A combo box returns the stored value behind the choice, not its label, and an empty
            // string when nothing is chosen. Typed text is trimmed, so spaces alone count as
            // missing.
            if (choice)
                return choice->currentIndex() < 0 ? QString() : choice->currentData().toString();
            if (text)
                return text->toPlainText().trimmed();
            return line->text().trimmed();
        }
    };
    QList<Input> inputs;
    for (const _PhaseFourField &field : fields) {
        Input input{&field};
        column->addWidget(new QLabel(field.label, content));
        const QString name = QStringLiteral("field_") + field.key;
        // Options take precedence over multiline, and multiline over numeric, so a field that sets
        // several of them gets the first kind that matches.
        if (field.options) {
            input.choice = new QComboBox(content);
            input.choice->setObjectName(name);
            for (const auto &[value, label] : *field.options)
                input.choice->addItem(label, value);
            const QString initial = !field.initial.isEmpty()
                ? field.initial
                : (field.options->isEmpty() ? QString() : field.options->first().first);
            // findData gives -1 when the initial value is not among the options, for example the
            // id of a wallet no longer offered. The box then shows no choice and a required field
            // is reported as missing, instead of another entry being picked silently.
            input.choice->setCurrentIndex(field.options->isEmpty() ? -1 : input.choice->findData(initial));
            column->addWidget(input.choice);
        } else if (field.multiline) {
            input.text = new QPlainTextEdit(field.initial, content);
            input.text->setObjectName(name);
            const int line = input.text->fontMetrics().lineSpacing();
            // The box is two to four text lines tall plus 14 pixels: with a line spacing of 16
            // that is 46 to 78 pixels. Longer text scrolls inside it.
            input.text->setMinimumHeight(line * 2 + 14);
            input.text->setMaximumHeight(line * 4 + 14);
            column->addWidget(input.text);
        } else {
            input.line = new QLineEdit(field.initial, content);
            input.line->setObjectName(name);
            if (field.numeric) {
                // Digits and one decimal point: no sign and no grouping commas, as parseNumber reads.
                static const QRegularExpression plainNumber(QStringLiteral("[0-9]*\\.?[0-9]*"));
                // The pattern also lets a lone point and an empty text pass, so the validator does
                // not replace parseNumber, which refuses both. The line edit owns the validator
                // and deletes it with itself.
                input.line->setValidator(new QRegularExpressionValidator(plainNumber, input.line));
                input.line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
                input.line->setLayoutDirection(Qt::LeftToRight);
            }
            column->addWidget(input.line);
        }
        // The notice is made with its field and hidden; pressing save shows or hides it according
        // to whether the field is filled.
        input.error = new QLabel(tr_(QStringLiteral("پێویستە")), content);
        input.error->setObjectName(QStringLiteral("fieldError_") + field.key);
        input.error->setStyleSheet(QStringLiteral("color: %1;").arg(ZeltoColors::error.name()));
        input.error->setVisible(false);
        column->addWidget(input.error);
        inputs.append(input);
    }
    column->addStretch();
    area->setWidget(content);
    outer->addWidget(area, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr_(QStringLiteral("پاشگەزبوونەوە")), &dialog);
    cancel->setObjectName(QStringLiteral("formCancel"));
    auto *saveButton = new QPushButton(action.isEmpty() ? tr_(QStringLiteral("پاشەکەوت")) : action, &dialog);
    saveButton->setObjectName(QStringLiteral("formSave"));
    saveButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The callback refers to locals of this method, so it must not be kept after the dialog is
    // done.
    return saveFromSheet(dialog, saveButton, [&] {
        bool valid = true;
        // Goes through all the fields without stopping at the first gap, so that every missing one
        // is marked at once and the mark goes away from those filled since the last try.
        for (const Input &input : inputs) {
            const bool missing = input.field->required && input.value().isEmpty();
            input.error->setVisible(missing);
            valid = valid && !missing;
        }
        if (!valid)
            return false;
        // The map has an entry for each field, with an empty string for an optional one left
        // blank. Values are text, so save has to turn numbers and dates into their types, for
        // which parseNumber and parseDate exist. If two fields share a key, the later one wins.
        QMap<QString, QString> values;
        for (const Input &input : inputs)
            values.insert(input.field->key, input.value());
        return save(values);
    });
}

bool WorkforceAssetsControlCenterScreen::confirm(const QString &title, const QString &message)
{
    common::ConfirmOptions options;
    options.cancelText = tr_(QStringLiteral("نەخێر [cancel]"));
    options.confirmText = tr_(QStringLiteral("بەڵێ [confirm]"));
    return common::confirmDialog(this, title, message, options);
}

// ---------------------------------------------------------------- control tab

QWidget *WorkforceAssetsControlCenterScreen::controlTab()
{
    // These lines are fixed statements about how the centre keeps its books; none of them reads
    // data or switches anything.
    QList<QWidget *> controls{
        control(0xe897, QColor(0x35, 0xC9, 0x78), QStringLiteral("مووچەی تۆمارکراو ناگۆڕدرێت")),
        control(0xe84f, QColor(0x4B, 0x8F, 0xFF), QStringLiteral("مووچە و موڵک لە دەفتەری دووانەیی تۆمار دەکرێن")),
        control(0xe850, QColor(0xF3, 0x9B, 0x32), QStringLiteral("هەر جووڵەیەکی پارە مامەڵەیەکی جزدانی هەیە")),
        control(0xe889, ZeltoColors::purple, QStringLiteral("هەر بڕیار و گۆڕانێک تۆماری پشکنینی هەیە")),
        control(0xe2bf, QColor(0x35, 0xC9, 0x78), QStringLiteral("هەموو خشتەکانی ئەم ناوەندە لە پاشەکەوت و گەڕاندنەوەدان")),
    };
    // Shows the first 200 events in the order they were read; mid() simply returns fewer when the
    // list is shorter. The row closures keep the held row and read the event through it on each
    // run, so the texts are not frozen when the row is built.
    QWidget *trail = live_part::rowColumn([this] { return m_lists.events.mid(0, 200); }, [this](const HeldRow &event) {
        QWidget *line = listRow(
            liveGlyph(0xe889, [] { return ZeltoColors::accent; }, 18),
            [this, event] {
                return word(event->value(QStringLiteral("entity_type")).toString()) + QStringLiteral(" • ")
                    + word(event->value(QStringLiteral("action")).toString());
            },
            [this, event] {
                // Either status can be empty, as for a record that has just been created. The
                // arrow stays in place: with no old status and a new one of pending, the line
                // starts with the arrow, then the word for pending, a bullet and the actor.
                const QString from = event->value(QStringLiteral("from_status")).toString();
                const QString to = event->value(QStringLiteral("to_status")).toString();
                return (from.isEmpty() ? QString() : word(from)) + QStringLiteral(" → ") + (to.isEmpty() ? QString() : word(to))
                    + QStringLiteral(" • ") + event->value(QStringLiteral("actor")).toString();
            },
            {following(greyLabel(QString()), [event] {
                // Cuts a stored time to the minute: 2025-03-07T14:05:09 becomes 2025-03-07 14:05,
                // which is 16 characters.
                return isolated(event->value(QStringLiteral("created_at")).toString().replace(QLatin1Char('T'), QLatin1Char(' ')).left(16));
            })});
        line->setObjectName(QStringLiteral("auditRow"));
        return line;
    }, empty(QStringLiteral("هیچ تۆمارێکی پشکنین نییە")), 6);
    return scroll({section(QStringLiteral("کۆنترۆڵی پیشەیی"),
                           QStringLiteral("یاساکان لە بنکەدراوە و خزمەتگوزارییەکاندان، نەک تەنها لە ڕووکار"), controls),
                   section(QStringLiteral("تۆماری پشکنین"), QStringLiteral("کردار، دۆخی کۆن و نوێ، کەس و کات"), {trail})});
}
