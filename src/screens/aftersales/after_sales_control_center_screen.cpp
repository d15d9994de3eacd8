/*
 * Runs the after-sales page: tickets, a workshop board, technicians, service contracts with their
 * visits, and two lookup tools. reading() fetches the lists and hands back a step that moves them
 * into m_lists. The tabs do not copy that data into fixed labels; they register live_part
 * callbacks that read m_lists, or a held row, whenever they run. Changes take the other direction:
 * a form or button gathers plain values and calls a service method through run(), which reports
 * success or failure. A click on a ticket card arrives through eventFilter() and opens the job
 * card dialog.
 */
#include "screens/aftersales/after_sales_control_center_screen.h"
#include "core/format/bidi_text.h"
#include "widgets/page_alignment.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"

#include "state/app_state.h"
#include "core/i18n/service_messages.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_i18n.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/page_refresh.h"
#include "widgets/text.h"
#include "widgets/date_field.h"
#include "screens/aftersales/after_sales_ui.h"
#include "screens/aftersales/service_ticket_details.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include "core/clock.h"
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace after_sales_ui;

AfterSalesControlCenterScreen::AfterSalesControlCenterScreen(AppState &state, QWidget *parent)
    : CentreFrame(state, QStringLiteral("afterSales"), parent)
    , m_service(state.database)
    , m_erp(state.database)
{
    setObjectName(QStringLiteral("afterSalesCenter"));
    // Labels and tab builders are passed as functions, so a label can be translated again later
    // and a tab can be built when the frame asks for it. ticketsTab() serves two tabs: false lists
    // each ticket, true leaves out the finished ones.
    setUp({
              {0xf0e2, [] { return tr_(QStringLiteral("تیکەتەکان")); }, [this] { return ticketsTab(false); }},
              {0xe869, [] { return tr_(QStringLiteral("کارگە")); }, [this] { return ticketsTab(true); }},
              {0xe7fd, [] { return tr_(QStringLiteral("تیم")); }, [this] { return teamTab(); }},
              {0xe8f9, [] { return tr_(QStringLiteral("گرێبەست")); }, [this] { return contractsTab(); }},
              {0xe8e8, [] { return tr_(QStringLiteral("کۆنترۆڵ [control]")); }, [this] { return controlTab(); }},
          },
          gold);
}

// The group is built on the first call and shared by later ones. The function has to work without
// an instance, because the lambdas in ticketCard() call it with just the ticket captured.
QString AfterSalesControlCenterScreen::statusLabel(const QString &status)
{
    static const ZeltoStoredWords::Group statuses(kTicketStatuses, ZeltoStoredWords::word::draft);
    return statuses.text(status);
}

QString AfterSalesControlCenterScreen::typeLabel(const QString &type)
{
    static const ZeltoStoredWords::Group types(kTicketTypes, ZeltoStoredWords::word::repair);
    return types.text(type);
}

// Null, empty or unreadable input gives an invalid moment and so a dash. A time with an offset is
// turned into local time: 2024-05-01T10:00:00.000Z reads as 13:00 on a machine at UTC+3, while a
// time without an offset is taken as local already.
QString AfterSalesControlCenterScreen::dateText(const QVariant &value)
{
    const QDateTime moment = QDateTime::fromString(value.isNull() ? QString() : value.toString(), Qt::ISODateWithMs);
    return moment.isValid() ? format::dateTimeText(moment.toLocalTime()) : QStringLiteral("—");
}

// Works in two steps: the outer function does the reading, and the function it returns stores the
// result. If one of the six reads throws, nothing has been stored and m_lists still holds the
// previous load.
CentreFrame::Read AfterSalesControlCenterScreen::reading()
{
    return [this](DatabaseService &database) -> Landing {
        // The services are made on the database passed in, not taken from m_service and m_erp, so
        // the read stays on the connection its caller chose.
        AfterSalesService service(database);
        ErpService erp(database);
        // The values fill Lists by position, so their order must match its fields. The shared
        // pointer keeps the returned lambda copyable while the lists can still be moved out of it.
        auto read = std::make_shared<Lists>(Lists{service.dashboard(), service.tickets(), service.technicians(),
                                                  service.contracts(), service.contractVisits(), erp.warehouses()});
        // Moving empties the shared lists, so this step is good for one run per read.
        return [this, read] { m_lists = std::move(*read); };
    };
}

namespace {

// Wraps a Kurdish text in a function that translates it at each call. A label given this function
// follows the language; one given the translated string would keep the language of the moment it
// was made.
std::function<QString()> kurdish(const QString &text)
{
    return [text] { return tr_(text); };
}

// A bold label whose text is shown anew with the page.
QLabel *liveHeavy(std::function<QString()> text, QWidget *parent = nullptr, double scale = 1.0)
{
    QLabel *label = heavy(QString(), parent, scale);
    live_part::add(label, [label, text = std::move(text)] { label->setText(text()); });
    return label;
}

// A small label in the ink of its colour on the theme's window, shown anew with the page.
QLabel *liveSmall(std::function<QString()> text, std::function<QColor()> color = [] { return grey; })
{
    QLabel *label = small(QString());
    live_part::add(label, [label, text = std::move(text), color = std::move(color)] {
        label->setText(text());
        // The colour is a function as well, so a label can change colour with its row, and ink()
        // is worked out again on each run.
        live_part::setSheet(label, QStringLiteral("color: %1;").arg(ink(color()).name()));
    });
    return label;
}

// A tool button whose tooltip follows the language.
QToolButton *toolButton(QWidget *parent, const char *objectName, char16_t glyph, const QColor &color, int size,
                        const QString &tipKurdish = {})
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    icons::setButtonIcon(button, glyph, color, size);
    // A button without a tip registers no updater. The diagnostic button in controlTab() is made
    // that way.
    if (!tipKurdish.isEmpty())
        live_part::add(button, [button, tipKurdish] { button->setToolTip(tr_(tipKurdish)); });
    return button;
}

