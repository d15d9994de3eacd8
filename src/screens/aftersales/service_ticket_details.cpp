/*
 * Shows one service ticket as a job card and lets staff act on it. load() reads the ticket into
 * m_data, and rebuild() draws the whole page again from that map, so no widget is patched with new
 * ticket data. A button leads to a handler, which may open a modal sheet through form() and then
 * hands a service call to run() or runPlain(). run() blocks a second action through m_busy,
 * performs the write, reads the ticket again, tells the owner through m_onChanged and rebuilds.
 * Failures appear on the open sheet if one is saving, otherwise on the page.
 */
#include "screens/aftersales/service_ticket_details.h"
#include "screens/common/after_write.h"
#include "screens/common/form_ui.h"

#include "state/app_state.h"
#include "core/i18n/service_messages.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/fixed_names.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_i18n.h"
#include "platform/image_picker.h"
#include "screens/aftersales/after_sales_ui.h"
#include "services/aftersales/after_sales_service.h"
#include "services/pdf/pdf_service.h"
#include "services/pdf/service_job_card_pdf_service.h"
#include "widgets/page_alignment.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"

#include <QDebug>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

using namespace after_sales_ui;

namespace {

// Width in pixels, inside the page margins, from which the summary and the work panel stand next
// to each other.
constexpr int sideBySideWidth = 980;
// Quantities are doubles, so a difference at or below this counts as nothing left. Without it a
// rounding remnant could offer a part that is already used up.
constexpr double partTolerance = 0.0001;

// Turns a stored list into rows. A missing key or a value that isn't a list gives an empty result,
// so the sections can show their "nothing here" text without testing for the key first.
QList<QVariantMap> maps(const QVariant &value)
{
    QList<QVariantMap> rows;
    for (const QVariant &item : value.toList())
        rows.append(item.toMap());
    return rows;
}

// Makes a note field about count text lines high: with a line spacing of 16 pixels, 4 lines give 4
// * 16 + 14 = 78. This is a maximum height, so longer text scrolls inside the field.
QPlainTextEdit *lines(int count, const QString &initial = {})
{
    auto *edit = new QPlainTextEdit(initial);
    // Tab moves to the next field of the form and isn't typed into the note.
    edit->setTabChangesFocus(true);
    edit->setMaximumHeight(edit->fontMetrics().lineSpacing() * count + 14);
    return edit;
}

// Shortest decimal text that always carries a point (2 gives 2.0).
QString decimalText(double value)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 becomes 0.3 and not
    // 0.30000000000000004. The text always uses a point, whatever the system locale.
    QString text = QString::number(value, 'g', 15);
    // Exponent text such as 1e+20 is left as it is, because adding .0 behind the exponent would
    // make it unreadable as a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

// Reads the ticket before it returns, so the ticket call runs inside the constructor. The
// technician and warehouse rows are handed in by the creator and are what the assign, labour and
// part forms offer. m_onChanged isn't called for this first read, just after a stored action.
ServiceTicketDetails::ServiceTicketDetails(AppState &state, AfterSalesService &service, qint64 ticketId,
                                           Rows technicians, Rows warehouses, std::function<void()> onChanged,
                                           QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_service(service)
    , m_ticketId(ticketId)
    , m_technicians(std::move(technicians))
    , m_warehouses(std::move(warehouses))
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("serviceTicketDetails"));
    // The layout has to exist before load(), because rebuild() fills it whether the read succeeds
    // or fails.
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(12, 12, 12, 12);
    load();
}

// Returns a copy of the ticket row, empty when nothing was loaded. Handlers take this copy at
// their start, so a reload in the middle of an action doesn't change the values they work with.
QVariantMap ServiceTicketDetails::ticket() const
{
    return m_data.value(QStringLiteral("ticket")).toMap();
}

ServiceTicketDetails::Rows ServiceTicketDetails::list(const char *key) const
{
    return maps(m_data.value(QString::fromLatin1(key)));
}

// Works out what may still be done with a reserved part; a quantity left unset means no button.
// With 5 reserved, 3 consumed and 1 returned, 2 can still be consumed, 2 can be given back, and
// the reservation can be released.
ServiceTicketDetails::PartButtons ServiceTicketDetails::partButtons(double reserved, double consumed, double returned)
{
    PartButtons buttons;
    if (reserved - consumed > partTolerance)
        buttons.consume = reserved - consumed;
    if (consumed - returned > partTolerance)
        buttons.giveBack = consumed - returned;
    // Release compares without the tolerance, so a remnant of 0.00005 still offers release
    // although consume is no longer offered.
    buttons.release = reserved > consumed;
    return buttons;
}

// The status words the status form may offer. A draft gets none here, whatever the service would
// allow, and transition() then opens no form.
QStringList ServiceTicketDetails::offeredTargets(const QString &status)
{
    if (status == QLatin1String("draft"))
        return {};
    return AfterSalesService::allowedTargets(status);
}

// A status without a known label is shown as its stored word, so the subtitle and the status form
// never show a blank for it.
QString ServiceTicketDetails::statusText(const QString &status)
{
    return knownStatusLabel(status).value_or(status);
}

// The rate follows the currency set in the application state at the moment of the call. The result
// can be unusable when no rate is set, which is why invoice() tests it before writing.
double ServiceTicketDetails::invoiceRate() const
{
    return format::baseRateForCurrency(m_state.currency, m_state.tomanPerUsd, m_state.usdRate);
}

// ---- loading and layout ----

void ServiceTicketDetails::load()
{
    try {
        // Read into a local first, so a throwing service call leaves the previous m_data whole.
        QVariantMap details = m_service.ticketDetails(m_ticketId);
        m_data = std::move(details);
        m_loadError.clear();
    } catch (const std::exception &error) {
        if (m_loading) {
            // Kept in the untranslated form; rebuild() turns it into the user's language each time
            // it draws the error box.
            m_loadError = ZeltoServiceMessages::withoutKindPrefix(core::errorText(error));
            qWarning().noquote() << "ZELTO service ticket not read:" << m_loadError;
        } else {
            // A refresh that fails leaves the card as it was shown.
            qWarning().noquote() << "ZELTO service ticket not read again:" << core::errorText(error);
            return;
        }
    }
    m_loading = false;
    rebuild();
}

