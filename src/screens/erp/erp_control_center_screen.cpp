/*
 * Builds the frame of the ERP centre and the parts its tabs share: the hero band, the control tab,
 * cards, sections, buttons and dialogs. reading fetches the lists in one go, and the landing it
 * returns swaps them into m_lists. Cards and labels are given functions instead of finished text,
 * so they can be asked again after a load or a change of language. Changes go through run, which
 * does the write, reloads the application if asked and shows one message for the outcome. Status
 * words, dates and amounts are turned into text here, so the tabs can show them alike.
 */
#include "screens/erp/erp_control_center_screen.h"

#include "core/number_checks.h"
#include "screens/common/after_write.h"
#include "screens/access/showcase_kit.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "screens/common/disabled_look.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "services/database/database_service.h"
#include "widgets/beside_or_under.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/page_alignment.h"
#include "widgets/text.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>

using namespace form_ui;

namespace {

// The group of the status words' labels in resources/i18n/word_groups.erp.tsv, Turkish included.
// Only the words of the group have a label: any other word is shown as its code.
const QString statusGroup = QStringLiteral("erp_status");
const QString matchNoteGroup = QStringLiteral("erp_match_note");

// The three lists decide the colour of a status. They are compared with the raw code, exactly and
// with case, so a new status must be added in the same spelling the rows carry. A word in none of
// them, such as ignored, comes out blue.
const char *const greenWords[] = {"approved", "received", "matched", "posted", "reconciled", "sent", "healthy"};
const char *const redWords[] = {"exception", "rejected", "voided", "expired"};
const char *const orangeWords[] = {"submitted", "partially_received", "in_progress", "scheduled"};

template<size_t N>
bool among(const QString &word, const char *const (&list)[N])
{
    for (const char *entry : list) {
        if (word == QLatin1String(entry))
            return true;
    }
    return false;
}

} // namespace

// m_erp works on the state's database and serves the writes and the single reads of the dialogs;
// the lists come from the service made in reading. Tabs are handed over as builder functions, each
// with its icon and label.
ErpControlCenterScreen::ErpControlCenterScreen(AppState &state, QWidget *parent)
    : CentreFrame(state, QStringLiteral("erp"), parent)
    , m_erp(state.database)
{
    setObjectName(QStringLiteral("erpControlCenter"));
    // Wraps a text in a function that translates on each call, so a tab's title can follow a
    // change of language instead of keeping the one of start-up.
    const auto label = [](const QString &kurdish) { return [kurdish] { return ZeltoI18n::translate(kurdish); }; };
    setUp({
              {0xe8cc, label(QStringLiteral("کڕین [erp tab]")), [this] { return procurementTab(); }},
              {0xe558, label(QStringLiteral("فەرمانی فرۆشتن [erp tab]")), [this] { return salesOrdersTab(); }},
              {0xe1bd, label(QStringLiteral("کۆگا [erp tab]")), [this] { return inventoryTab(); }},
              {0xe84f, label(QStringLiteral("بانک [erp tab]")), [this] { return bankTab(); }},
              {0xf1ea, label(QStringLiteral("قەرزی کڕیار [erp tab]")), [this] { return receivablesTab(); }},
              {0xe8e8, label(QStringLiteral("کۆنترۆڵ [erp tab]")), [this] { return controlTab(); }},
          },
          ZeltoColors::accent);
    // A sale takes stock from the main warehouse, a payment changes what a customer owes.
    followStateReloads();
    addBusyLine(ZeltoColors::accent);
}

// A null, unreadable or non-finite value becomes 0.00 rather than an error, and a blank currency
// falls back: 12.5 with a blank currency and the fallback USD gives "12.50 USD".
QString ErpControlCenterScreen::money(const QVariant &value, const QString &currency, const QString &fallbackCurrency)
{
    // Two decimals, a point and no grouping, then the currency's code: the centre's own form.
    bool ok = false;
    const double amount = value.isNull() ? 0.0 : value.toDouble(&ok);
    const QString code = currency.trimmed().isEmpty() ? fallbackCurrency : currency.trimmed();
    return QString::number(ok && std::isfinite(amount) ? amount : 0.0, 'f', 2) + QLatin1Char(' ') + code;
}

QString ErpControlCenterScreen::money(const QVariant &value, const QVariant &currency) const
{
    return isolated(money(value, currency.toString(), m_state.currency));
}