// A push button whose Kurdish label follows the language.
QPushButton *pushButton(const QString &labelKurdish, const char *objectName, char16_t glyph, const QColor &color,
                        QWidget *parent = nullptr)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    live_part::add(button, [button, labelKurdish] { button->setText(tr_(labelKurdish)); });
    icons::setButtonIcon(button, glyph, color, 18);
    return button;
}

} // namespace

// Builds the band above the tabs: title, refresh button and five figures from the dashboard map.
// The figures are read from m_lists when their callbacks run, so a new load reaches them without
// building the band again.
QWidget *AfterSalesControlCenterScreen::makeHero()
{
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("afterSalesHero"));
    auto *column = new QVBoxLayout(band);
    auto *row = new QHBoxLayout;
    row->addWidget(liveGlyph(0xe869, [] { return purple; }, 34, band));
    auto *titles = new QVBoxLayout;
    titles->addWidget(liveHeavy(kurdish(QStringLiteral("ناوەندی خزمەتگوزاری دوای فرۆشتن [after-sales service center]")), band, 1.3));
    titles->addWidget(liveSmall(kurdish(QStringLiteral("چاککردنەوە • RMA • دامەزراندن • SLA • کارتی کار • پارچەکان"))));
    row->addLayout(titles, 1);
    QToolButton *refresh = toolButton(band, "afterSalesRefresh", icons::glyph::refresh, gold, 22, QStringLiteral("نوێکردنەوە"));
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    trackBusy(refresh);
    row->addWidget(refresh);
    column->addLayout(row);

    auto *tiles = new QHBoxLayout;
    // Two lambdas in one: the outer call fixes the key, the inner one looks it up when the tile is
    // refreshed. Keeping the bare key pointer is fine because the keys are string literals. The
    // cast drops any fraction, so a count of 12.0 shows as 12.
    const auto whole = [this](const char *key) {
        return [this, key] {
            return QString::number(qint64(AfterSalesService::_number(m_lists.dashboard.value(QString::fromLatin1(key)))));
        };
    };
    const struct {
        const char *key;
        std::function<QString()> label;
        std::function<QString()> value;
        QColor accent;
    } metrics[] = {
        {"open", kurdish(QStringLiteral("کراوە")), whole("open"), blue},
        {"urgent", kurdish(QStringLiteral("فۆری")), whole("urgent"), red},
        {"sla_breached", [] { return QStringLiteral("SLA"); }, whole("sla_breached"), orange},
        {"ready", kurdish(QStringLiteral("ئامادە")), whole("ready"), green},
        {"service_revenue", kurdish(QStringLiteral("داهات")),
         [this] { return format::money(AfterSalesService::_number(m_lists.dashboard.value(QStringLiteral("service_revenue")))); },
         gold},
    };
    // The metrics array ends with this function, so the callbacks below take copies of its
    // functions and colours and never refer to the loop variable.
    for (const auto &metric : metrics) {
        // Named when made: its style sheet selects it by that name.
        auto *tile = card(metric.accent, QStringLiteral("metric_") + QLatin1String(metric.key));
        auto *inner = new QVBoxLayout(tile);
        QLabel *value = liveHeavy([value = metric.value] { return isolated(value()); }, tile, 1.5);
        value->setObjectName(QStringLiteral("value"));
        live_part::add(value, [value, accent = metric.accent] {
            live_part::setSheet(value, QStringLiteral("color: %1;").arg(ink(accent).name()));
        });
        inner->addWidget(value);
        inner->addWidget(liveSmall(metric.label));
        tiles->addWidget(tile);
    }
    column->addLayout(tiles);
    return band;
}

// Common frame of the list tabs: heading, optional button, then the items from top to bottom. The
// title is the Kurdish text, not a translation, because kurdish() translates it on each refresh. A
// null button is allowed and leaves the heading alone in its line.
QWidget *AfterSalesControlCenterScreen::listShell(QWidget *button, const QList<QWidget *> &items, const QString &title)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *heading = new QHBoxLayout;
    heading->addWidget(liveHeavy(kurdish(title), content, 1.1), 1);
    if (button)
        heading->addWidget(button);
    column->addLayout(heading);
    for (QWidget *item : items)
        column->addWidget(item);
    // Takes the spare height, so a short list stays at the top instead of spreading over the page.
    column->addStretch();
    scroll->setWidget(content);
    return scroll;
}

// Makes a new widget on each call. A widget can have just one parent, so the tabs cannot share
// one.
QWidget *AfterSalesControlCenterScreen::emptyList()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("afterSalesEmpty"));
    auto *box = new QVBoxLayout(empty);
    box->addWidget(liveGlyph(0xe156, [] { return grey; }, 40), 0, Qt::AlignHCenter);
    box->addWidget(liveSmall(kurdish(QStringLiteral("هیچ تۆمارێک نییە"))), 0, Qt::AlignHCenter);
    return empty;
}