// Throws the page away and builds it again from m_data, m_loadError and the current language.
// Widgets made earlier must not be used after this call, so code that keeps one across an action
// holds it in a QPointer.
void ServiceTicketDetails::rebuild()
{
    // The list refers to the old controls; the builders below register the new ones as they create
    // them.
    m_busyControls.clear();
    clearLayout(m_root);
    // Both pointers lead into the page just cleared. Null makes arrangePanels() return early if a
    // resize arrives while the error box is shown, when there are no panels to arrange.
    m_panels = nullptr;
    m_summary = nullptr;
    // Set on each rebuild, so a changed language turns the page the next time it is drawn.
    setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    if (m_loading) {
        form_ui::addBusyBar(m_root, this, "jobCardLoading");
        return;
    }
    if (!m_loadError.isEmpty()) {
        // The first read failed: say so, with a way to try again and a way out.
        auto *box = new QWidget(this);
        box->setObjectName(QStringLiteral("jobCardLoadError"));
        auto *column = new QVBoxLayout(box);
        column->setAlignment(Qt::AlignCenter);
        column->addWidget(icons::label(icons::glyph::warning, red, 48), 0, Qt::AlignHCenter);
        auto *text = new QLabel(ZeltoServiceMessages::forPerson(m_loadError, m_state.language()), box);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto *buttons = new QHBoxLayout;
        auto *retry = new QPushButton(tr_(QStringLiteral("دووبارە هەوڵبدەوە [retry]")), box);
        retry->setObjectName(QStringLiteral("jobCardRetry"));
        connect(retry, &QPushButton::clicked, this, [this] {
            // Marks the retry as a first read. Without this, a second failure would take the
            // refresh path in load(), return early and leave the old error text standing.
            m_loading = true;
            load();
        });
        auto *close = new QPushButton(tr_(QStringLiteral("داخستن")), box);
        close->setObjectName(QStringLiteral("jobCardClose"));
        connect(close, &QPushButton::clicked, this, &ServiceTicketDetails::closeRequested);
        buttons->addStretch();
        buttons->addWidget(retry);
        buttons->addWidget(close);
        buttons->addStretch();
        column->addLayout(buttons);
        m_root->addWidget(box, 1);
        return;
    }
    m_root->addWidget(titleBar());
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("jobCardBody"));
    // The body takes the width of the viewport. Together with the switched-off horizontal bar this
    // makes long text wrap or stack and not run off sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    // The direction set here is provisional; arrangePanels() picks the real one from the width.
    m_panels = new QBoxLayout(QBoxLayout::TopToBottom, body);
    m_panels->setContentsMargins(0, 0, 0, 0);
    m_panels->setSpacing(14);
    m_summary = summaryPanel();
    m_panels->addWidget(m_summary, 0, Qt::AlignTop);
    // The stretch of 1 gives the work panel the width left over beside the summary when the two
    // stand in a row.
    m_panels->addWidget(workPanel(), 1, Qt::AlignTop);
    scroll->setWidget(body);
    m_root->addWidget(scroll, 1);
    // A rebuild doesn't change the size of the page, so no resize event can be relied on to
    // arrange the new panels.
    arrangePanels();
}

void ServiceTicketDetails::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangePanels();
}

// Switches between one and two columns. It runs after each full rebuild and on each resize, and
// touches nothing but the direction and the width limits, so it is cheap to repeat.
void ServiceTicketDetails::arrangePanels()
{
    if (!m_panels || !m_summary)
        return;
    // The body's width is the page less its margins.
    const int available = width() - m_root->contentsMargins().left() - m_root->contentsMargins().right();
    // With the margins of 12 on both sides, a page 1004 pixels wide leaves 980 and goes side by
    // side, while 1003 leaves 979 and stays stacked.
    const bool sideBySide = available >= sideBySideWidth;
    m_panels->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (sideBySide)
        m_summary->setFixedWidth(360);
    else {
        // setFixedWidth() sets the minimum and the maximum, so both have to be lifted. Otherwise
        // the summary would stay 360 wide after the page narrows to one column.
        m_summary->setMinimumWidth(0);
        m_summary->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Published as a dynamic property, so the chosen arrangement can be read from outside through
    // property().
    setProperty("sideBySide", sideBySide);
}

QWidget *ServiceTicketDetails::titleBar()
{
    const QVariantMap t = ticket();
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("jobCardTitle"));
    auto *row = new QHBoxLayout(bar);
    auto *titles = new QVBoxLayout;
    titles->addWidget(heavy(isolated(textOf(t, "ticket_no")), bar, 1.3));
    auto *subtitle = small(textOf(t, "customer_name") + QStringLiteral(" • ") + statusText(textOf(t, "status")));
    subtitle->setObjectName(QStringLiteral("jobCardSubtitle"));
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    auto *refresh = new QToolButton(bar);
    refresh->setObjectName(QStringLiteral("jobCardRefresh"));
    icons::setButtonIcon(refresh, icons::glyph::refresh, gold, 22);
    refresh->setToolTip(tr_(QStringLiteral("نوێکردنەوە")));
    // A control made while an action runs starts disabled; later changes reach it through
    // m_busyControls.
    refresh->setEnabled(!m_busy);
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    m_busyControls << refresh;
    row->addWidget(refresh);
    auto *close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("jobCardClose"));
    icons::setButtonIcon(close, icons::glyph::close, grey, 22);
    close->setToolTip(tr_(QStringLiteral("داخستن")));
    // Close isn't added to m_busyControls and so stays enabled during an action. This is one
    // reason run() checks whether the page still exists after each outside call.
    connect(close, &QToolButton::clicked, this, &ServiceTicketDetails::closeRequested);
    row->addWidget(close);
    return bar;
}

// Puts a heading and the given widgets into one framed card, in list order. Adding them to the
// column makes the frame their parent, so callers may create them without a parent and hand over
// ownership here.
QWidget *ServiceTicketDetails::section(const QString &title, const QList<QWidget *> &children, const char *objectName)
{
    auto *frame = card(gold, objectName);
    auto *column = new QVBoxLayout(frame);
    column->addWidget(heavy(title, frame, 1.1));
    for (QWidget *child : children)
        column->addWidget(child);
    return frame;
}

// One row of label and value. An empty or blank value shows a dash, so a missing field is visible
// as missing.
QWidget *ServiceTicketDetails::line(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    // Short right-to-left words in light grey read poorly; the label keeps the text colour.
    auto *name = new QLabel(label, row);
    layout->addWidget(name);
    QString bare = value;
    // These are the left-to-right isolate and its closing mark. They are invisible, so a value
    // holding nothing but them would pass as text and leave the row blank if they weren't removed
    // before the test.
    bare.remove(QChar(0x2066)).remove(QChar(0x2069));
    auto *shown = heavy(bare.trimmed().isEmpty() ? QStringLiteral("—") : value, row);
    // At the row's end in the page's direction, whatever the script of the value.
    pageAlignment::follow(shown, Qt::AlignTrailing | Qt::AlignVCenter);
    shown->setWordWrap(true);
    layout->addWidget(shown, 1);
    return row;
}

// Makes one button of the action grid and ties it to a member function of this class. The grid it
// is placed in later becomes its parent.
QPushButton *ServiceTicketDetails::action(char16_t icon, const QString &label, const char *objectName,
                                          void (ServiceTicketDetails::*handler)())
{
    auto *button = new QPushButton(label);
    icons::setButtonIcon(button, icon, gold, 18);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setEnabled(!m_busy);
    connect(button, &QPushButton::clicked, this, [this, handler] {
        // Tested again at the click, so starting a handler during an action is refused even if the
        // button's enabled state and m_busy were to differ.
        if (!m_busy)
            (this->*handler)();
    });
    // setBusy() reaches just the controls registered here. A new button that writes must be added
    // too, or it stays enabled while another write runs.
    m_busyControls << button;
    return button;
}