// Turns a stored date into year/month/day and gives back what it cannot read unchanged, so
// 2024-03-05T23:30:00Z becomes 2024/03/05 and free text still shows. Null gives an empty text.
QString ErpControlCenterScreen::dateText(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString text = value.toString();
    // An ISO date or date-time shows its own year, month and day, with no change of zone.
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ]\\d{2}(?::?\\d{2}(?::?\\d{2}(?:[.,]\\d+)?)?)?(?:Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch parts = iso.match(text.trimmed());
    // The pattern only checks digits, so the parts must also form a real date: 2024-02-30 fits the
    // pattern but is returned as it stands.
    if (!parts.hasMatch() || !QDate(parts.captured(1).toInt(), parts.captured(2).toInt(), parts.captured(3).toInt()).isValid())
        return text;
    return parts.captured(1) + QLatin1Char('/') + parts.captured(2) + QLatin1Char('/') + parts.captured(3);
}

// Looks the word up in lower case, so the case of the code does not matter for the label. A word
// without forms is made readable from its code: on_hold becomes ON HOLD.
QString ErpControlCenterScreen::statusLabel(const QString &status)
{
    const QString word = status.toLower();
    if (const std::optional<ZeltoStoredWords::Forms> forms = ZeltoStoredWords::groupForms(statusGroup, word)) {
        // The five languages read their own form; an installed pack translates the Kurdish one.
        const QString language = ZeltoI18n::language();
        static const QStringList own = {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"),
                                        QStringLiteral("en"), QStringLiteral("tr")};
        return own.contains(language) ? forms->in(language) : ZeltoI18n::translate(forms->ku);
    }
    return QString(word).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

// The lists are tried in turn and blue is left for the rest, so any text gets a colour, an empty
// one included. On a record card the result colours the chip, the border and the icon tile.
QColor ErpControlCenterScreen::statusColor(const QString &status)
{
    if (among(status, greenWords))
        return ZeltoColors::green;
    if (among(status, redWords))
        return ZeltoColors::error;
    if (among(status, orangeWords))
        return ZeltoColors::orange;
    return ZeltoColors::blue;
}

// Replaces known phrases inside the note and leaves the text around them untouched: in "price
// variance: 12" only the first two words change. A note can hold several phrases, so the loop goes
// through all of them. A phrase with no stored forms stays in English.
QString ErpControlCenterScreen::localizedMatchNote(const QString &note)
{
    // The phrases the matching writes into a bill's note; their forms are in the erp_match_note group.
    static const char *const phrases[] = {
        "Purchase order is not approved",
        "billed quantity exceeds accepted GRN quantity",
        "price variance",
    };
    static const QStringList own = {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"),
                                    QStringLiteral("en"), QStringLiteral("tr")};
    const QString language = ZeltoI18n::language();
    QString text = note;
    for (const char *phrase : phrases) {
        const QString english = QString::fromLatin1(phrase);
        if (!text.contains(english))
            continue;
        if (const std::optional<ZeltoStoredWords::Forms> forms = ZeltoStoredWords::groupForms(matchNoteGroup, english))
            text.replace(english, own.contains(language) ? forms->in(language) : ZeltoI18n::translate(forms->ku));
    }
    return text;
}

// A comma makes the text unusable here, so 1,500 gives the fallback and neither 1.5 nor 1500.
// Other text goes to typedNumberOr, with the same fallback.
double ErpControlCenterScreen::fieldNumber(const QString &text, double fallback)
{
    return text.contains(QLatin1Char(',')) ? fallback : core::typedNumberOr(text, fallback);
}

// The name handed to the service with a write, as in createReconciliation; a blank owner name
// becomes Manager, so the result is not empty.
QString ErpControlCenterScreen::actor() const
{
    const QString owner = m_state.ownerName.trimmed();
    return owner.isEmpty() ? QStringLiteral("Manager") : owner;
}

// Only USD has a rate, compared without regard to case or outer spaces. Other currencies, and USD
// while no positive rate is set, count as 1, so the result can be used as a divisor.
double ErpControlCenterScreen::exchangeRateFor(const QString &currency) const
{
    return currency.trimmed().toUpper() == QLatin1String("USD") && m_state.usdRate > 0 ? m_state.usdRate : 1.0;
}

// Splits a load in two: the reader queries the database it is given and touches nothing on the
// screen, and the landing it returns puts the result into m_lists. If one query throws, no landing
// comes back and m_lists keeps the previous data.
CentreFrame::Read ErpControlCenterScreen::reading()
{
    return [this](DatabaseService &database) -> Landing {
        ErpService erp(database);
        // The results are placed by position, so their order must follow the order of the fields
        // in Lists. The shared pointer lets the landing be copied without copying the lists.
        auto read = std::make_shared<Lists>(Lists{erp.dashboard(), erp.purchaseOrders(), erp.supplierBills(),
                                                  erp.warehouses(), erp.reorderSuggestions(), erp.inventoryLots(),
                                                  erp.reconciliations(), erp.receivableAging(),
                                                  erp.receivableReminders(), erp.salesOrders()});
        // Moves the lists out, so a landing is good for one call only.
        return [this, read] { m_lists = std::move(*read); };
    };
}

QWidget *ErpControlCenterScreen::makeHero()
{
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("erpHero"));
    // The selector names the object, so the border and background do not spread to the labels
    // inside the band, which are frames too.
    band->setStyleSheet(QStringLiteral("QFrame#erpHero { border: 1px solid %1; border-radius: 18px; background: %2; }")
                            .arg(tinted(ZeltoColors::accent, 0.45).name(QColor::HexArgb),
                                 tinted(ZeltoColors::accent, 0.08).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(14, 12, 14, 12);
    row->addWidget(icons::label(0xe9f4, ZeltoColors::accent, 34, band));
    auto *titles = new QVBoxLayout;
    auto *title = new Text(QStringLiteral("ناوەندی کۆنترۆڵی ERP ـی ZELTO"), band);
    title->setObjectName(QStringLiteral("erpTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.35);
    title->setFont(font);
    titles->addWidget(title);
    auto *subtitle = new Text(QStringLiteral("PO • فەرمانی فرۆشتن • گەیاندن • GRN • چەند کۆگا • بانک • قەرزی کڕیار"), band);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    auto *refresh = new QToolButton(band);
    refresh->setObjectName(QStringLiteral("erpRefresh"));
    icons::setButtonIcon(refresh, icons::glyph::refresh, ZeltoColors::accent, 22);
    live_part::add(refresh, [refresh] { refresh->setToolTip(ZeltoI18n::translate(QStringLiteral("نوێکردنەوە [erp refresh]"))); });
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    trackBusy(refresh);
    row->addWidget(refresh);
    return band;
}

QWidget *ErpControlCenterScreen::controlTab()
{
    auto *copy = smallAction(0xe14d, QStringLiteral("Diagnostic JSON"), [this] { copyDiagnostic(); }, "erpDiagnostic");
    // smallAction has registered the button with trackBusy, so this has to come after it. With it
    // the copy button is left out of that tracking.
    untrackBusy(copy);

    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("erpMetrics"));
    // Three columns above 900, two above 560, else one; the tiles keep their proportions.
    auto *layout = new showcase::TileGridLayout({{901, 3}, {561, 2}}, 10, grid);
    layout->setTileAspect([](int columns) { return columns == 1 ? 3.6 : 2.6; });
    // Looks the count up by name at each call, so a tile can show new figures after a load. A name
    // the dashboard does not have gives 0.
    const auto value = [this](const char *key) {
        for (const auto &[name, count] : m_lists.dashboard) {
            if (name == QLatin1String(key))
                return count;
        }
        return qint64(0);
    };
    // key is used twice: it must equal the name in the dashboard list, and it becomes part of the
    // tile's object name, as in metric_reorder_items.
    const struct {
        char16_t icon;
        const char *label;
        const char *key;
        const char *caption;
        QColor accent;
    } metrics[] = {
        {0xe8cc, "PO ـی کراوە", "purchase_orders_pending", "پێویستی بە کردار هەیە", ZeltoColors::accent},
        {0xe002, "جیاوازی matching", "bills_exceptions", "پێش posting چارەسەری بکە", ZeltoColors::error},
        {0xe1bd, "داواکردنەوە", "reorder_items", "کاڵا لە کەمترین ئاستدان", ZeltoColors::orange},
        {0xe855, "بەسەرچوون ≤ 60", "expiring_lots", "لۆتەکان پێویستیان بە ئاگاداری هەیە", ZeltoColors::orange},
        {0xe84f, "تسویەی بانکی کراوە", "unreconciled_banks", "تسویەی تەواونەکراو", ZeltoColors::blue},
        {0xe7f4, "ڕیزی بیرخستنەوە", "scheduled_reminders", "چاوەڕوانی بەدواداچوون", ZeltoColors::purple},
        {0xe558, "فەرمانی فرۆشتنی کراوە", "sales_orders_open", "چاوەڕوانی پەسەندکردن یان گەیاندن", ZeltoColors::green},
    };
    for (const auto &metric : metrics) {
        // The array is local, so the tile's functions may not refer to metric. They take the key
        // pointer, which points at a string literal and stays valid, and a copy of the caption.
        const char *key = metric.key;
        const QString caption = QString::fromUtf8(metric.caption);
        QWidget *card = metricCard(
            metric.icon, QString::fromUtf8(metric.label), [value, key] { return QString::number(value(key)); },
            [caption] { return ZeltoI18n::translate(caption); }, metric.accent);
        card->setObjectName(QStringLiteral("metric_") + QLatin1String(metric.key));
        layout->addWidget(card);
    }

    // Uses recordCard for its looks, with an empty row and no actions of its own. The status
    // healthy is a constant that gives the card its green; it is not worked out from the data.
    QWidget *controls = recordCard(std::make_shared<const Row>(), [](const Row &) {
        return Record{0xe32a, ZeltoI18n::translate(QStringLiteral("کۆنترۆڵە سەرەکییەکان چالاکن")), QStringLiteral("healthy"),
                      {ZeltoI18n::translate(QStringLiteral("• پەسەندکردنی PO پێش GRN")),
                       ZeltoI18n::translate(QStringLiteral("• Three-way matching پێش posting ـی دابینکەر")),
                       ZeltoI18n::translate(QStringLiteral("• سەرژمێری و گواستنەوەی کۆگا بە تەواوی Audit دەکرێن")),
                       ZeltoI18n::translate(QStringLiteral("• داخستنی بانک تەنها کاتێک جیاوازی = 0"))}};
    });
    return scrollBody({section(0xe8e8, QStringLiteral("تەندروستی و Audit ـی ERP"),
                               QStringLiteral("نیشاندەری زیندوو لە خشتە مامەڵەییەکان"), {copy}),
                       grid, controls});
}

// Goes through run like a write, so a snapshot that throws is reported as a refusal and the
// success message appears only once the text has been put on the clipboard.
void ErpControlCenterScreen::copyDiagnostic()
{
    run([this] { QGuiApplication::clipboard()->setText(m_erp.diagnosticSnapshot()); },
        QStringLiteral("Diagnostic JSON کۆپی کرا."));
}

// Runs a change and tells the person how it ended. An exception from action skips the reload and
// leads to the last callback, which shows a translated refusal; otherwise the second shows success
// or the reload's message. The result is that of runWrite, and the form dialogs hand it back as
// the outcome of their save.
bool ErpControlCenterScreen::run(const std::function<void()> &action, const QString &successKurdish, bool reloadApp)
{
    // A failing reload of the application after the write is told as "saved, but …", never as a
    // write that was not done.
    QString afterWrite;
    // The callbacks hold references to action, successKurdish and the local afterWrite, so they
    // may only be called before run returns.
    return runWrite(
        [this, &action, reloadApp, &afterWrite] {
            action();
            if (reloadApp)
                afterWrite = after_write::reload(m_state);
            return true;
        },
        [this, &successKurdish, &afterWrite] {
            if (afterWrite.isEmpty())
                MessageBar::success(this, ZeltoI18n::translate(successKurdish));
            else
                MessageBar::showRaw(this, afterWrite, true);
        },
        [this](const std::exception &error) {
            MessageBar::showRaw(refusalAnchor(),
                                ZeltoI18n::translate(QStringLiteral("کردارەکە جێبەجێ نەبوو: "))
                                    + ZeltoServiceMessages::forPerson(error, m_state.language()),
                                true);
        });
}

void ErpControlCenterScreen::message(const QString &kurdish, bool error)
{
    MessageBar::showRaw(error ? refusalAnchor() : this, ZeltoI18n::translate(kurdish), error);
}

// ---- builders ----

QWidget *ErpControlCenterScreen::scrollBody(const QList<QWidget *> &children)
{
    return form_ui::scrollColumn(children, QMargins(8, 10, 8, 110), 10);
}

QWidget *ErpControlCenterScreen::section(char16_t icon, const QString &title, const QString &subtitle,
                                         const QList<QWidget *> &actions)
{
    return section(icon, title, std::function<QString()>([subtitle] { return ZeltoI18n::translate(subtitle); }), actions);
}

// Heading block of a group: icon, title and a subtitle that can be asked for again. The box is
// made without a parent, so the caller has to place it in a layout or under a parent.
QWidget *ErpControlCenterScreen::section(char16_t icon, const QString &title, std::function<QString()> subtitle,
                                         const QList<QWidget *> &actions)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("erpSection"));
    auto *outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 8, 0, 0);
    auto *row = new QHBoxLayout;
    QLabel *tile = iconTile(icon, ZeltoColors::accent);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    auto *heading = new Text(title, box);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    heading->setFont(font);
    titles->addWidget(heading);
    QLabel *sub = liveText(std::move(subtitle), box);
    sub->setWordWrap(true);
    titles->addWidget(sub);
    row->addLayout(titles, 1);
    outer->addLayout(row);
    if (actions.isEmpty())
        return box;
    auto *buttons = new QWidget(box);
    buttons->setObjectName(QStringLiteral("sectionActions"));
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    for (QWidget *action : actions)
        buttonRow->addWidget(action);
    // Beside the heading from a width of 700, under it below that, as the width changes.
    besideOrUnder(box, row, outer, buttons, 700, Qt::AlignTop);
    return box;
}