// Builds one card whose texts, colours and chips are read through the held row each time the
// callbacks run. What is read directly here, such as the id, is fixed for the life of the card.
QWidget *AfterSalesControlCenterScreen::ticketCard(const HeldRow &ticket)
{
    // The first match wins, so a breach outranks the status: a ticket that is ready but has
    // sla_breached 1 is red, not green. Statuses not named here, such as closed, come out blue.
    // The border, glyph and badge share this choice.
    const auto accent = [ticket] {
        const QString status = textOf(*ticket, "status");
        return qint64(numberOf(*ticket, "sla_breached")) == 1 ? red
            : status == QLatin1String("ready")                  ? green
            : status == QLatin1String("awaiting_approval")      ? orange
                                                                : blue;
    };
    auto *frame = card(blue);
    // eventFilter() recognises a card by this property and opens the ticket with its value. The
    // property must therefore be set on the same widget that gets the filter.
    frame->setProperty("ticketId", AfterSalesService::_id(ticket->value(QStringLiteral("id"))).value_or(0));
    frame->setCursor(Qt::PointingHandCursor);
    frame->installEventFilter(this);
    // The selector uses the frame's own object name. Labels are QFrames too, and a plain QFrame
    // rule would draw the border round each label on the card.
    live_part::add(frame, [frame, accent] {
        live_part::setSheet(frame, QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 14px; }")
                                       .arg(frame->objectName(), tinted(accent(), 0.5).name(QColor::HexArgb)));
    });
    auto *column = new QVBoxLayout(frame);
    auto *row = new QHBoxLayout;
    const auto type = [ticket] { return textOf(*ticket, "ticket_type"); };
    auto *glyph = new QLabel(frame);
    // The type picks the shape and accent() the colour. A type outside the three tested here,
    // repair among them, falls to the last glyph.
    live_part::add(glyph, [glyph, type, accent] {
        const QString kind = type();
        showGlyph(glyph,
                  kind == QLatin1String("rma")                ? 0xe31b
                      : kind == QLatin1String("installation") ? 0xe1bd
                      : kind == QLatin1String("maintenance")  ? 0xe8b8
                                                              : 0xe869,
                  accent(), 26);
    });
    row->addWidget(glyph);
    auto *titles = new QVBoxLayout;
    titles->addWidget(liveHeavy([ticket] { return isolated(textOf(*ticket, "ticket_no")); }, frame));
    titles->addWidget(liveSmall([ticket, type] { return textOf(*ticket, "customer_name") + QStringLiteral(" • ") + typeLabel(type()); }));
    row->addLayout(titles, 1);
    QLabel *badge = liveHeavy([ticket] { return statusLabel(textOf(*ticket, "status")); }, frame, 0.9);
    badge->setObjectName(QStringLiteral("statusBadge"));
    live_part::add(badge, [badge, accent] {
        const QColor shown = accent();
        live_part::setSheet(badge, QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                                       .arg(ink(shown).name(), tinted(shown, 0.08).name(QColor::HexArgb)));
    });
    row->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(row);
    auto *issue = new QLabel(frame);
    issue->setWordWrap(true);
    // Caps the issue at two lines of text plus 4 pixels: with a line spacing of 17 the limit is
    // 38. Longer text is cut off on the card and does not stretch the list.
    issue->setMaximumHeight(issue->fontMetrics().lineSpacing() * 2 + 4);
    // The customer's words start where the page reads from, whatever script they were typed in.
    pageAlignment::follow(issue, Qt::AlignLeading | Qt::AlignVCenter);
    live_part::add(issue, [issue, ticket] { issue->setText(textOf(*ticket, "issue")); });
    column->addWidget(issue);
    auto *chipRow = new QHBoxLayout;
    chipRow->addWidget(liveSmall(
        [ticket] {
            // A ticket without a device shows a placeholder, so the chip does not collapse to
            // nothing. The technician chip does the same with its unassigned text.
            const QString device = AfterSalesService::deviceText(*ticket);
            return device.isEmpty() ? tr_(QStringLiteral("ئامێر [asset]")) : device;
        },
        [] { return blue; }));
    chipRow->addWidget(liveSmall(
        [ticket] {
            const QString technician = textOf(*ticket, "technician_name");
            return technician.isEmpty() ? tr_(QStringLiteral("دیاری نەکراوە [unassigned]")) : technician;
        },
        [] { return blue; }));
    // The breach and the invoice show while the ticket has them.
    QLabel *breached = liveSmall(kurdish(QStringLiteral("SLA تێپەڕیوە")), [] { return red; });
    QLabel *invoice = liveSmall([ticket] { return isolated(textOf(*ticket, "invoice_no")); }, [] { return green; });
    // One callback on the frame controls both chips. They are created for each card and then shown
    // or hidden, so a ticket that gains an invoice later needs no new card.
    live_part::add(frame, [ticket, breached, invoice] {
        breached->setVisible(qint64(numberOf(*ticket, "sla_breached")) == 1);
        invoice->setVisible(!textOf(*ticket, "invoice_no").isEmpty());
    });
    chipRow->addWidget(breached);
    chipRow->addWidget(invoice);
    chipRow->addStretch();
    column->addLayout(chipRow);
    return frame;
}

// Builds either the full ticket list or the workshop board. The mode also picks the button: the
// board gets a refresh, the full list gets the new-ticket form.
QWidget *AfterSalesControlCenterScreen::ticketsTab(bool openOnly)
{
    QPushButton *button = nullptr;
    if (openOnly) {
        button = pushButton(QStringLiteral("نوێکردنەوە"), "afterSalesWorkshopRefresh", icons::glyph::refresh, gold);
        connect(button, &QPushButton::clicked, this, [this] { load(); });
    } else {
        button = pushButton(QStringLiteral("تیکەتی نوێ"), "afterSalesNewTicket", 0xe145, QColor(0x1B, 0x1B, 0x1B));
        connect(button, &QPushButton::clicked, this, [this] { createTicket(); });
    }
    trackBusy(button);
    QWidget *cards = live_part::rowColumn(
        [this, openOnly] {
            // Filters again whenever the rows are asked for, so a ticket closed since the last
            // load drops off the board. Of tickets that are ready, closed and cancelled, the board
            // keeps the ready one and the full list shows three.
            Rows shown;
            for (const Row &ticket : m_lists.tickets) {
                const QString status = textOf(ticket, "status");
                if (!openOnly || (status != QLatin1String("closed") && status != QLatin1String("cancelled")))
                    shown << ticket;
            }
            return shown;
        },
        [this](const HeldRow &ticket) { return ticketCard(ticket); }, emptyList(), 6);
    return listShell(button, {cards}, openOnly ? QStringLiteral("Job Board ـی کارگە") : QStringLiteral("هەموو تیکەتەکان"));
}