// Builds the left column: ticket data, the action grid and the estimate figures. The figures are
// shown as stored in the ticket and aren't added up here.
QWidget *ServiceTicketDetails::summaryPanel()
{
    const QVariantMap t = ticket();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("jobCardSummary"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    // An empty warranty is shown through the stored word "unknown", so it gets a translated text
    // and not the dash that line() gives to blanks.
    const QString warranty = textOf(t, "warranty_status");
    auto *issue = heavy(textOf(t, "issue"));
    issue->setWordWrap(true);
    QWidget *asset = line(tr_(QStringLiteral("ئامێر")), AfterSalesService::deviceText(t));
    asset->setObjectName(QStringLiteral("jobCardAsset"));
    column->addWidget(section(
        tr_(QStringLiteral("زانیاری Job Card")),
        {line(tr_(QStringLiteral("کڕیار")), textOf(t, "customer_name")),
         line(tr_(QStringLiteral("مۆبایل [phone]")), isolated(textOf(t, "customer_phone"))),
         asset,
         line(tr_(QStringLiteral("سریاڵ / IMEI")), isolated(textOf(t, "serial_no"))),
         line(tr_(QStringLiteral("ضمان")), storedWord(warranty.isEmpty() ? QStringLiteral("unknown") : warranty)),
         line(QStringLiteral("SLA"), isolated(dateText(t.value(QStringLiteral("promised_at"))))),
         line(tr_(QStringLiteral("تەکنیکیان")), textOf(t, "technician_name")), issue},
        "jobCardDetails"));

    auto *actions = new QWidget;
    auto *grid = new QGridLayout(actions);
    grid->setContentsMargins(0, 0, 0, 0);
    const QList<QPushButton *> buttons = {
        action(0xea3d, tr_(QStringLiteral("دیاریکردن")), "actionAssign", &ServiceTicketDetails::assign),
        action(0xe1d2, tr_(QStringLiteral("پشکنین [diagnose]")), "actionDiagnose", &ServiceTicketDetails::diagnose),
        action(0xe146, tr_(QStringLiteral("پارچە [part 3]")), "actionPart", &ServiceTicketDetails::reservePart),
        action(0xe425, tr_(QStringLiteral("کار")), "actionLabor", &ServiceTicketDetails::addLabor),
        action(0xf1b6, tr_(QStringLiteral("نرخ [estimate]")), "actionEstimate", &ServiceTicketDetails::estimate),
        action(0xf184, tr_(QStringLiteral("دۆخ")), "actionStatus", &ServiceTicketDetails::transition),
        action(0xe3c9, tr_(QStringLiteral("واژۆ")), "actionSignoff", &ServiceTicketDetails::signoff),
        action(0xe439, tr_(QStringLiteral("وێنە")), "actionPhoto", &ServiceTicketDetails::photo),
        action(0xe415, tr_(QStringLiteral("PDF ـی کارتی کار")), "actionJobCardPdf", &ServiceTicketDetails::jobCardPdf),
        // The caption has its own Turkish word: the Kurdish one also names counts ("3 fatura").
        action(0xe8b0, tr_(QStringLiteral("وەسڵ [invoice]")), "actionInvoice", &ServiceTicketDetails::invoice),
    };
    // Fills two columns row by row: index 5, the status button, lands in row 2, column 1, counted
    // from zero. Reordering the list moves the buttons.
    for (int i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons.at(i), i / 2, i % 2);
    column->addWidget(section(tr_(QStringLiteral("کردارەکان [actions]")), {actions}, "jobCardActions"));

    // A ticket without an estimate yet reads as "none", by the same route as the warranty above.
    const QString estimateStatus = textOf(t, "estimate_status");
    column->addWidget(section(
        tr_(QStringLiteral("پەسەند و نرخ")),
        {line(tr_(QStringLiteral("دۆخ")), storedWord(estimateStatus.isEmpty() ? QStringLiteral("none") : estimateStatus)),
         line(tr_(QStringLiteral("پارچە")), isolated(format::money(numberOf(t, "parts_estimate")))),
         line(tr_(QStringLiteral("کار")), isolated(format::money(numberOf(t, "labor_estimate")))),
         line(tr_(QStringLiteral("کۆ")), isolated(format::money(numberOf(t, "total_estimate"))))},
        "jobCardEstimate"));
    column->addStretch();
    return panel;
}

QWidget *ServiceTicketDetails::workPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("jobCardWork"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(partsSection());
    column->addWidget(laborSection());
    column->addWidget(checklistSection());
    column->addWidget(historySection());
    column->addStretch();
    return panel;
}

QWidget *ServiceTicketDetails::partsSection()
{
    QList<QWidget *> children;
    const Rows parts = list("parts");
    const QVariantMap t = ticket();
    // An invoice counts as standing when its id is set and it isn't marked voided. invoice() uses
    // the same test to refuse a second one; the two must stay in step, or a part could be returned
    // while its bill stands.
    const bool invoiced = idOf(t, "invoice_id") != 0 && qint64(numberOf(t, "invoice_voided")) != 1;
    if (parts.isEmpty())
        children << small(tr_(QStringLiteral("هیچ پارچەیەک نییە")));
    for (const QVariantMap &part : parts) {
        const double reserved = numberOf(part, "reserved_qty");
        const double consumed = numberOf(part, "consumed_qty");
        const double returned = numberOf(part, "returned_qty");
        auto *inner = card(blue, "jobPart");
        auto *column = new QVBoxLayout(inner);
        auto *first = new QHBoxLayout;
        first->addWidget(heavy(textOf(part, "product_name"), inner), 1);
        first->addWidget(small(isolated(textOf(part, "warehouse_code"))));
        column->addLayout(first);
        column->addWidget(small(isolated(tr_(QStringLiteral("حیجز [reserved, short]")) + QLatin1Char(' ') + format::money(reserved)
                                         + QStringLiteral(" • ") + tr_(QStringLiteral("بەکارهاتوو [consumed, short]")) + QLatin1Char(' ')
                                         + format::money(consumed)
                                         + QStringLiteral(" • ") + tr_(QStringLiteral("گەڕاوە [returned, short]")) + QLatin1Char(' ')
                                         + format::money(returned)
                                         + QStringLiteral(" • ")
                                         + format::money(numberOf(part, "unit_price")))));
        // For a part with 2 reserved, 2 consumed and 0 returned, this offers a return of 2. If the
        // ticket is invoiced the next step takes that away and the card shows no buttons.
        PartButtons offered = partButtons(reserved, consumed, returned);
        // A billed part stays out of stock for as long as its invoice stands.
        if (invoiced)
            offered.giveBack.reset();
        auto *buttons = new QHBoxLayout;
        // The references it captures are used right away within this turn of the loop. The click
        // handler runs much later, so it holds its own copy of onPress.
        const auto addButton = [&](char16_t icon, const QString &label, const char *name, std::function<void()> onPress) {
            auto *button = new QPushButton(label, inner);
            icons::setButtonIcon(button, icon, gold, 16);
            button->setObjectName(QString::fromLatin1(name));
            button->setFlat(true);
            button->setEnabled(!m_busy);
            connect(button, &QPushButton::clicked, this, [this, onPress] {
                if (!m_busy)
                    onPress();
            });
            m_busyControls << button;
            buttons->addWidget(button);
        };
        if (offered.consume) {
            // Copied out of the optional because offered ends with this turn of the loop, while
            // the button still needs the number when pressed.
            const double maximum = *offered.consume;
            addButton(0xe8cc, tr_(QStringLiteral("بەکارهێنان")), "partConsume",
                      [this, part, maximum] { quantityAction(part, true, maximum); });
        }
        if (offered.giveBack) {
            const double maximum = *offered.giveBack;
            addButton(0xe166, tr_(QStringLiteral("گەڕاندنەوە [return]")), "partReturn",
                      [this, part, maximum] { quantityAction(part, false, maximum); });
        }
        if (offered.release) {
            const qint64 id = idOf(part, "id");
            // Release needs no quantity and so runs at once without a sheet, unlike the two
            // buttons above.
            addButton(0xe898, tr_(QStringLiteral("ئازادکردن")), "partRelease", [this, id] {
                runPlain([this, id] { m_service.releasePartReservation(id); },
                         tr_(QStringLiteral("Reservation ئازاد کرا")));
            });
        }
        buttons->addStretch();
        column->addLayout(buttons);
        children << inner;
    }
    return section(tr_(QStringLiteral("پارچەی یەدەگ و کۆگا")),
                   children, "jobCardParts");
}

// Labour lines are either finished, shown with a mark, or open, shown with a button that completes
// them. A finished line has no control here that opens it again.
QWidget *ServiceTicketDetails::laborSection()
{
    QList<QWidget *> children;
    const Rows labor = list("labor");
    if (labor.isEmpty())
        children << small(tr_(QStringLiteral("هیچ کارێک نییە")));
    for (const QVariantMap &lineRow : labor) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("laborRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->addWidget(icons::label(0xe425, blue, 20, row));
        auto *titles = new QVBoxLayout;
        titles->addWidget(heavy(textOf(lineRow, "description"), row));
        titles->addWidget(small(isolated(format::money(numberOf(lineRow, "hours")) + QStringLiteral(" h • ")
                                         + format::money(numberOf(lineRow, "total")))
                                + QStringLiteral(" • ") + textOf(lineRow, "technician_name")));
        layout->addLayout(titles, 1);
        if (textOf(lineRow, "status") == QLatin1String("completed")) {
            auto *done = icons::label(icons::glyph::checkCircle, green, 22, row);
            done->setObjectName(QStringLiteral("laborDone"));
            layout->addWidget(done);
        } else {
            auto *complete = new QToolButton(row);
            complete->setObjectName(QStringLiteral("laborComplete"));
            icons::setButtonIcon(complete, 0xe876, green, 20);
            complete->setToolTip(tr_(QStringLiteral("تەواو [done]")));
            complete->setEnabled(!m_busy);
            const qint64 id = idOf(lineRow, "id");
            connect(complete, &QToolButton::clicked, this, [this, id] {
                runPlain([this, id] { m_service.completeLabor(id); },
                         tr_(QStringLiteral("کار تەواو کرا")));
            });
            m_busyControls << complete;
            layout->addWidget(complete);
        }
        children << row;
    }
    return section(tr_(QStringLiteral("کار و کاتژمێر")), children, "jobCardLabor");
}

// A tick is written at once, without a save button, under the owner name from the application
// state.
QWidget *ServiceTicketDetails::checklistSection()
{
    QList<QWidget *> children;
    for (const QVariantMap &item : list("checklist")) {
        auto *row = new QWidget;
        auto *layout = new QVBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        // The items the service writes are stored words; one the user added reads as before.
        const QString title = textOf(item, "title");
        auto *box = new QCheckBox(ZeltoStoredWords::groupForms(QStringLiteral("service_word"), title)
                                      ? storedWord(title)
                                      : ZeltoI18n::translateFor(m_state.language(), title),
                                  row);
        box->setObjectName(QStringLiteral("checklistItem"));
        box->setChecked(qint64(numberOf(item, "is_completed")) == 1);
        box->setEnabled(!m_busy);
        const qint64 id = idOf(item, "id");
        // clicked fires for the user's own click and not for setChecked(). With toggled, putting a
        // refused tick back would call the service a second time with the opposite value. The
        // QPointer is needed because a successful action rebuilds the page and takes this box with
        // it.
        connect(box, &QCheckBox::clicked, this, [this, id, shown = QPointer<QCheckBox>(box)](bool on) {
            const bool done = runPlain([this, id, on] { m_service.setChecklistCompleted(id, on, m_state.ownerName); },
                                       tr_(QStringLiteral("Checklist نوێکرایەوە")));
            // A refused tick leaves the item as the last load read it.
            if (!done && shown)
                shown->setChecked(!on);
        });
        m_busyControls << box;
        layout->addWidget(box);
        const QString by = textOf(item, "completed_by");
        if (!by.isEmpty())
            layout->addWidget(small(by));
        children << row;
    }
    return section(tr_(QStringLiteral("لیستی پشکنینی کوالێتی")), children,
                   "jobCardChecklist");
}

QWidget *ServiceTicketDetails::historySection()
{
    QList<QWidget *> children;
    const Rows events = list("events");
    // Shows the first 50 events in the order the service returned them; with 120 events, the other
    // 70 aren't drawn. m_data still holds the full list, and jobCardPdf() passes that on.
    for (qsizetype i = 0; i < std::min<qsizetype>(50, events.size()); ++i) {
        const QVariantMap &event = events.at(i);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("historyRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->addWidget(icons::label(0xe889, grey, 18, row), 0, Qt::AlignTop);
        auto *titles = new QVBoxLayout;
        titles->addWidget(heavy(eventLabel(textOf(event, "action")), row));
        // The program writes "Technician" (a part used at the bench) and "Service cashier" (the
        // service invoice) as actors; a typed name reads as typed.
        titles->addWidget(small(storedWord(textOf(event, "actor"))
                                + QStringLiteral(" • ")
                                + isolated(dateText(event.value(QStringLiteral("created_at")))) + QLatin1Char('\n')
                                + textOf(event, "note")));
        layout->addLayout(titles, 1);
        children << row;
    }
    return section(tr_(QStringLiteral("مێژووی Audit")), children, "jobCardHistory");
}

// Translates an event code from the stored word group. A code outside the group is shown as
// stored, isolated so that it keeps its reading direction inside right-to-left text.
QString ServiceTicketDetails::eventLabel(const QString &action) const
{
    // Built once at the first call. The language is passed with each lookup, so a later change of
    // language still takes effect.
    static const ZeltoStoredWords::Group events(QStringLiteral("service_event"));
    if (!ZeltoStoredWords::groupForms(events.name(), action))
        return isolated(action);
    return events.text(action, m_state.language());
}

// Translates words the program itself stores and returns any other text unchanged. This lets
// fields that mix fixed words and typed names, such as the actor of an event, pass through one
// function.
QString ServiceTicketDetails::storedWord(const QString &word) const
{
    // English shows the word as stored.
    static const ZeltoStoredWords::Group words(QStringLiteral("service_word"));
    if (!ZeltoStoredWords::groupForms(words.name(), word))
        return word;
    return words.text(word, m_state.language());
}

// Turns a stored ISO time into the local one: 09:30Z reads as 12:30 on a machine at UTC+3. Null,
// empty and unreadable values become a dash.
QString ServiceTicketDetails::dateText(const QVariant &value)
{
    const QDateTime moment = QDateTime::fromString(value.isNull() ? QString() : value.toString(), Qt::ISODateWithMs);
    return moment.isValid() ? format::dateTimeText(moment.toLocalTime()) : QStringLiteral("—");
}

// ---- the action machinery ----

void ServiceTicketDetails::setBusy(bool busy)
{
    m_busy = busy;
    for (const QPointer<QWidget> &control : m_busyControls) {
        if (control)
            control->setEnabled(!busy);
    }
}

void ServiceTicketDetails::showFailure(const std::exception &error)
{
    // While a sheet is saving, the message belongs on the sheet. On the page behind the modal
    // dialog it could be covered.
    QWidget *anchor = m_savingSheet ? static_cast<QWidget *>(m_savingSheet.data()) : this;
    MessageBar::showRaw(anchor, ZeltoServiceMessages::forPerson(error, m_state.language()), true);
}

// For actions that have no warning to report: the empty string tells run() that the write went
// through without one.
bool ServiceTicketDetails::runPlain(const std::function<void()> &action, const QString &success, bool reloadApp)
{
    return run(
        [action] {
            action();
            return QString();
        },
        success, reloadApp);
}

// The common path of the actions. The result says whether the action itself went through, not
// whether the refresh after it did, because a sheet uses it to decide between closing and staying
// open for another try.
bool ServiceTicketDetails::run(const std::function<QString()> &action, const QString &success, bool reloadApp)
{
    // A second call during a running action does nothing and returns false, so a checkbox, for
    // example, goes back to its old state.
    if (m_busy)
        return false;
    setBusy(true);
    // The action and the callbacks below may process events or inform the owner, and either can
    // destroy the page. After each such call self is tested before a member is used.
    QPointer<ServiceTicketDetails> self(this);
    QString warning;
    try {
        warning = action();
    } catch (const std::exception &error) {
        if (!self)
            return false;
        showFailure(error);
        // After a failure the page isn't rebuilt; the same controls are enabled again and a sheet
        // keeps what was typed.
        setBusy(false);
        return false;
    }
    if (!self)
        return true;
    // The write is stored from here on. A failing step after it is told beside the success:
    // "not completed" would invite the user to repeat a write that already happened.
    if (!warning.isEmpty())
        warning = ZeltoServiceMessages::forPerson(warning, m_state.language());
    try {
        if (reloadApp)
            m_state.reload();
        // If this read or the reload before it throws, m_data keeps the old ticket and m_onChanged
        // isn't called. The rebuild below then draws the old data, and the message says that the
        // write was saved.
        QVariantMap details = m_service.ticketDetails(m_ticketId);
        m_data = std::move(details);
        if (m_onChanged)
            m_onChanged();
    } catch (const std::exception &error) {
        // A warning from the action itself takes precedence over the refresh error, because it
        // concerns what was written.
        if (warning.isEmpty())
            warning = after_write::savedBut(ZeltoServiceMessages::forPerson(error, m_state.language()));
    }
    if (!self)
        return true;
    // Must come before rebuild(), whose builders read m_busy: still set, it would leave all the
    // new buttons disabled with nothing to enable them. setBusy() isn't needed, as the old
    // controls are about to go.
    m_busy = false;
    rebuild();
    // A clean success is green; one whose refresh failed after the write says so on a plain bar.
    if (warning.isEmpty())
        MessageBar::success(this, success);
    else
        MessageBar::showRaw(this, success + QLatin1Char('\n') + warning);
    return true;
}

// The short form, for sheets whose confirm button carries the usual save caption. The empty text
// passed on selects it.
bool ServiceTicketDetails::form(QDialog &dialog, QWidget *content, const QString &title,
                                const std::function<bool()> &save)
{
    return form(dialog, content, title, {}, save);
}

// Lays out and runs a modal sheet, and returns after the dialog has ended. Handlers can therefore
// capture their fields by reference in save. The callback returns true when the write is stored
// and false when the sheet should remain open for correction.
bool ServiceTicketDetails::form(QDialog &dialog, QWidget *content, const QString &title, const QString &confirm,
                                const std::function<bool()> &save)
{
    dialog.setWindowTitle(title);
    dialog.setMaximumWidth(520);
    dialog.setLayoutDirection(layoutDirection());
    const form_ui::FormSheet sheet = form_ui::layOutFormSheet(
        dialog, heavy(title, &dialog, 1.1), content, new QPushButton(tr_(QStringLiteral("پاشگەزبوونەوە"))),
        new QPushButton(confirm.isEmpty() ? tr_(QStringLiteral("پاشەکەوت")) : confirm), true, false);
    // Gives small forms their natural size and caps large ones: content of 400 by 750 asks for 400
    // by 600 and scrolls for the rest.
    sheet.scroll->setMinimumSize(content->sizeHint().boundedTo(QSize(520, 600)));
    return form_ui::execUntilSaved(dialog, sheet.confirm, [this, &dialog, &save] {
        // Remembered and put back, so a sheet opened from within another one's save doesn't leave
        // showFailure() without the outer sheet.
        const QPointer<QDialog> previous = m_savingSheet;
        m_savingSheet = &dialog;
        const bool saved = save();
        m_savingSheet = previous;
        return saved;
    });
}

// ---- workflow dialogs ----

void ServiceTicketDetails::transition()
{
    const QStringList targets = offeredTargets(textOf(ticket(), "status"));
    if (targets.isEmpty())
        return;
    // The dialog is a child of the page but isn't part of m_root. The rebuild that follows a
    // stored write, while the sheet is still open, therefore doesn't remove it.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("jobCardStatusForm"));
    auto *content = new QWidget;
    auto *fields = new QFormLayout(content);
    auto *target = new QComboBox;
    target->setObjectName(QStringLiteral("statusTarget"));
    // The label is what the user sees and the stored word is the item's data. Saving reads the
    // data, so translated text doesn't reach the service.
    for (const QString &word : targets)
        target->addItem(statusText(word), word);
    auto *note = lines(2);
    note->setObjectName(QStringLiteral("statusNote"));
    fields->addRow(tr_(QStringLiteral("دۆخی نوێ")), target);
    fields->addRow(tr_(QStringLiteral("تێبینی")), note);
    form(dialog, content, tr_(QStringLiteral("گۆڕینی دۆخ")), [&] {
        const QString chosen = target->currentData().toString();
        const QString noteText = note->toPlainText();
        return runPlain([&] { m_service.transitionTicket(m_ticketId, chosen, m_state.ownerName, noteText); },
                 tr_(QStringLiteral("دۆخ نوێکرایەوە")));
    });
}

// Both fields start with the stored texts and both are sent on saving, so changing one keeps the
// other.
void ServiceTicketDetails::diagnose()
{
    const QVariantMap t = ticket();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("jobCardDiagnoseForm"));
    auto *content = new QWidget;
    auto *fields = new QFormLayout(content);
    auto *diagnosis = lines(4, textOf(t, "diagnosis"));
    diagnosis->setObjectName(QStringLiteral("diagnosisText"));
    auto *resolution = lines(3, textOf(t, "resolution"));
    resolution->setObjectName(QStringLiteral("resolutionText"));
    fields->addRow(tr_(QStringLiteral("پشکنین *")), diagnosis);
    fields->addRow(tr_(QStringLiteral("چارەسەر")), resolution);
    form(dialog, content, tr_(QStringLiteral("پشکنین و چارەسەر")), [&] {
        const QString diagnosisText = diagnosis->toPlainText();
        const QString resolutionText = resolution->toPlainText();
        return runPlain([&] { m_service.diagnose(m_ticketId, m_state.ownerName, diagnosisText, resolutionText); },
                 tr_(QStringLiteral("پشکنین پاشەکەوت کرا")));
    });
}

void ServiceTicketDetails::assign()
{
    // Inactive technicians are left out of the choice. The rows and their open job counts are the
    // ones handed to the constructor, not a fresh read.
    Rows active;
    for (const QVariantMap &technician : m_technicians) {
        if (qint64(numberOf(technician, "is_active")) == 1)
            active << technician;
    }
    if (active.isEmpty()) {
        // Nothing is written here. Throwing inside runPlain() sends the refusal down the same path
        // as a service error, so it is translated and shown in the same way.
        runPlain([] { throw StateError(QStringLiteral("Active technician was not found")); }, {});
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("jobCardAssignForm"));
    auto *content = new QWidget;
    auto *fields = new QFormLayout(content);
    auto *choice = new QComboBox;
    choice->setObjectName(QStringLiteral("assignTechnician"));
    for (const QVariantMap &technician : active)
        choice->addItem(textOf(technician, "name") + QStringLiteral(" • ")
                            + QString::number(qint64(numberOf(technician, "open_jobs"))),
                        idOf(technician, "id"));
    fields->addRow(tr_(QStringLiteral("تەکنیکیان")), choice);
    form(dialog, content, tr_(QStringLiteral("دیاریکردنی تەکنیکیان")), [&] {
        const qint64 chosen = choice->currentData().toLongLong();
        return runPlain([&] { m_service.assignTechnician(m_ticketId, chosen, m_state.ownerName); },
                 tr_(QStringLiteral("تەکنیکیان دیاری کرا")));
    });
}

// One button with two uses, chosen by the ticket's state. An estimate that has been sent and
// awaits approval opens the customer's decision; any other state opens the form that sends an
// estimate.
void ServiceTicketDetails::estimate()
{
    const QVariantMap t = ticket();
    QDialog dialog(this);
    auto *content = new QWidget;
    auto *fields = new QFormLayout(content);
    // Both conditions are needed: a ticket awaiting approval whose estimate isn't marked as sent
    // still gets the sending form.
    if (textOf(t, "status") == QLatin1String("awaiting_approval") && textOf(t, "estimate_status") == QLatin1String("sent")) {
        dialog.setObjectName(QStringLiteral("jobCardDecisionForm"));
        auto *choices = new QWidget;
        auto *row = new QHBoxLayout(choices);
        row->setContentsMargins(0, 0, 0, 0);
        auto *approve = new QRadioButton(tr_(QStringLiteral("پەسەند")));
        icons::setButtonIcon(approve, icons::glyph::check, green, 16);
        approve->setObjectName(QStringLiteral("decisionApprove"));
        auto *reject = new QRadioButton(tr_(QStringLiteral("ڕەتکردنەوە")));
        icons::setButtonIcon(reject, icons::glyph::close, red, 16);
        reject->setObjectName(QStringLiteral("decisionReject"));
        approve->setChecked(true);
        // Placing both radio buttons in the same parent makes them exclude each other, so reading
        // approve alone is enough to know the decision.
        row->addWidget(approve);
        row->addWidget(reject);
        row->addStretch();
        auto *name = new QLineEdit(textOf(t, "customer_name"));
        name->setObjectName(QStringLiteral("decisionName"));
        auto *note = lines(2);
        note->setObjectName(QStringLiteral("decisionNote"));
        fields->addRow(choices);
        fields->addRow(tr_(QStringLiteral("ناوی کڕیار")), name);
        fields->addRow(tr_(QStringLiteral("تێبینی")), note);
        form(dialog, content, tr_(QStringLiteral("بڕیاری کڕیار")), [&] {
            const bool approved = approve->isChecked();
            const QString nameText = name->text();
            const QString noteText = note->toPlainText();
            return runPlain([&] { m_service.decideEstimate(m_ticketId, m_state.ownerName, approved, nameText, noteText); },
                     approved ? tr_(QStringLiteral("نرخ پەسەند کرا"))
                              : tr_(QStringLiteral("نرخ ڕەتکرایەوە")));
        });
        return;
    }
    dialog.setObjectName(QStringLiteral("jobCardEstimateForm"));
    auto *discount = new QLineEdit(QStringLiteral("0"));
    discount->setObjectName(QStringLiteral("estimateDiscount"));
    form_ui::acceptNumbersOnly(discount);
    auto *tax = new QLineEdit(QStringLiteral("0"));
    tax->setObjectName(QStringLiteral("estimateTax"));
    form_ui::acceptNumbersOnly(tax);
    fields->addRow(tr_(QStringLiteral("داشکاندن")), discount);
    fields->addRow(ZeltoI18n::translate(QStringLiteral("باج %")), tax);
    form(dialog, content, tr_(QStringLiteral("ناردنی نرخ بۆ پەسەند")),
              tr_(QStringLiteral("ناردن [submit]")), [&] {
        // Both numbers go to the service as typed; the totals aren't computed here. After the
        // write, the estimate card shows the figures read back with the ticket.
        const double discountValue = typedNumber(discount->text());
        const double taxValue = typedNumber(tax->text());
        return runPlain([&] { m_service.submitEstimate(m_ticketId, m_state.ownerName, discountValue, taxValue); },
                 tr_(QStringLiteral("نرخ نێردرا بۆ پەسەند")));
    });
}

// ---- parts, labour ----

void ServiceTicketDetails::quantityAction(const QVariantMap &part, bool consume, double maximum)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("jobCardQuantityForm"));
    auto *content = new QWidget;
    auto *fields = new QFormLayout(content);
    auto *quantity = new QLineEdit(decimalText(maximum));
    quantity->setObjectName(QStringLiteral("partQuantity"));
    form_ui::acceptNumbersOnly(quantity);
    fields->addRow(tr_(QStringLiteral("بڕ [quantity]")), quantity);
    fields->addRow(small(tr_(QStringLiteral("زۆرترین:")) + QLatin1Char(' ')
                         + isolated(format::money(maximum))));
    form(dialog, content,
              consume ? tr_(QStringLiteral("بەکارهێنانی پارچە"))
                      : tr_(QStringLiteral("گەڕاندنەوەی پارچە")), [&] {
        const double amount = typedNumber(quantity->text());
        const qint64 id = idOf(part, "id");
        if (consume)
            return run([&] { return m_service.consumePart(id, amount); },
                       tr_(QStringLiteral("پارچە لە کۆگا کەمکرایەوە")), true);
        return run([&] { return m_service.returnConsumedPart(id, amount); },
                   tr_(QStringLiteral("پارچە بۆ کۆگا گەڕایەوە")), true);
    });
}