std::function<bool(const CentreFrame::Row &)> ErpControlCenterScreen::statusIn(std::initializer_list<const char *> words)
{
    // The words are copied because the array behind an initializer_list ends with the call, while
    // the returned function lives on in the card.
    QStringList list;
    for (const char *word : words)
        list << QString::fromLatin1(word);
    return [list](const Row &row) { return list.contains(row.value(QStringLiteral("status")).toString()); };
}

// Builds an action that needs no dialog: a button that runs write on the row's id. The outer
// function makes the button for a row, the inner one runs on the press, and the id is read only
// then, from the row as it is held.
ErpControlCenterScreen::CardAction ErpControlCenterScreen::writeAction(std::function<bool(const Row &)> shown, char16_t icon,
                                                                     const QString &label, const char *objectName,
                                                                     std::function<void(qint64)> write,
                                                                     const QString &successKurdish, bool reloadApp)
{
    return {std::move(shown), [=, this](const HeldRow &row) {
                return smallAction(icon, label, [=, this] {
                    const qint64 id = wholeNumber(*row);
                    run([&write, id] { write(id); }, successKurdish, reloadApp);
                }, objectName);
            }};
}

QLabel *ErpControlCenterScreen::statusChip()
{
    auto *chip = new QLabel;
    chip->setObjectName(QStringLiteral("statusChip"));
    return chip;
}