QWidget *AfterSalesControlCenterScreen::teamTab()
{
    QWidget *cards = live_part::rowColumn([this] { return m_lists.technicians; }, [this](const HeldRow &technician) {
        auto *frame = card(purple);
        auto *row = new QHBoxLayout(frame);
        row->addWidget(liveGlyph(0xe7fd, [] { return purple; }, 26, frame));
        auto *titles = new QVBoxLayout;
        titles->addWidget(liveHeavy([technician] { return textOf(*technician, "name"); }, frame));
        titles->addWidget(liveSmall([technician] {
            // The specialty is typed in any script: the line keeps its pieces in the page's order.
            return format::pageLine(textOf(*technician, "employee_code") + QStringLiteral(" • ")
                                    + textOf(*technician, "specialization") + QStringLiteral(" • ")
                                    + QString::number(qint64(numberOf(*technician, "open_jobs"))) + QLatin1Char(' ')
                                    + tr_(QStringLiteral("کاری کراوە")));
        }));
        row->addLayout(titles, 1);
        auto *active = new QCheckBox(frame);
        active->setObjectName(QStringLiteral("technicianActive"));
        // Calling setChecked() from code does not emit clicked, so a refresh that sets the box
        // cannot start a write through the handler below.
        live_part::add(active, [active, technician] { active->setChecked(qint64(numberOf(*technician, "is_active")) == 1); });
        const qint64 id = AfterSalesService::_id(technician->value(QStringLiteral("id"))).value_or(0);
        // The box is held by a QPointer because run() may lead to a refresh that destroys this
        // card; the pointer is then null and the reset is skipped. The held row is captured too,
        // so the reset uses the values current after the write.
        connect(active, &QCheckBox::clicked, this, [this, id, technician, box = QPointer<QCheckBox>(active)](bool on) {
            run([this, id, on] { m_service.setTechnicianActive(id, on); }, tr_(QStringLiteral("دۆخی تەکنیکیان نوێکرایەوە")));
            // The switch shows the last load: a refused change puts it back.
            if (box)
                box->setChecked(qint64(numberOf(*technician, "is_active")) == 1);
        });
        trackBusy(active);
        row->addWidget(active);
        return frame;
    }, emptyList(), 6);
    QPushButton *add = pushButton(QStringLiteral("زیادکردن"), "afterSalesAddTechnician", 0xe7fe, QColor(0x1B, 0x1B, 0x1B));
    connect(add, &QPushButton::clicked, this, [this] { createTechnician(); });
    trackBusy(add);
    return listShell(add, {cards}, QStringLiteral("تیمی تەکنیکی"));
}

QWidget *AfterSalesControlCenterScreen::contractsTab()
{
    // Contracts and visits are two separate row lists under one heading. Neither gets an empty
    // notice of its own, because one list can be empty while the other has rows.
    QWidget *contracts = live_part::rowColumn([this] { return m_lists.contracts; }, [this](const HeldRow &contract) {
        auto *frame = card(gold);
        auto *row = new QHBoxLayout(frame);
        row->addWidget(liveGlyph(0xe8f9, [] { return gold; }, 26, frame));
        auto *titles = new QVBoxLayout;
        titles->addWidget(liveHeavy([contract] { return isolated(textOf(*contract, "contract_no")); }, frame));
        titles->addWidget(liveSmall(
            [contract] { return textOf(*contract, "customer_name") + QStringLiteral(" • ") + textOf(*contract, "title"); }));
        titles->addWidget(liveSmall([contract] {
            // The pair is isolated so that it keeps its order in a right-to-left line: 1 used
            // visit of 4 reads 1/4, never 4/1.
            return isolated(QString::number(qint64(numberOf(*contract, "used_visits"))) + QLatin1Char('/')
                            + QString::number(qint64(numberOf(*contract, "included_visits"))))
                + QLatin1Char(' ') + tr_(QStringLiteral("سەردان [visits]"));
        }));
        row->addLayout(titles, 1);
        QToolButton *schedule = toolButton(frame, "contractScheduleVisit", 0xe878, gold, 20, QStringLiteral("سەردان پلاندانان"));
        // Passes a copy of the row. The copy lasts until scheduleVisit() returns, so a refresh
        // behind the open dialog cannot change the contract being scheduled.
        connect(schedule, &QToolButton::clicked, this, [this, contract] { scheduleVisit(Row(*contract)); });
        row->addWidget(schedule);
        return frame;
    });
    QLabel *visitsHeading = liveHeavy(kurdish(QStringLiteral("سەردانەکان")));
    live_part::add(visitsHeading, [this, visitsHeading] { visitsHeading->setVisible(!m_lists.visits.isEmpty()); });
    // Shows at most the first 30 visits in the order the service gives them; a shorter list comes
    // back whole. The heading above is tied to the full list, which is empty exactly when this
    // part is.
    QWidget *visits = live_part::rowColumn([this] { return m_lists.visits.mid(0, 30); }, [this](const HeldRow &visit) {
        const auto done = [visit] { return textOf(*visit, "status") == QLatin1String("completed"); };
        auto *frame = new QWidget;
        auto *row = new QHBoxLayout(frame);
        auto *glyph = new QLabel(frame);
        live_part::add(glyph, [glyph, done] { showGlyph(glyph, done() ? 0xe876 : 0xe8b5, done() ? green : blue, 22); });
        row->addWidget(glyph);
        auto *titles = new QVBoxLayout;
        titles->addWidget(liveHeavy([visit] { return isolated(textOf(*visit, "contract_no")); }, frame));
        titles->addWidget(liveSmall([visit] {
            return textOf(*visit, "customer_name") + QStringLiteral(" • ")
                + isolated(dateText(visit->value(QStringLiteral("scheduled_at"))));
        }));
        row->addLayout(titles, 1);
        // A scheduled visit is completed from here.
        auto *completion = new QWidget(frame);
        auto *completionRow = new QHBoxLayout(completion);
        completionRow->setContentsMargins(0, 0, 0, 0);
        // Remembers what was last drawn across runs of the callback. It starts empty, and an empty
        // optional equals neither true nor false, so the first run always gets past the comparison
        // below.
        auto drawn = std::make_shared<std::optional<bool>>();
        live_part::add(completion, [this, completion, completionRow, visit, drawn] {
            const bool scheduled = textOf(*visit, "status") == QLatin1String("scheduled");
            if (*drawn == scheduled)
                return;
            *drawn = scheduled;
            // Reached just when the state has changed. On scheduled the button is made; on any
            // other status the cleared row stays empty. With an unchanged state the existing
            // button is left in place.
            clearLayout(completionRow);
            if (!scheduled)
                return;
            QToolButton *complete = toolButton(completion, "visitComplete", 0xe876, green, 20, QStringLiteral("تەواو [complete]"));
            const qint64 id = AfterSalesService::_id(visit->value(QStringLiteral("id"))).value_or(0);
            connect(complete, &QToolButton::clicked, this, [this, id] {
                run([this, id] { m_service.completeContractVisit(id); }, tr_(QStringLiteral("سەردان تەواو کرا")));
            });
            completionRow->addWidget(complete);
        });
        row->addWidget(completion);
        return frame;
    });
    QPushButton *add = pushButton(QStringLiteral("گرێبەستی نوێ"), "afterSalesNewContract", icons::glyph::add, QColor(0x1B, 0x1B, 0x1B));
    connect(add, &QPushButton::clicked, this, [this] { createContract(); });
    trackBusy(add);
    // With neither contracts nor visits the list says it is empty.
    QWidget *empty = emptyList();
    // Both lists are tested: no contracts but 2 visits hides the notice, and so does the reverse.
    live_part::add(empty, [this, empty] { empty->setVisible(m_lists.contracts.isEmpty() && m_lists.visits.isEmpty()); });
    return listShell(add, {empty, contracts, visitsHeading, visits}, QStringLiteral("گرێبەستی خزمەتگوزاری و SLA"));
}