void ServiceTicketDetails::reservePart()
{
    // Pointers into the product list of the application state. They hold as long as that list
    // isn't replaced, so the save step reads its values from the form fields and not through them.
    QList<const Product *> products;
    for (const Product &product : m_state.products) {
        // A product without an id can't be named to the service and is left out.
        if (product.id)
            products << &product;
    }
    // With nothing to choose from, no sheet opens and no message is shown.
    if (products.isEmpty() || m_warehouses.isEmpty())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("jobCardPartForm"));
    auto *content = new QWidget;
    auto *fields = new QFormLayout(content);
    auto *product = new QComboBox;
    product->setObjectName(QStringLiteral("partProduct"));
    for (const Product *p : products)
        product->addItem(p->name, *p->id);
    auto *warehouse = new QComboBox;
    warehouse->setObjectName(QStringLiteral("partWarehouse"));
    for (const QVariantMap &w : m_warehouses)
        warehouse->addItem(isolated(textOf(w, "code")) + QStringLiteral(" • ") + ZeltoFixedNames::shown(textOf(w, "name")),
                           idOf(w, "id"));
    auto *quantity = new QLineEdit(QStringLiteral("1"));
    quantity->setObjectName(QStringLiteral("partQuantity"));
    form_ui::acceptNumbersOnly(quantity);
    // Matches the first product, which the box selects by itself. The handler below is connected
    // after the items are added, so it doesn't run for that first selection.
    auto *price = new QLineEdit(decimalText(products.first()->salePrice));
    form_ui::acceptNumbersOnly(price);
    price->setObjectName(QStringLiteral("partPrice"));
    // The box and the list were filled in the same order, so the box index is also the list index.
    // A box with no selection reports -1, which the range test catches. Choosing another product
    // replaces a price typed by hand.
    connect(product, &QComboBox::currentIndexChanged, price, [price, products](int index) {
        if (index >= 0 && index < products.size())
            price->setText(decimalText(products.at(index)->salePrice));
    });
    auto *amounts = new QWidget;
    auto *pair = new QFormLayout(amounts);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->addRow(tr_(QStringLiteral("بڕ [quantity]")), quantity);
    pair->addRow(tr_(QStringLiteral("نرخی فرۆشتن")), price);
    fields->addRow(tr_(QStringLiteral("پارچە [part]")), product);
    fields->addRow(tr_(QStringLiteral("کۆگا [warehouse]")), warehouse);
    fields->addRow(amounts);
    form(dialog, content, tr_(QStringLiteral("Reservation ـی پارچە")), [&] {
        const qint64 productId = product->currentData().toLongLong();
        const qint64 warehouseId = warehouse->currentData().toLongLong();
        const double amount = typedNumber(quantity->text());
        const double unitPrice = typedNumber(price->text());
        return runPlain([&] { m_service.reservePart(m_ticketId, productId, warehouseId, amount, unitPrice); },
                 tr_(QStringLiteral("پارچە Reservation کرا")));
    });
}