// Text and colour both come from the raw code, which is also kept as a property so that it can be
// read whatever the language. The sheet's selector relies on the object name set in statusChip.
void ErpControlCenterScreen::showStatus(QLabel *chip, const QString &status)
{
    chip->setText(statusLabel(status));
    chip->setProperty("status", status);
    // On a light tint of the status colour, bordered in it; the word takes the page's text colour,
    // since the status colour on its own tint would be too faint to read.
    const QColor color = statusColor(status);
    live_part::setSheet(chip, QStringLiteral("QLabel#statusChip { background: %1; border: 1px solid %2; border-radius: 9px; "
                                             "padding: 2px 9px; font-weight: 700; }")
                                  .arg(tinted(color, 0.13).name(QColor::HexArgb), color.name()));
}

// Builds the fixed frame of a card once and leaves what depends on the row to the live part below.
// describe turns the row into a Record; it and the conditions of the actions are called again at
// each refresh, so they have to read the row they are given and not remember an earlier one.
QWidget *ErpControlCenterScreen::recordCard(const HeldRow &row, std::function<Record(const Row &)> describe,
                                            const QList<CardAction> &actions)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("erpRecordCard"));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 10);
    QLabel *tile = iconTile(0xe8cc, ZeltoColors::accent);
    layout->addWidget(tile, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    auto *head = new QHBoxLayout;
    auto *titleLabel = new QLabel;
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    QFont font = titleLabel->font();
    font.setBold(true);
    titleLabel->setFont(font);
    titleLabel->setWordWrap(true);
    pageAlignment::follow(titleLabel, Qt::AlignLeading | Qt::AlignVCenter);
    head->addWidget(titleLabel, 1);
    QLabel *chip = statusChip();
    head->addWidget(chip, 0, Qt::AlignTop);
    column->addLayout(head);
    auto *linesBox = new QWidget(card);
    auto *linesColumn = new QVBoxLayout(linesBox);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(linesBox);
    // Cards without actions have no button row at all, and the live part checks for that null
    // before it gets to the actions.
    auto *buttons = actions.isEmpty() ? nullptr : new FlowRow(card);
    if (buttons)
        column->addWidget(buttons);
    layout->addLayout(column, 1);

    // One slot per action at the same index, null while that action has no button. QPointer also
    // turns null if a button is deleted elsewhere, so a slot does not keep a dangling pointer. The
    // list is shared so that its content lasts from one refresh to the next.
    auto made = std::make_shared<QList<QPointer<QPushButton>>>(actions.size());
    live_part::add(card, [card, tile, titleLabel, chip, linesBox, linesColumn, buttons, made, row, actions,
                          describe = std::move(describe)] {
        const auto shown = std::make_unique<Record>(describe(*row));
        showStatus(chip, shown->status);
        const QColor color = statusColor(shown->status);
        live_part::setSheet(card, QStringLiteral("QFrame#erpRecordCard { border: 1px solid %1; border-radius: 16px; }")
                                      .arg(tinted(color, 0.45).name(QColor::HexArgb)));
        if (tile->text() != QString(QChar(shown->icon)))
            tile->setText(QString(QChar(shown->icon)));
        live_part::setSheet(tile, QStringLiteral("background: %1; border-radius: 12px;").arg(color.name()));
        titleLabel->setText(format::pageLine(shown->title));
        QStringList lines;
        // Blank lines are dropped, so a description may leave a line empty when it has nothing to
        // say and no gap appears.
        for (const QString &line : std::as_const(shown->lines)) {
            if (!line.trimmed().isEmpty())
                lines << format::pageLine(line);
        }
        // Labels of the last refresh are used again instead of rebuilt. With four labels and two
        // lines the last two are taken away; with two labels and three lines one is added.
        QList<QLabel *> labels = linesBox->findChildren<QLabel *>(QStringLiteral("cardLine"), Qt::FindDirectChildrenOnly);
        // i equals labels.size() on each pass, so the label at i - 1 is the very one takeLast
        // removes. It leaves the layout first and is then retired.
        for (qsizetype i = labels.size(); i > lines.size(); --i) {
            linesColumn->removeWidget(labels.at(i - 1));
            retireWidget(labels.takeLast());
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i == labels.size()) {
                auto *text = new QLabel(linesBox);
                text->setObjectName(QStringLiteral("cardLine"));
                text->setWordWrap(true);
                pageAlignment::follow(text, Qt::AlignLeading | Qt::AlignVCenter);
                linesColumn->addWidget(text);
                labels << text;
            }
            labels.at(i)->setText(lines.at(i));
        }
        linesBox->setVisible(!lines.isEmpty());
        // The actions the row's state allows; one that comes or goes leaves the others standing.
        if (!buttons)
            return;
        // An action has changed when its condition and the presence of its button disagree. For a
        // reconciliation that goes from open to reconciled, CSV, auto-match and closing have a
        // button but are no longer allowed, so changed becomes true. If all agree, the buttons
        // stay as they are.
        bool changed = false;
        for (qsizetype i = 0; i < actions.size(); ++i)
            changed = changed || actions.at(i).shown(*row) != !(*made)[i].isNull();
        if (!changed)
            return;
        // One difference rebuilds the whole set of buttons: all are retired, then those allowed
        // are made again in the order of actions, so a returning action is added at its own place
        // in that order.
        for (QPointer<QPushButton> &button : *made) {
            if (button)
                retireWidget(button);
            button = nullptr;
        }
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (!actions.at(i).shown(*row))
                continue;
            (*made)[i] = actions.at(i).make(row);
            buttons->add((*made)[i]);
        }
        // A row whose state allows no action hides the holder, so no empty strip is left.
        buttons->setVisible(std::any_of(made->cbegin(), made->cend(), [](const auto &button) { return !button.isNull(); }));
    });
    return card;
}