// Holds two read tools, the serial history and the JSON view. Neither goes through run(), since
// they change nothing and need no success message.
QWidget *AfterSalesControlCenterScreen::controlTab()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *serialCard = card(blue);
    auto *serialColumn = new QVBoxLayout(serialCard);
    serialColumn->addWidget(liveHeavy(kurdish(QStringLiteral("پشکنینی سریاڵ و مێژووی خزمەتگوزاری")), serialCard));
    auto *field = new QLineEdit(serialCard);
    field->setObjectName(QStringLiteral("afterSalesSerial"));
    QAction *qrSign = field->addAction(QIcon(), QLineEdit::LeadingPosition);
    // The icon is made again together with the placeholder because its colour is drawn into it and
    // cannot follow a style sheet.
    live_part::add(field, [field, qrSign] {
        field->setPlaceholderText(tr_(QStringLiteral("سریاڵ / IMEI [serial / imei]")));
        qrSign->setIcon(icons::readableIcon(0xef6b, grey, 20));
    });
    serialColumn->addWidget(field);
    QPushButton *search = pushButton(QStringLiteral("پشکنین [search]"), "afterSalesSerialSearch", 0xe8b6, gold, serialCard);
    // The text is read at the moment of the click and passed on untrimmed; serialLookup() leaves
    // its handling to the service.
    connect(search, &QPushButton::clicked, this, [this, field] { serialLookup(field->text()); });
    serialColumn->addWidget(search);
    column->addWidget(serialCard);

    auto *diagnosticCard = card(green);
    auto *row = new QHBoxLayout(diagnosticCard);
    row->addWidget(liveGlyph(0xe1c4, [] { return green; }, 26, diagnosticCard));
    auto *titles = new QVBoxLayout;
    titles->addWidget(liveHeavy(kurdish(QStringLiteral("JSON ـی پشکنینی تەکنیکی")), diagnosticCard));
    titles->addWidget(liveSmall(kurdish(QStringLiteral("دروستی Job Card، checklist، SLA و بەستەرەکان"))));
    row->addLayout(titles, 1);
    QToolButton *open = toolButton(diagnosticCard, "afterSalesDiagnostic", 0xead1, green, 22);
    connect(open, &QToolButton::clicked, this, [this] { showDiagnostic(); });
    row->addWidget(open);
    column->addWidget(diagnosticCard);
    column->addStretch();
    return content;
}