void ServiceTicketDetails::addLabor()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("jobCardLaborForm"));
    auto *content = new QWidget;
    auto *fields = new QFormLayout(content);
    auto *description = new QLineEdit;
    description->setObjectName(QStringLiteral("laborDescription"));
    auto *technician = new QComboBox;
    technician->setObjectName(QStringLiteral("laborTechnician"));
    // This entry carries no data, which is how "no technician" is told apart from a real id when
    // the choice is read.
    technician->addItem(tr_(QStringLiteral("دیاری نەکراوە")));
    for (const QVariantMap &t : m_technicians) {
        if (qint64(numberOf(t, "is_active")) == 1)
            technician->addItem(textOf(t, "name"), idOf(t, "id"));
    }
    // The ticket's own technician is the start; when that one is no longer offered, the choice
    // shows nothing and still holds it (the service then refuses the line).
    std::optional<qint64> chosen = AfterSalesService::_id(ticket().value(QStringLiteral("assigned_technician_id")));
    // findData() gives -1 for a technician who isn't in the box, which clears the display. chosen
    // keeps the id because the handler isn't connected yet; connected earlier, it would read the
    // empty selection and reset chosen to none.
    if (chosen)
        technician->setCurrentIndex(technician->findData(*chosen));
    // Writes to a local of this function by reference. This works because form() doesn't return
    // until the sheet has ended.
    connect(technician, &QComboBox::currentIndexChanged, technician, [technician, &chosen](int) {
        const QVariant value = technician->currentData();
        chosen = value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
    });
    auto *hours = new QLineEdit(QStringLiteral("1"));
    form_ui::acceptNumbersOnly(hours);
    hours->setObjectName(QStringLiteral("laborHours"));
    auto *rate = new QLineEdit(QStringLiteral("0"));
    form_ui::acceptNumbersOnly(rate);
    rate->setObjectName(QStringLiteral("laborRate"));
    auto *amounts = new QWidget;
    auto *pair = new QFormLayout(amounts);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->addRow(tr_(QStringLiteral("کاتژمێر")), hours);
    pair->addRow(tr_(QStringLiteral("نرخ [rate]")), rate);
    fields->addRow(tr_(QStringLiteral("وەسف")), description);
    fields->addRow(tr_(QStringLiteral("تەکنیکیان")), technician);
    fields->addRow(amounts);
    form(dialog, content, tr_(QStringLiteral("زیادکردنی کار")), [&] {
        const QString descriptionText = description->text();
        const double hoursValue = typedNumber(hours->text());
        const double rateValue = typedNumber(rate->text());
        return runPlain([&] { m_service.addLabor(m_ticketId, chosen, descriptionText, hoursValue, rateValue); },
                 tr_(QStringLiteral("کار زیاد کرا")));
    });
}