QWidget *ErpControlCenterScreen::metricCard(char16_t icon, const QString &label, std::function<QString()> value,
                                            std::function<QString()> caption, const QColor &accent)
{
    return metricCard(icon, [label] { return ZeltoI18n::translate(label); }, std::move(value), std::move(caption),
                      [accent] { return accent; });
}

// The texts are functions, so the tile can keep up with new data and language without being
// rebuilt. counted is optional: an empty function leaves its line out.
QWidget *ErpControlCenterScreen::metricCard(char16_t icon, std::function<QString()> label, std::function<QString()> value,
                                            std::function<QString()> caption, std::function<QColor()> accent,
                                            std::function<QString()> counted)
{
    auto *card = new QFrame;
    card->setProperty("metricCard", true);
    card->setMinimumHeight(92);
    auto *row = new QHBoxLayout(card);
    QLabel *tile = iconTile(icon, ZeltoColors::accent);
    row->addWidget(tile);
    // The texts stand together in the middle of a tile taller than they are.
    auto *column = new QVBoxLayout;
    column->addStretch();
    column->addWidget(liveText(std::move(label), card));
    QLabel *number = liveLabel([value = std::move(value)] { return isolated(value()); }, card);
    number->setObjectName(QStringLiteral("metricValue"));
    pageAlignment::follow(number, Qt::AlignLeading | Qt::AlignVCenter);
    QFont font = number->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.5);
    number->setFont(font);
    column->addWidget(number);
    if (counted) {
        Text *countedText = liveText(std::move(counted), card);
        countedText->setObjectName(QStringLiteral("metricCounted"));
        countedText->setElided(true);
        countedText->setProperty("role", QStringLiteral("muted"));
        column->addWidget(countedText);
    }
    Text *captionText = liveText(std::move(caption), card);
    captionText->setElided(true);
    column->addWidget(captionText);
    column->addStretch();
    row->addLayout(column, 1);
    // The colour is asked for at each refresh, so a caller can let it depend on the data; border
    // and icon tile use the same one.
    live_part::add(card, [card, tile, accent = std::move(accent)] {
        const QColor color = accent();
        live_part::setSheet(card, QStringLiteral("QFrame[metricCard=\"true\"] { border: 1px solid %1; border-radius: 16px; }")
                                      .arg(color.name()));
        live_part::setSheet(tile, QStringLiteral("background: %1; border-radius: 12px;").arg(color.name()));
    });
    return card;
}