// Reads first and builds the dialog afterwards, so a failed read opens no window. The dialog lives
// on the stack and exec() blocks until it is closed, after which its child widgets go with it.
void AfterSalesControlCenterScreen::serialLookup(const QString &text)
{
    Rows rows;
    try {
        rows = m_service.serialHistory(text);
    } catch (const std::exception &) {
        return; // a read tool: the tab stays as it was
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("afterSalesSerialHistory"));
    dialog.setWindowTitle(tr_(QStringLiteral("مێژووی خزمەتگوزاری")));
    dialog.setMaximumWidth(520);
    auto *column = new QVBoxLayout(&dialog);
    if (rows.isEmpty())
        column->addWidget(small(tr_(QStringLiteral("هیچ تۆمارێک نییە"))));
    // A long history scrolls inside the dialog, one ticket under a thin line from the next.
    auto *list = new QWidget;
    auto *entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The line goes before each entry but the first, so three tickets get two lines and none
        // hangs at the end.
        if (i > 0) {
            auto *rule = new QFrame(list);
            rule->setObjectName(QStringLiteral("serialHistoryRule"));
            rule->setFrameShape(QFrame::HLine);
            entries->addWidget(rule);
        }
        const QVariantMap &row = rows.at(i);
        entries->addWidget(heavy(isolated(textOf(row, "ticket_no")), list));
        entries->addWidget(small(statusLabel(textOf(row, "status")) + QStringLiteral(" • ")
                                 + isolated(dateText(row.value(QStringLiteral("opened_at"))))));
    }
    entries->addStretch();
    if (!rows.isEmpty()) {
        auto *scroll = new QScrollArea(&dialog);
        scroll->setObjectName(QStringLiteral("serialHistoryRows"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
    } else {
        // The list has no parent unless the scroll area takes it over. With no rows that never
        // happens, so it has to be deleted here or it would leak.
        delete list;
    }
    auto *close = new QPushButton(tr_(QStringLiteral("داخستن")), &dialog);
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    column->addWidget(close);
    dialog.exec();
}

void AfterSalesControlCenterScreen::showDiagnostic()
{
    QString json;
    try {
        json = m_service.diagnosticSnapshot();
    } catch (const std::exception &) {
        return; // a read tool: the tab stays as it was
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("afterSalesDiagnosticDialog"));
    dialog.setWindowTitle(QStringLiteral("Phase 3 Diagnostic JSON"));
    dialog.resize(620, 480);
    auto *column = new QVBoxLayout(&dialog);
    auto *view = new QPlainTextEdit(json, &dialog);
    view->setReadOnly(true);
    // JSON reads left to right, even when the rest of the page is laid out from right to left.
    view->setLayoutDirection(Qt::LeftToRight);
    QFont mono(QStringLiteral("monospace"));
    // The hint makes Qt fall back to a fixed-width font when no family called monospace is
    // installed, which keeps the indentation aligned.
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(11);
    view->setFont(mono);
    column->addWidget(view);
    auto *close = new QPushButton(tr_(QStringLiteral("داخستن")), &dialog);
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    column->addWidget(close);
    dialog.exec();
}

// Shorthand for forms without a confirm text of their own: the empty text makes the full version
// use the word for save.
bool AfterSalesControlCenterScreen::form(QDialog &dialog, QWidget *content, const QString &title,
                                         const std::function<bool()> &save)
{
    return form(dialog, content, title, {}, save);
}

// Lays out the sheet and leaves the confirm button to saveFromSheet() together with the save
// callback. The sheet is told not to accept on confirm, because a click has to try the save first
// and the callback's result tells whether it worked.
bool AfterSalesControlCenterScreen::form(QDialog &dialog, QWidget *content, const QString &title,
                                         const QString &confirm, const std::function<bool()> &save)
{
    dialog.setWindowTitle(title);
    dialog.setMaximumWidth(520);
    const form_ui::FormSheet sheet =
        form_ui::layOutFormSheet(dialog, heavy(title, &dialog, 1.1), content,
                                 new QPushButton(tr_(QStringLiteral("پاشگەزبوونەوە"))),
                                 new QPushButton(confirm.isEmpty() ? tr_(QStringLiteral("پاشەکەوت")) : confirm),
                                 /*scrolls=*/true, /*acceptOnConfirm=*/false);
    return saveFromSheet(dialog, sheet.confirm, save);
}

void AfterSalesControlCenterScreen::createTicket()
{
    if (m_state.customers.isEmpty()) {
        // The refusal is thrown inside run() so that it takes the same route, wording and message
        // bar as a failure from the service. The success text can stay empty because the action
        // never succeeds.
        run([] { throw StateError(QStringLiteral("Customer was not found")); }, {});
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("afterSalesTicketForm"));
    auto *content = new QWidget;
    auto *fields = new QFormLayout(content);
    auto *customer = new QComboBox;
    customer->setObjectName(QStringLiteral("ticketCustomer"));
    for (const Customer &c : m_state.customers) {
        if (c.id)
            customer->addItem(c.name, *c.id);
    }
    auto *type = new QComboBox;
    type->setObjectName(QStringLiteral("ticketType"));
    // The label is translated but the item's data is the stored word, so the service gets repair
    // or rma whatever the language. The priority box below works the same way.
    for (const char *word : {"repair", "rma", "installation", "maintenance"})
        type->addItem(typeLabel(QString::fromLatin1(word)), QString::fromLatin1(word));
    auto *priority = new QComboBox;
    priority->setObjectName(QStringLiteral("ticketPriority"));
    const std::pair<const char *, const char *> priorities[] = {
        {"low", "نزم"}, {"normal", "ئاسایی"}, {"high", "بەرز"}, {"urgent", "فۆری"}};
    for (const auto &[word, kurdish] : priorities)
        priority->addItem(ZeltoI18n::translate(QString::fromUtf8(kurdish)), QString::fromLatin1(word));
    // Index 1 is normal in the list above; a change to the order there has to be matched here.
    priority->setCurrentIndex(1);
    auto *product = new QComboBox;
    product->setObjectName(QStringLiteral("ticketProduct"));
    // Added without data on purpose: optionalId() below reads missing data as no product. The
    // first technician entry does the same, so a ticket can be opened before anyone is assigned.
    product->addItem(tr_(QStringLiteral("دیاری نەکراوە")));
    for (const Product &p : m_state.products) {
        if (p.id)
            product->addItem(p.name, *p.id);
    }
    auto *serial = new QLineEdit;
    serial->setObjectName(QStringLiteral("ticketSerial"));
    auto *brand = new QLineEdit;
    brand->setObjectName(QStringLiteral("ticketBrand"));
    auto *model = new QLineEdit;
    model->setObjectName(QStringLiteral("ticketModel"));
    auto *technician = new QComboBox;
    technician->setObjectName(QStringLiteral("ticketTechnician"));
    technician->addItem(tr_(QStringLiteral("دواتر")));
    for (const QVariantMap &t : m_lists.technicians) {
        // A technician who has been switched off cannot be picked for new work. The list is the
        // one from the last load.
        if (qint64(numberOf(t, "is_active")) == 1)
            technician->addItem(textOf(t, "name"), AfterSalesService::_id(t.value(QStringLiteral("id"))).value_or(0));
    }
    auto *issue = new QPlainTextEdit;
    issue->setObjectName(QStringLiteral("ticketIssue"));
    issue->setMaximumHeight(issue->fontMetrics().lineSpacing() * 3 + 12);
    auto *condition = new QPlainTextEdit;
    condition->setMaximumHeight(condition->fontMetrics().lineSpacing() * 2 + 12);
    auto *accessories = new QLineEdit;
    fields->addRow(tr_(QStringLiteral("کڕیار")), customer);
    fields->addRow(tr_(QStringLiteral("جۆر")), type);
    fields->addRow(tr_(QStringLiteral("گرنگی")), priority);
    fields->addRow(tr_(QStringLiteral("کاڵا / ئامێر (ئارەزوومەندانە)")),
                   product);
    fields->addRow(tr_(QStringLiteral("سریاڵ / IMEI [serial / imei]")), serial);
    fields->addRow(tr_(QStringLiteral("براند")), brand);
    fields->addRow(tr_(QStringLiteral("مۆدێل")), model);
    fields->addRow(tr_(QStringLiteral("تەکنیکیان (ئارەزوومەندانە)")),
                   technician);
    fields->addRow(tr_(QStringLiteral("کێشەی کڕیار *")), issue);
    fields->addRow(tr_(QStringLiteral("دۆخی کاتی وەرگرتن")), condition);
    fields->addRow(tr_(QStringLiteral("کەرەستە هاوپێچەکان")), accessories);
    form(dialog, content, tr_(QStringLiteral("تیکەتی خزمەتگوزاری نوێ")),
          tr_(QStringLiteral("دروستکردن")), [&] {
        // Tells no choice from a choice: an item without data gives nullopt, a product with id 7
        // gives 7. Calling toLongLong() directly would turn no choice into 0, which looks like an
        // id.
        const auto optionalId = [](const QComboBox *box) -> std::optional<qint64> {
            const QVariant value = box->currentData();
            if (!value.isValid())
                return std::nullopt;
            return value.toLongLong();
        };
        // The fields are copied into plain values first, so the action given to run() works on
        // those and touches no widget.
        const qint64 customerId = customer->currentData().toLongLong();
        const QString typeWord = type->currentData().toString();
        const QString priorityWord = priority->currentData().toString();
        const std::optional<qint64> productId = optionalId(product);
        const std::optional<qint64> technicianId = optionalId(technician);
        const QString issueText = issue->toPlainText();
        const QString conditionText = condition->toPlainText();
        const QString accessoriesText = accessories->text();
        const QString brandText = brand->text();
        const QString modelText = model->text();
        const QString serialText = serial->text();
        // The result of run() is the result of the save callback, which is how the form learns
        // whether the ticket was written.
        return run(
            [&] {
                m_service.createTicket(customerId, typeWord, priorityWord, issueText, conditionText, accessoriesText,
                                       brandText, modelText, serialText, productId, technicianId, m_state.ownerName);
            },
            tr_(QStringLiteral("تیکەتی خزمەتگوزاری دروست کرا")));
    });
}

void AfterSalesControlCenterScreen::createTechnician()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("afterSalesTechnicianForm"));
    auto *content = new QWidget;
    auto *fields = new QFormLayout(content);
    auto *code = new QLineEdit;
    code->setObjectName(QStringLiteral("technicianCode"));
    auto *name = new QLineEdit;
    name->setObjectName(QStringLiteral("technicianName"));
    auto *phone = new QLineEdit;
    auto *specialization = new QLineEdit;
    auto *rate = new QLineEdit(QStringLiteral("0"));
    rate->setObjectName(QStringLiteral("technicianRate"));
    form_ui::acceptNumbersOnly(rate);
    fields->addRow(tr_(QStringLiteral("کۆدی کارمەند")), code);
    fields->addRow(tr_(QStringLiteral("ناو")), name);
    fields->addRow(tr_(QStringLiteral("مۆبایل [phone]")), phone);
    fields->addRow(tr_(QStringLiteral("پسپۆڕی")), specialization);
    fields->addRow(tr_(QStringLiteral("نرخی کاتژمێر")), rate);
    form(dialog, content, tr_(QStringLiteral("تەکنیکیانی نوێ")), [&] {
        bool ok = false;
        const double hourly = rate->text().trimmed().toDouble(&ok);
        const QString codeText = code->text();
        const QString nameText = name->text();
        const QString phoneText = phone->text();
        const QString specializationText = specialization->text();
        // A rate that cannot be read is sent as -1, so it stays distinct from a real 0: the text
        // 12.5 gives 12.5, the preset 0 gives 0, and an emptied field gives -1.
        return run([&] { m_service.createTechnician(codeText, nameText, phoneText, specializationText, ok ? hourly : -1); },
            tr_(QStringLiteral("تەکنیکیان زیاد کرا")));
    });
}