// ---- photo, sign-off, invoice, job card ----

void ServiceTicketDetails::photo()
{
    ImagePicker::Request request;
    request.source = ImagePicker::Source::gallery;
    request.quality = 78;
    request.maxWidth = 1800;
    request.maxHeight = 1800;
    std::unique_ptr<PickedImage> picked;
    QByteArray bytes;
    try {
        picked = ImagePicker::instance().pickImage(request);
        if (!picked)
            return; // cancelled
        bytes = ImagePicker::prepareImage(picked->readAll(std::chrono::seconds(30)), request);
    } catch (const std::exception &error) {
        // No action is running yet at this point, so the message is shown directly and there is no
        // busy state to undo.
        showFailure(error);
        return;
    }
    // The stored type follows the bytes; the service refuses anything but PNG, JPEG and PDF.
    QString mediaType = AfterSalesService::sniffMediaType(bytes);
    // Unknown content still goes to the service under a general type. The refusal then comes from
    // the service and reaches the user through runPlain().
    if (mediaType.isEmpty())
        mediaType = QStringLiteral("application/octet-stream");
    // The text is about a third larger than the image: 300,000 bytes become 400,000 base64
    // characters.
    const QString uri
        = QStringLiteral("data:") + mediaType + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
    const QString name = picked->name();
    runPlain([&] { m_service.addAttachment(m_ticketId, uri, name); },
             tr_(QStringLiteral("وێنە زیاد کرا")));
}