// Smaller relative of recordCard: fixed labels, no actions, and a description read again from the
// row at each refresh. Title and subtitle have one label each, so no widgets are added or removed
// afterwards.
QWidget *ErpControlCenterScreen::compactRow(char16_t icon, const HeldRow &row, std::function<Compact(const Row &)> describe)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("erpCompactRow"));
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(10, 6, 10, 6);
    auto *glyph = new QLabel(frame);
    glyph->setAccessibleName(QString());
    layout->addWidget(glyph);
    auto *column = new QVBoxLayout;
    auto *titleLabel = new QLabel(frame);
    QFont font = titleLabel->font();
    font.setBold(true);
    titleLabel->setFont(font);
    pageAlignment::follow(titleLabel, Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(titleLabel);
    auto *sub = new QLabel(frame);
    sub->setObjectName(QStringLiteral("rowSubtitle"));
    pageAlignment::follow(sub, Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(sub);
    layout->addLayout(column, 1);
    live_part::add(frame, [frame, glyph, icon, titleLabel, sub, row, describe = std::move(describe)] {
        const Compact shown = describe(*row);
        showGlyph(glyph, icon, shown.color, 22);
        live_part::setSheet(frame, QStringLiteral("QFrame#erpCompactRow { border: 1px solid %1; border-radius: 12px; }")
                                       .arg(tinted(shown.color, 0.5).name(QColor::HexArgb)));
        titleLabel->setText(format::pageLine(shown.title));
        sub->setText(format::pageLine(shown.subtitle));
    });
    return frame;
}

// Common base of smallAction and filledAction: name, press handler and busy tracking are set here,
// and the two add their looks. objectName may be null, which leaves the button unnamed.
QPushButton *ErpControlCenterScreen::plainAction(char16_t icon, const QString &label, std::function<void()> onPress,
                                            const char *objectName)
{
    auto *button = new TextButton(label);
    if (objectName)
        button->setObjectName(QString::fromLatin1(objectName));
    icons::setButtonIcon(button, icon, ZeltoColors::accent, 16);
    // The screen is the context of the connection, so the handler, which may capture this, is cut
    // off when the screen is gone.
    QObject::connect(button, &QPushButton::clicked, this, [onPress] { onPress(); });
    trackBusy(button);
    return button;
}

QPushButton *ErpControlCenterScreen::smallAction(char16_t icon, const QString &label, std::function<void()> onPress,
                                                 const char *objectName)
{
    QPushButton *button = plainAction(icon, label, std::move(onPress), objectName);
    // Outlined in gold on the page's own ground, in the text colour of the theme; the icon takes the
    // gold that reads on that ground.
    button->setProperty("variant", QStringLiteral("outlined"));
    // Replaces the icon set by plainAction. Both icon and sheet sit in a live part, so the
    // readable gold and the outline rule can be worked out again at a refresh.
    live_part::add(button, [button, icon] {
        icons::setButtonIcon(button, icon, ZeltoContrast::readable(ZeltoColors::accent, 8.0), 16);
        live_part::setSheet(button, QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; "
                                                   "border-radius: 10px; padding: 6px 14px; font-weight: 700; }")
                                            .arg(ZeltoColors::accent.name())
                                        + disabled_look::outlineRule());
    });
    return button;
}