// Common route for the writes on this page. The action returns nothing and reports refusal by
// throwing, so the wrapper turns reaching its end into true; a thrown exception goes to
// showFailure(). Callers with a form pass the result back as their save result.
bool AfterSalesControlCenterScreen::run(const std::function<void()> &action, const QString &success)
{
    return runWrite(
        [&action] {
            action();
            return true;
        },
        [this, &success] { MessageBar::success(this, success); }, [this](const std::exception &error) { showFailure(error); });
}

// The text is put together from parts already in the user's language, a translated lead and the
// message for this error, which is why it goes to the raw variant of the message bar.
void AfterSalesControlCenterScreen::showFailure(const std::exception &error)
{
    MessageBar::showRaw(refusalAnchor(),
                        ZeltoI18n::translate(QStringLiteral("کردارەکە جێبەجێ نەبوو: "))
                            + ZeltoServiceMessages::forPerson(error, m_state.language()),
                        true);
}

// Sees the events of the ticket cards, which install it in ticketCard(). Objects without a
// ticketId property, other mouse buttons and other events go on to the base class; a handled
// release stops here.
bool AfterSalesControlCenterScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant id = watched->property("ticketId");
        if (id.isValid() && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            const qint64 ticketId = id.toLongLong();
            // Opening waits until the event loop is back. The dialog runs its own loop, and a
            // reload from inside it could destroy the card whose release is still being handled.
            QTimer::singleShot(0, this, [this, ticketId] { openTicket(ticketId); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AfterSalesControlCenterScreen::openTicket(qint64 ticketId)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("afterSalesJobCard"));
    dialog.setWindowTitle(tr_(QStringLiteral("Job Card")));
    if (QWidget *top = window())
        dialog.resize(top->size());
    auto *column = new QVBoxLayout(&dialog);
    column->setContentsMargins(0, 0, 0, 0);
    // Guards the callback below. m_state.reload() may cause this screen to be destroyed, so the
    // pointer is tested after the reload and before load() is called on the screen.
    QPointer<AfterSalesControlCenterScreen> self(this);
    // Gets the technicians and warehouses of the last load instead of reading them again. The
    // callback refreshes the app state first and this page second, so the page does not draw
    // against old state.
    auto *details = new ServiceTicketDetails(m_state, m_service, ticketId, m_lists.technicians, m_lists.warehouses,
                                             [this, self] {
                                                 m_state.reload();
                                                 if (self)
                                                     load();
                                             },
                                             &dialog);
    connect(details, &ServiceTicketDetails::closeRequested, &dialog, &QDialog::accept);
    column->addWidget(details);
    dialog.exec();
}

void AfterSalesControlCenterScreen::createContract()
{
    if (m_state.customers.isEmpty())
        return; // the form needs a first customer to start from
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("afterSalesContractForm"));
    auto *content = new QWidget;
    auto *fields = new QFormLayout(content);
    auto *customer = new QComboBox;
    customer->setObjectName(QStringLiteral("contractCustomer"));
    for (const Customer &c : m_state.customers) {
        if (c.id)
            customer->addItem(c.name, *c.id);
    }
    auto *title = new QLineEdit;
    title->setObjectName(QStringLiteral("contractTitle"));
    auto *coverage = new QPlainTextEdit;
    coverage->setObjectName(QStringLiteral("contractCoverage"));
    coverage->setMaximumHeight(coverage->fontMetrics().lineSpacing() * 2 + 14);
    // Taken once for the whole form. The save step compares the chosen days with this moment, so a
    // second reading of the clock after midnight would make an untouched day look changed.
    const QDateTime now = core::Clock::now();
    auto *start = new DateField(now.date());
    start->setObjectName(QStringLiteral("contractStart"));
    // The step is 365 days of 86400 seconds: a form opened on 10 March 2025 proposes 10 March
    // 2026. Across a 29 February the proposed day falls one earlier in the calendar.
    auto *end = new DateField(now.addSecs(31536000).date());
    end->setObjectName(QStringLiteral("contractEnd"));
    for (QDateEdit *edit : {start, end}) {
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setMaximumDate(QDate(2100, 1, 1));
    }
    start->setMinimumDate(QDate(2020, 1, 1));
    end->setMinimumDate(QDate(2020, 1, 1));
    auto *dates = new QHBoxLayout;
    dates->addWidget(start);
    dates->addWidget(end);
    auto *sla = new QLineEdit(QStringLiteral("48"));
    form_ui::acceptNumbersOnly(sla);
    sla->setObjectName(QStringLiteral("contractSla"));
    auto *visits = new QLineEdit(QStringLiteral("4"));
    form_ui::acceptNumbersOnly(visits);
    visits->setObjectName(QStringLiteral("contractVisits"));
    auto *price = new QLineEdit(QStringLiteral("0"));
    form_ui::acceptNumbersOnly(price);
    price->setObjectName(QStringLiteral("contractPrice"));
    fields->addRow(tr_(QStringLiteral("کڕیار")), customer);
    fields->addRow(tr_(QStringLiteral("ناونیشان [title]")), title);
    fields->addRow(tr_(QStringLiteral("داپۆشین")), coverage);
    fields->addRow(dates);
    fields->addRow(QStringLiteral("SLA hours"), sla);
    fields->addRow(tr_(QStringLiteral("سەردان")), visits);
    fields->addRow(tr_(QStringLiteral("نرخ")), price);
    form(dialog, content,
          tr_(QStringLiteral("گرێبەستی خزمەتگوزاری نوێ")), [&] {
        // A day left as it was keeps the time of day at which the form opened; a picked day is midnight.
        const auto chosen = [&now](const QDateEdit *edit, const QDate &initial) {
            // For a form opened at 14:30, an untouched start is saved with 14:30 and a start moved
            // to 1 April with 00:00. The test compares days, so moving away and back to the first
            // day also gives 14:30.
            return edit->date() == initial ? QDateTime(initial, now.time()) : QDateTime(edit->date(), QTime(0, 0));
        };
        const QDateTime startAt = chosen(start, now.date());
        // Must be computed exactly as the field's first value was. With any other span the
        // untouched day would not match and would be saved as midnight.
        const QDateTime endAt = chosen(end, now.addSecs(31536000).date());
        bool slaOk = false;
        bool visitsOk = false;
        const int slaHours = sla->text().trimmed().toInt(&slaOk);
        const int included = visits->text().trimmed().toInt(&visitsOk);
        const double priceValue = typedNumber(price->text());
        const qint64 customerId = customer->currentData().toLongLong();
        const QString titleText = title->text();
        const QString coverageText = coverage->toPlainText();
        return run(
            [&] {
                m_service.createContract(customerId, titleText, coverageText, startAt, endAt, slaOk ? slaHours : 0,
                                         visitsOk ? included : -1, priceValue);
            },
            tr_(QStringLiteral("گرێبەست دروست کرا")));
    });
}