// The customer's name is a suggestion from the ticket and can be replaced, for instance when
// somebody else collects the device.
void ServiceTicketDetails::signoff()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("jobCardSignoffForm"));
    auto *content = new QWidget;
    auto *fields = new QFormLayout(content);
    auto *name = new QLineEdit(textOf(ticket(), "customer_name"));
    name->setObjectName(QStringLiteral("signoffName"));
    auto *note = lines(3);
    note->setObjectName(QStringLiteral("signoffNote"));
    fields->addRow(tr_(QStringLiteral("ناوی کڕیار")), name);
    fields->addRow(tr_(QStringLiteral("ڕەزامەندی و تێبینی")), note);
    fields->addRow(small(tr_(QStringLiteral("بە پاشەکەوتکردن، کڕیار ڕاستی ڕادەستکردن و دۆخی ئامێر پەسەند دەکات."))));
    form(dialog, content, tr_(QStringLiteral("واژۆی کڕیار")),
              tr_(QStringLiteral("واژۆکردن")), [&] {
        const QString nameText = name->text();
        const QString noteText = note->toPlainText();
        return runPlain([&] { m_service.signOff(m_ticketId, nameText, noteText); },
                 tr_(QStringLiteral("واژۆ پاشەکەوت کرا")));
    });
}