QPushButton *ErpControlCenterScreen::filledAction(char16_t icon, const QString &label, std::function<void()> onPress,
                                                  const char *objectName)
{
    QPushButton *button = plainAction(icon, label, std::move(onPress), objectName);
    // The icon must be set again after plainAction, whose accent colour would vanish on the accent
    // background. The sheet is set once, with a paler fill for the disabled state.
    icons::setButtonIcon(button, icon, ZeltoColors::inkOnAccent, 16);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; padding: 6px 14px; "
                                         "font-weight: 700; } QPushButton:disabled { background: %3; }")
                              .arg(ZeltoColors::accent.name(), ZeltoColors::inkOnAccent.name(),
                                   tinted(ZeltoColors::accent, 0.4).name(QColor::HexArgb)));
    return button;
}

QWidget *ErpControlCenterScreen::emptyBox(const QString &text)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("erpEmpty"));
    live_part::add(box, [box] {
        live_part::setSheet(box, QStringLiteral("QFrame#erpEmpty { border: 1px dashed %1; border-radius: 14px; }")
                                     .arg(ZeltoContrast::mutedText().name()));
    });
    auto *column = new QVBoxLayout(box);
    column->addWidget(liveGlyph(0xe156, [] { return ZeltoColors::muted; }, 30, box), 0, Qt::AlignHCenter);
    auto *label = new Text(text, box);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    return box;
}