// Plans one visit for the given contract. The contract is held by reference, so the caller's row
// must last until the dialog closes; contractsTab() passes a temporary copy, which does.
void AfterSalesControlCenterScreen::scheduleVisit(const QVariantMap &contract)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("afterSalesVisitForm"));
    auto *content = new QWidget;
    auto *fields = new QFormLayout(content);
    // Proposes the same time of day 7 days ahead, as 604800 is 7 times 86400 seconds.
    const QDateTime initial = core::Clock::now().addSecs(604800);
    auto *day = new DateField(initial.date());
    day->setObjectName(QStringLiteral("visitDate"));
    day->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Today is the earliest day on offer, so the date field itself rules out a past day.
    day->setMinimumDate(core::Clock::now().date());
    day->setMaximumDate(QDate(2100, 1, 1));
    auto *note = new QPlainTextEdit;
    note->setObjectName(QStringLiteral("visitNote"));
    note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 14);
    fields->addRow(day);
    fields->addRow(tr_(QStringLiteral("تێبینی")), note);
    form(dialog, content, tr_(QStringLiteral("پلاندانانی سەردان")), [&] {
        // Follows the rule of the contract form: the proposed day keeps its time, another day
        // starts at midnight. Opened on 1 June at 09:15, an untouched form saves 8 June 09:15,
        // while picking 10 June saves 10 June 00:00.
        const QDateTime when = day->date() == initial.date() ? initial : QDateTime(day->date(), QTime(0, 0));
        const QString noteText = note->toPlainText();
        const qint64 contractId = idOf(contract, "id");
        return run([&] { m_service.scheduleContractVisit(contractId, when, noteText); },
            tr_(QStringLiteral("سەردان پلاندانرا")));
    });
}