void ServiceTicketDetails::invoice()
{
    const QVariantMap t = ticket();
    // A voided invoice doesn't block a new one. The refusal is thrown inside runPlain() so that it
    // appears like other errors.
    if (idOf(t, "invoice_id") != 0 && qint64(numberOf(t, "invoice_voided")) != 1) {
        runPlain([] { throw StateError(QStringLiteral("Service ticket is already invoiced")); }, {});
        return;
    }
    // The invoice is in the business's main currency at the till's rate for it; a payment goes
    // into an active wallet of that currency.
    const QString currency = m_state.currency;
    const double rate = invoiceRate();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("jobCardInvoiceForm"));
    auto *content = new QWidget;
    auto *fields = new QFormLayout(content);
    auto *amount = new QLineEdit(QStringLiteral("0"));
    form_ui::acceptNumbersOnly(amount);
    amount->setObjectName(QStringLiteral("invoiceAmount"));
    auto *wallet = new QComboBox;
    wallet->setObjectName(QStringLiteral("invoiceWallet"));
    for (const WalletAccount &w : m_state.wallets) {
        // Both codes are normalized before the comparison, so different spellings of one currency
        // still match. A wallet without an id or marked inactive isn't offered.
        if (w.id && w.isActive && format::normalizeCurrency(w.currency) == format::normalizeCurrency(currency))
            wallet->addItem(ZeltoStoredWords::text(w.name), *w.id);
    }
    fields->addRow(tr_(QStringLiteral("پارەی وەرگیراو [amount received]")), amount);
    fields->addRow(tr_(QStringLiteral("قاسە / والێت")), wallet);
    const QString title = tr_(QStringLiteral("دروستکردنی وەسڵ"));
    form(dialog, content, title, title, [&] {
        const double paid = typedNumber(amount->text());
        // With no matching wallet the box is empty and its data invalid, so the service gets no
        // wallet and not the id 0.
        const std::optional<qint64> walletId
            = wallet->currentData().isValid() ? std::optional<qint64>(wallet->currentData().toLongLong()) : std::nullopt;
        return run(
            [&] {
                // Tested inside the action, so the message appears on the sheet and the sheet
                // stays open. The negated form also catches a rate that isn't a number, which a
                // test for rate <= 0 would let through.
                if (!(rate > 0))
                    throw StateError(QStringLiteral("The exchange rate of the invoice currency is not set"));
                // Filled when the invoice was made but something beside it needs telling. Returned
                // from the action, it is shown together with the success and not as a failure.
                QString warning;
                m_service.createServiceInvoice(m_ticketId, currency, rate, paid, walletId, &warning);
                return warning;
            },
            tr_(QStringLiteral("وەسڵی خزمەتگوزاری دروست کرا")),
            true);
    });
}

// Prints the ticket as last loaded; the fresh read in run() comes after the preview call. Going
// through runPlain() keeps the other actions disabled meanwhile and reports a failed build like a
// failed write.
void ServiceTicketDetails::jobCardPdf()
{
    const QVariantMap t = ticket();
    // Gives the preview a usable name when the ticket has no number.
    const QString number = textOf(t, "ticket_no").isEmpty() ? QStringLiteral("JOB") : textOf(t, "ticket_no");
    QPointer<ServiceTicketDetails> self(this);
    runPlain(
        [&] {
            const QByteArray bytes = ServiceJobCardPdfService::build(
                m_state.businessAddress, m_state.businessPhone, list("checklist"), list("events"), list("labor"),
                m_state.language(), list("parts"), m_state.shopName, list("signoff"), t);
            // The preview needs the page as its parent. If the page went away during the build
            // this returns quietly, and run() then notices the same and shows no message.
            if (!self)
                return;
            PdfService::previewBytes(this, bytes, number, tr_(QStringLiteral("Job Card")),
                                     QStringLiteral("ZELTO_Service_Job_Card"));
        },
        tr_(QStringLiteral("Job Card PDF ئامادە کرا")));
}