// Asks for a text in a small dialog. save gets it as typed, without trimming or a check for
// emptiness, so the caller decides whether a blank reason will do. The reason is read when save is
// called, not before.
bool ErpControlCenterScreen::askReason(const char *dialogName, const char *fieldName, const QString &labelKurdish,
                                       const QString &title, const QString &confirmKurdish,
                                       const std::function<bool(const QString &reason)> &save,
                                       const QString &cancelKurdish)
{
    QDialog dialog(this);
    dialog.setObjectName(QString::fromLatin1(dialogName));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QPlainTextEdit *reason = textField(content, fieldName, labelKurdish, 3);
    column->addWidget(labelled(reason));
    return simpleForm(dialog, content, title, confirmKurdish, 480, [&] { return save(reason->toPlainText()); }, {},
                      cancelKurdish);
}

// Common frame of the form dialogs. The caller owns the dialog and builds the content; this adds
// title, direction and buttons and gives back the result of saveFromSheet. save returns a bool,
// which in newReconciliation and importCsv is the one from run.
bool ErpControlCenterScreen::simpleForm(QDialog &dialog, QWidget *content, const QString &title,
                                        const QString &confirmKurdish, int width, const std::function<bool()> &save,
                                        const std::function<void(QPushButton *)> &prepare,
                                        const QString &cancelKurdish)
{
    dialog.setModal(true);
    dialog.setWindowTitle(ZeltoI18n::translate(title));
    dialog.setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    // A width above 900 is cut to 900: 520 stays 520, 1100 becomes 900.
    dialog.setMinimumWidth(std::min(width, 900));
    auto *heading = new Text(title, &dialog);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    heading->setFont(font);
    // The caller's checks on the confirming button run before the dialog is accepted.
    const form_ui::FormSheet sheet =
        form_ui::layOutFormSheet(dialog, heading, content, new TextButton(cancelKurdish),
                                 new TextButton(confirmKurdish), true, false);
    if (prepare)
        prepare(sheet.confirm);
    return saveFromSheet(dialog, sheet.confirm, save);
}
