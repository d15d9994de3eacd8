#include "screens/aftersales/after_sales_control_center_screen.h"
#include "screens/common/form_ui.h"

#include "state/app_state.h"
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
#include "screens/aftersales/after_sales_ui.h"
#include "screens/aftersales/service_ticket_details.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QMouseEvent>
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
    const auto label = [this](const char *ku, const char *ar, const char *fa, const char *en) {
        return [this, ku, ar, fa, en] { return l(ku, ar, fa, en); };
    };
    setUp({
              {0xf0e2, label("تیکەتەکان", "التذاكر", "تیکت‌ها", "Tickets"), [this] { return ticketsTab(false); }},
              {0xe869, label("کارگە", "الورشة", "کارگاه", "Workshop"), [this] { return ticketsTab(true); }},
              {0xe7fd, label("تیم", "الفريق", "تیم", "Team"), [this] { return teamTab(); }},
              {0xe8f9, label("گرێبەست", "العقود", "قراردادها", "Contracts"), [this] { return contractsTab(); }},
              {0xe8e8, label("کۆنترۆڵ", "الرقابة", "کنترل", "Control"), [this] { return controlTab(); }},
          },
          gold);
}

QString AfterSalesControlCenterScreen::l(const char *ku, const char *ar, const char *fa, const char *en) const
{
    return ZeltoI18n::pick(QString::fromUtf8(ku), QString::fromUtf8(ar), QString::fromUtf8(fa), QString::fromUtf8(en),
                           QString(), m_state.language());
}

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

QString AfterSalesControlCenterScreen::dateText(const QVariant &value)
{
    const QDateTime moment = QDateTime::fromString(value.isNull() ? QString() : value.toString(), Qt::ISODateWithMs);
    return moment.isValid() ? format::dateTimeText(moment.toLocalTime()) : QStringLiteral("—");
}

CentreFrame::Read AfterSalesControlCenterScreen::reading()
{
    return [this](DatabaseService &database) -> Landing {
        AfterSalesService service(database);
        ErpService erp(database);
        auto read = std::make_shared<Lists>(Lists{service.dashboard(), service.tickets(), service.technicians(),
                                                  service.contracts(), service.contractVisits(), erp.warehouses()});
        return [this, read] { m_lists = std::move(*read); };
    };
}

QWidget *AfterSalesControlCenterScreen::makeHero()
{
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("afterSalesHero"));
    auto *column = new QVBoxLayout(band);
    auto *row = new QHBoxLayout;
    row->addWidget(icons::label(0xe869, purple, 34, band));
    auto *titles = new QVBoxLayout;
    titles->addWidget(heavy(l("ناوەندی خزمەتگوزاری دوای فرۆشتن", "مركز خدمة ما بعد البيع", "مرکز خدمات پس از فروش",
                              "After-Sales Service Center"),
                            band, 1.3));
    titles->addWidget(small(l("چاککردنەوە • RMA • دامەزراندن • SLA • کارتی کار • پارچەکان",
                              "إصلاح • RMA • تركيب • SLA • بطاقة عمل • قطع", "تعمیر • RMA • نصب • SLA • کارت کار • قطعات",
                              "Repair • RMA • Installation • SLA • Job Card • Parts")));
    row->addLayout(titles, 1);
    auto *refresh = new QToolButton(band);
    refresh->setObjectName(QStringLiteral("afterSalesRefresh"));
    icons::setButtonIcon(refresh, icons::glyph::refresh, gold, 22);
    refresh->setToolTip(l("نوێکردنەوە", "تحديث", "به‌روزرسانی", "Refresh"));
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    trackBusy(refresh);
    row->addWidget(refresh);
    column->addLayout(row);

    auto *tiles = new QHBoxLayout;
    const auto whole = [this](const char *key) {
        return QString::number(qint64(AfterSalesService::_number(m_lists.dashboard.value(QString::fromLatin1(key)))));
    };
    const struct {
        const char *key;
        QString label;
        QString value;
        QColor accent;
    } metrics[] = {
        {"open", l("کراوە", "مفتوحة", "باز", "Open"), whole("open"), blue},
        {"urgent", l("فۆری", "عاجلة", "فوری", "Urgent"), whole("urgent"), red},
        {"sla_breached", QStringLiteral("SLA"), whole("sla_breached"), orange},
        {"ready", l("ئامادە", "جاهزة", "آماده", "Ready"), whole("ready"), green},
        {"service_revenue", l("داهات", "الإيراد", "درآمد", "Revenue"),
         format::money(AfterSalesService::_number(m_lists.dashboard.value(QStringLiteral("service_revenue")))), gold},
    };
    for (const auto &metric : metrics) {
        auto *tile = card(metric.accent);
        tile->setObjectName(QStringLiteral("metric_") + QLatin1String(metric.key));
        tile->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 14px; }")
                                .arg(tile->objectName(), tinted(metric.accent, 0.5).name(QColor::HexArgb)));
        auto *inner = new QVBoxLayout(tile);
        QLabel *value = heavy(isolated(metric.value), tile, 1.5);
        value->setObjectName(QStringLiteral("value"));
        value->setStyleSheet(QStringLiteral("color: %1;").arg(ink(metric.accent).name()));
        inner->addWidget(value);
        inner->addWidget(small(metric.label));
        tiles->addWidget(tile);
    }
    column->addLayout(tiles);
    return band;
}

QWidget *AfterSalesControlCenterScreen::listShell(QWidget *button, const QList<QWidget *> &items, const QString &title)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *heading = new QHBoxLayout;
    heading->addWidget(heavy(title, content, 1.1), 1);
    if (button)
        heading->addWidget(button);
    column->addLayout(heading);
    if (items.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("afterSalesEmpty"));
        auto *box = new QVBoxLayout(empty);
        box->addWidget(icons::label(0xe156, grey, 40), 0, Qt::AlignHCenter);
        box->addWidget(small(l("هیچ تۆمارێک نییە", "لا توجد سجلات", "هیچ رکوردی نیست", "No records")), 0,
                       Qt::AlignHCenter);
        column->addWidget(empty);
    }
    for (QWidget *item : items)
        column->addWidget(item);
    column->addStretch();
    scroll->setWidget(content);
    return scroll;
}

QWidget *AfterSalesControlCenterScreen::ticketCard(const QVariantMap &ticket)
{
    const QString status = textOf(ticket, "status");
    const bool breached = qint64(numberOf(ticket, "sla_breached")) == 1;
    const QColor accent = breached ? red
        : status == QLatin1String("ready")             ? green
        : status == QLatin1String("awaiting_approval") ? orange
                                                       : blue;
    auto *frame = card(accent);
    frame->setProperty("ticketId", AfterSalesService::_id(ticket.value(QStringLiteral("id"))).value_or(0));
    frame->setCursor(Qt::PointingHandCursor);
    frame->installEventFilter(this);
    auto *column = new QVBoxLayout(frame);
    auto *row = new QHBoxLayout;
    const QString type = textOf(ticket, "ticket_type");
    const char16_t glyph = type == QLatin1String("rma") ? 0xe31b
        : type == QLatin1String("installation")         ? 0xe1bd
        : type == QLatin1String("maintenance")          ? 0xe8b8
                                                        : 0xe869;
    row->addWidget(icons::label(glyph, accent, 26, frame));
    auto *titles = new QVBoxLayout;
    titles->addWidget(heavy(isolated(textOf(ticket, "ticket_no")), frame));
    titles->addWidget(small(textOf(ticket, "customer_name") + QStringLiteral(" • ") + typeLabel(type)));
    row->addLayout(titles, 1);
    auto *badge = heavy(statusLabel(status), frame, 0.9);
    badge->setObjectName(QStringLiteral("statusBadge"));
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                             .arg(ink(accent).name(), tinted(accent, 0.08).name(QColor::HexArgb)));
    row->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(row);
    auto *issue = new QLabel(textOf(ticket, "issue"), frame);
    issue->setWordWrap(true);
    issue->setMaximumHeight(issue->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(issue);
    QStringList chips;
    const QString product = textOf(ticket, "product_name");
    chips << (product.isEmpty() ? l("ئامێر", "جهاز", "دستگاه", "Asset") : product);
    const QString technician = textOf(ticket, "technician_name");
    chips << (technician.isEmpty() ? l("دیاری نەکراوە", "غير معيّن", "تعیین‌نشده", "Unassigned") : technician);
    auto *chipRow = new QHBoxLayout;
    for (const QString &chip : chips)
        chipRow->addWidget(small(chip, blue));
    if (breached)
        chipRow->addWidget(small(l("SLA تێپەڕیوە", "تجاوز SLA", "SLA گذشته", "SLA breached"), red));
    if (!textOf(ticket, "invoice_no").isEmpty())
        chipRow->addWidget(small(isolated(textOf(ticket, "invoice_no")), green));
    chipRow->addStretch();
    column->addLayout(chipRow);
    return frame;
}

QWidget *AfterSalesControlCenterScreen::ticketsTab(bool openOnly)
{
    QList<QWidget *> cards;
    for (const QVariantMap &ticket : m_lists.tickets) {
        const QString status = textOf(ticket, "status");
        if (openOnly && (status == QLatin1String("closed") || status == QLatin1String("cancelled")))
            continue;
        cards << ticketCard(ticket);
    }
    QPushButton *button = nullptr;
    if (openOnly) {
        button = new QPushButton(l("نوێکردنەوە", "تحديث", "به‌روزرسانی", "Refresh"));
        icons::setButtonIcon(button, icons::glyph::refresh, gold, 18);
        button->setObjectName(QStringLiteral("afterSalesWorkshopRefresh"));
        connect(button, &QPushButton::clicked, this, [this] { load(); });
    } else {
        button = new QPushButton(l("تیکەتی نوێ", "تذكرة جديدة", "تیکت جدید", "New ticket"));
        icons::setButtonIcon(button, 0xe145, QColor(0x1B, 0x1B, 0x1B), 18);
        button->setObjectName(QStringLiteral("afterSalesNewTicket"));
        connect(button, &QPushButton::clicked, this, [this] { createTicket(); });
    }
    trackBusy(button);
    return listShell(button, cards,
                     openOnly ? l("تابلۆی کارەکانی کارگە", "لوحة أعمال الورشة", "تابلوی کار کارگاه", "Workshop job board")
                              : l("هەموو تیکەتەکان", "كل التذاكر", "همه تیکت‌ها", "All tickets"));
}

QWidget *AfterSalesControlCenterScreen::teamTab()
{
    QList<QWidget *> cards;
    for (const QVariantMap &technician : m_lists.technicians) {
        auto *frame = card(purple);
        auto *row = new QHBoxLayout(frame);
        row->addWidget(icons::label(0xe7fd, purple, 26, frame));
        auto *titles = new QVBoxLayout;
        titles->addWidget(heavy(textOf(technician, "name"), frame));
        titles->addWidget(small(textOf(technician, "employee_code") + QStringLiteral(" • ")
                                + textOf(technician, "specialization") + QStringLiteral(" • ")
                                + QString::number(qint64(numberOf(technician, "open_jobs"))) + QLatin1Char(' ')
                                + l("کاری کراوە", "أعمال مفتوحة", "کار باز", "open jobs")));
        row->addLayout(titles, 1);
        auto *active = new QCheckBox(frame);
        active->setObjectName(QStringLiteral("technicianActive"));
        active->setChecked(qint64(numberOf(technician, "is_active")) == 1);
        const qint64 id = AfterSalesService::_id(technician.value(QStringLiteral("id"))).value_or(0);
        connect(active, &QCheckBox::clicked, this, [this, id](bool on) {
            run([this, id, on] { m_service.setTechnicianActive(id, on); },
                l("دۆخی تەکنیکیان نوێکرایەوە", "تم تحديث حالة الفني", "وضعیت تکنسین به‌روز شد",
                  "Technician status updated"));
        });
        trackBusy(active);
        row->addWidget(active);
        cards << frame;
    }
    auto *add = new QPushButton(l("زیادکردن", "إضافة", "افزودن", "Add"));
    icons::setButtonIcon(add, 0xe7fe, QColor(0x1B, 0x1B, 0x1B), 18);
    add->setObjectName(QStringLiteral("afterSalesAddTechnician"));
    connect(add, &QPushButton::clicked, this, [this] { createTechnician(); });
    trackBusy(add);
    return listShell(add, cards, l("تیمی تەکنیکی", "الفريق الفني", "تیم فنی", "Technical team"));
}

QWidget *AfterSalesControlCenterScreen::contractsTab()
{
    QList<QWidget *> items;
    for (const QVariantMap &contract : m_lists.contracts) {
        auto *frame = card(gold);
        auto *row = new QHBoxLayout(frame);
        row->addWidget(icons::label(0xe8f9, gold, 26, frame));
        auto *titles = new QVBoxLayout;
        titles->addWidget(heavy(isolated(textOf(contract, "contract_no")), frame));
        titles->addWidget(small(textOf(contract, "customer_name") + QStringLiteral(" • ") + textOf(contract, "title")));
        titles->addWidget(small(isolated(QString::number(qint64(numberOf(contract, "used_visits"))) + QLatin1Char('/')
                                         + QString::number(qint64(numberOf(contract, "included_visits"))))
                                + QLatin1Char(' ') + l("سەردان", "زيارات", "بازدید", "visits")));
        row->addLayout(titles, 1);
        auto *schedule = new QToolButton(frame);
        schedule->setObjectName(QStringLiteral("contractScheduleVisit"));
        icons::setButtonIcon(schedule, 0xe878, gold, 20);
        schedule->setToolTip(l("سەردان پلاندانان", "جدولة زيارة", "برنامه‌ریزی بازدید", "Schedule visit"));
        connect(schedule, &QToolButton::clicked, this, [this, contract] { scheduleVisit(contract); });
        row->addWidget(schedule);
        items << frame;
    }
    if (!m_lists.visits.isEmpty())
        items << heavy(l("سەردانەکان", "الزيارات", "بازدیدها", "Visits"));
    for (int i = 0; i < std::min<qsizetype>(30, m_lists.visits.size()); ++i) {
        const QVariantMap &visit = m_lists.visits.at(i);
        const bool done = textOf(visit, "status") == QLatin1String("completed");
        auto *frame = new QWidget;
        auto *row = new QHBoxLayout(frame);
        row->addWidget(icons::label(done ? 0xe876 : 0xe8b5, done ? green : blue, 22, frame));
        auto *titles = new QVBoxLayout;
        titles->addWidget(heavy(isolated(textOf(visit, "contract_no")), frame));
        titles->addWidget(small(textOf(visit, "customer_name") + QStringLiteral(" • ")
                                + isolated(dateText(visit.value(QStringLiteral("scheduled_at"))))));
        row->addLayout(titles, 1);
        if (textOf(visit, "status") == QLatin1String("scheduled")) {
            auto *complete = new QToolButton(frame);
            complete->setObjectName(QStringLiteral("visitComplete"));
            icons::setButtonIcon(complete, 0xe876, green, 20);
            complete->setToolTip(l("تەواو", "إكمال", "تکمیل", "Complete"));
            const qint64 id = AfterSalesService::_id(visit.value(QStringLiteral("id"))).value_or(0);
            connect(complete, &QToolButton::clicked, this, [this, id] {
                run([this, id] { m_service.completeContractVisit(id); },
                    l("سەردان تەواو کرا", "اكتملت الزيارة", "بازدید تکمیل شد", "Visit completed"));
            });
            row->addWidget(complete);
        }
        items << frame;
    }
    auto *add = new QPushButton(l("گرێبەستی نوێ", "عقد جديد", "قرارداد جدید", "New contract"));
    icons::setButtonIcon(add, icons::glyph::add, QColor(0x1B, 0x1B, 0x1B), 18);
    add->setObjectName(QStringLiteral("afterSalesNewContract"));
    connect(add, &QPushButton::clicked, this, [this] { createContract(); });
    trackBusy(add);
    return listShell(add, items,
                     l("گرێبەستی خزمەتگوزاری و SLA", "عقود الخدمة و SLA", "قراردادهای خدمات و SLA",
                       "Service contracts & SLA"));
}

QWidget *AfterSalesControlCenterScreen::controlTab()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *serialCard = card(blue);
    auto *serialColumn = new QVBoxLayout(serialCard);
    serialColumn->addWidget(heavy(l("پشکنینی سریاڵ و مێژووی خزمەتگوزاری", "الرقم التسلسلي وسجل الخدمة",
                                    "سریال و سابقه خدمات", "Serial & service history"),
                                  serialCard));
    auto *field = new QLineEdit(serialCard);
    field->setObjectName(QStringLiteral("afterSalesSerial"));
    field->setPlaceholderText(l("سریاڵ / IMEI", "الرقم التسلسلي", "شماره سریال", "Serial / IMEI"));
    field->setText(m_typedSerial);
    field->setModified(m_serialTyped);
    connect(field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_typedSerial = text;
        m_serialTyped = true;
    });
    serialColumn->addWidget(field);
    auto *search = new QPushButton(l("پشکنین", "بحث", "جستجو", "Search"), serialCard);
    icons::setButtonIcon(search, 0xe8b6, gold, 18);
    search->setObjectName(QStringLiteral("afterSalesSerialSearch"));
    connect(search, &QPushButton::clicked, this, [this, field] { serialLookup(field->text()); });
    serialColumn->addWidget(search);
    column->addWidget(serialCard);

    auto *diagnosticCard = card(green);
    auto *row = new QHBoxLayout(diagnosticCard);
    row->addWidget(icons::label(0xe1c4, green, 26, diagnosticCard));
    auto *titles = new QVBoxLayout;
    titles->addWidget(heavy(l("JSON ـی پشکنینی تەکنیکی", "JSON التشخيص", "JSON عیب‌یابی", "Diagnostic JSON"), diagnosticCard));
    titles->addWidget(small(l("دروستی کارتی کار، لیستی پشکنین، SLA و بەستەرەکان",
                              "بطاقات العمل وقائمة الفحص وSLA والسلامة العلائقية",
                              "کارت کار، چک‌لیست، SLA و یکپارچگی ارتباطات",
                              "Job cards, checklist, SLA and relational integrity")));
    row->addLayout(titles, 1);
    auto *open = new QToolButton(diagnosticCard);
    open->setObjectName(QStringLiteral("afterSalesDiagnostic"));
    icons::setButtonIcon(open, 0xead1, green, 22);
    connect(open, &QToolButton::clicked, this, [this] { showDiagnostic(); });
    row->addWidget(open);
    column->addWidget(diagnosticCard);
    column->addStretch();
    return content;
}

void AfterSalesControlCenterScreen::serialLookup(const QString &text)
{
    Rows rows;
    try {
        rows = m_service.serialHistory(text);
    } catch (const std::exception &error) {
        showFailure(error); // the tab stays as it was
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("afterSalesSerialHistory"));
    dialog.setWindowTitle(l("مێژووی خزمەتگوزاری", "سجل الخدمة", "سابقه خدمات", "Service history"));
    dialog.setMaximumWidth(520);
    auto *column = new QVBoxLayout(&dialog);
    if (rows.isEmpty())
        column->addWidget(small(l("هیچ تۆمارێک نییە", "لا توجد سجلات", "هیچ رکوردی نیست", "No records")));
    for (const QVariantMap &row : rows) {
        column->addWidget(heavy(isolated(textOf(row, "ticket_no")), &dialog));
        column->addWidget(small(statusLabel(textOf(row, "status")) + QStringLiteral(" • ")
                                + isolated(dateText(row.value(QStringLiteral("opened_at"))))));
    }
    auto *close = new QPushButton(l("داخستن", "إغلاق", "بستن", "Close"), &dialog);
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    column->addWidget(close);
    dialog.exec();
}

void AfterSalesControlCenterScreen::showDiagnostic()
{
    QString json;
    try {
        json = m_service.diagnosticSnapshot();
    } catch (const std::exception &error) {
        showFailure(error);
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("afterSalesDiagnosticDialog"));
    dialog.setWindowTitle(QStringLiteral("Phase 3 Diagnostic JSON"));
    dialog.resize(620, 480);
    auto *column = new QVBoxLayout(&dialog);
    auto *view = new QPlainTextEdit(json, &dialog);
    view->setReadOnly(true);
    view->setLayoutDirection(Qt::LeftToRight);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(11);
    view->setFont(mono);
    column->addWidget(view);
    auto *close = new QPushButton(l("داخستن", "إغلاق", "بستن", "Close"), &dialog);
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    column->addWidget(close);
    dialog.exec();
}

bool AfterSalesControlCenterScreen::form(QDialog &dialog, QWidget *content, const QString &title,
                                         const QString &confirm)
{
    dialog.setWindowTitle(title);
    dialog.setMaximumWidth(520);
    form_ui::layOutFormSheet(dialog, heavy(title, &dialog, 1.1), content,
                             new QPushButton(l("پاشگەزبوونەوە", "إلغاء", "انصراف", "Cancel")),
                             new QPushButton(confirm.isEmpty() ? l("پاشەکەوت", "حفظ", "ذخیره", "Save") : confirm),
                             false);
    return dialog.exec() == QDialog::Accepted;
}

void AfterSalesControlCenterScreen::createTicket()
{
    if (m_state.customers.isEmpty()) {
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
    for (const char *word : {"repair", "rma", "installation", "maintenance"})
        type->addItem(typeLabel(QString::fromLatin1(word)), QString::fromLatin1(word));
    auto *priority = new QComboBox;
    priority->setObjectName(QStringLiteral("ticketPriority"));
    const std::pair<const char *, const char *> priorities[] = {
        {"low", "نزم"}, {"normal", "ئاسایی"}, {"high", "بەرز"}, {"urgent", "فۆری"}};
    for (const auto &[word, kurdish] : priorities)
        priority->addItem(ZeltoI18n::translate(QString::fromUtf8(kurdish)), QString::fromLatin1(word));
    priority->setCurrentIndex(1);
    auto *product = new QComboBox;
    product->setObjectName(QStringLiteral("ticketProduct"));
    product->addItem(l("دیاری نەکراوە", "غير محدد", "انتخاب نشده", "Not selected"));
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
    technician->addItem(l("دواتر", "لاحقاً", "بعداً", "Later"));
    for (const QVariantMap &t : m_lists.technicians) {
        if (qint64(numberOf(t, "is_active")) == 1)
            technician->addItem(textOf(t, "name"), AfterSalesService::_id(t.value(QStringLiteral("id"))).value_or(0));
    }
    auto *issue = new QPlainTextEdit;
    issue->setObjectName(QStringLiteral("ticketIssue"));
    issue->setMaximumHeight(issue->fontMetrics().lineSpacing() * 3 + 12);
    auto *condition = new QPlainTextEdit;
    condition->setMaximumHeight(condition->fontMetrics().lineSpacing() * 2 + 12);
    auto *accessories = new QLineEdit;
    fields->addRow(l("کڕیار", "العميل", "مشتری", "Customer"), customer);
    fields->addRow(l("جۆر", "النوع", "نوع", "Type"), type);
    fields->addRow(l("گرنگی", "الأولوية", "اولویت", "Priority"), priority);
    fields->addRow(l("کاڵا / ئامێر (ئارەزوومەندانە)", "المنتج / الجهاز (اختياري)", "کالا / دستگاه (اختیاری)",
                     "Product / asset (optional)"),
                   product);
    fields->addRow(l("سریاڵ / IMEI", "الرقم التسلسلي", "شماره سریال", "Serial / IMEI"), serial);
    fields->addRow(l("براند", "العلامة التجارية", "برند", "Brand"), brand);
    fields->addRow(l("مۆدێل", "الطراز", "مدل", "Model"), model);
    fields->addRow(l("تەکنیکیان (ئارەزوومەندانە)", "الفني (اختياري)", "تکنسین (اختیاری)", "Technician (optional)"),
                   technician);
    fields->addRow(l("کێشەی کڕیار *", "مشكلة العميل *", "مشکل مشتری *", "Customer issue *"), issue);
    fields->addRow(l("دۆخی کاتی وەرگرتن", "الحالة عند الاستلام", "وضعیت هنگام دریافت", "Intake condition"), condition);
    fields->addRow(l("کەرەستە هاوپێچەکان", "الملحقات", "لوازم همراه", "Accessories"), accessories);
    if (!form(dialog, content, l("تیکەتی خزمەتگوزاری نوێ", "تذكرة خدمة جديدة", "تیکت خدمات جدید", "New service ticket"),
              l("دروستکردن", "إنشاء", "ایجاد", "Create")))
        return;
    const auto optionalId = [](const QComboBox *box) -> std::optional<qint64> {
        const QVariant value = box->currentData();
        if (!value.isValid())
            return std::nullopt;
        return value.toLongLong();
    };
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
    run(
        [&] {
            m_service.createTicket(customerId, typeWord, priorityWord, issueText, conditionText, accessoriesText,
                                   brandText, modelText, serialText, productId, technicianId, m_state.ownerName);
        },
        l("تیکەتی خزمەتگوزاری دروست کرا", "تم إنشاء تذكرة الخدمة", "تیکت خدمات ایجاد شد", "Service ticket created"));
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
    fields->addRow(l("کۆدی کارمەند", "رمز الموظف", "کد کارمند", "Employee code"), code);
    fields->addRow(l("ناو", "الاسم", "نام", "Name"), name);
    fields->addRow(l("مۆبایل", "الهاتف", "تلفن", "Phone"), phone);
    fields->addRow(l("پسپۆڕی", "التخصص", "تخصص", "Specialization"), specialization);
    fields->addRow(l("نرخی کاتژمێر", "أجر الساعة", "نرخ ساعتی", "Hourly rate"), rate);
    if (!form(dialog, content, l("تەکنیکیانی نوێ", "فني جديد", "تکنسین جدید", "New technician")))
        return;
    bool ok = false;
    const double hourly = rate->text().trimmed().toDouble(&ok);
    const QString codeText = code->text();
    const QString nameText = name->text();
    const QString phoneText = phone->text();
    const QString specializationText = specialization->text();
    run([&] { m_service.createTechnician(codeText, nameText, phoneText, specializationText, ok ? hourly : -1); },
        l("تەکنیکیان زیاد کرا", "تمت إضافة الفني", "تکنسین اضافه شد", "Technician added"));
}

void AfterSalesControlCenterScreen::run(const std::function<void()> &action, const QString &success)
{
    runWrite(
        [&action] {
            action();
            return true;
        },
        [this, &success] { MessageBar::showRaw(this, success); }, [this](const std::exception &error) { showFailure(error); });
}

void AfterSalesControlCenterScreen::showFailure(const std::exception &error)
{
    static const QRegularExpression prefix(
        QStringLiteral("^(Bad state:|Invalid argument\\(s\\):|FormatException:)\\s*"));
    const QString text = core::errorText(error).remove(prefix);
    MessageBar::showRaw(this,
                        ZeltoI18n::translate(QStringLiteral("کردارەکە جێبەجێ نەبوو: "))
                            + ZeltoI18n::translateFor(m_state.language(), text),
                        true);
}

bool AfterSalesControlCenterScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant id = watched->property("ticketId");
        if (id.isValid() && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            const qint64 ticketId = id.toLongLong();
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
    dialog.setWindowTitle(l("کارتی کار", "بطاقة العمل", "کارت کار", "Job card"));
    if (QWidget *top = window())
        dialog.resize(top->size());
    auto *column = new QVBoxLayout(&dialog);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<AfterSalesControlCenterScreen> self(this);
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
    const QDateTime now = core::Clock::now();
    auto *start = new QDateEdit(now.date());
    start->setObjectName(QStringLiteral("contractStart"));
    auto *end = new QDateEdit(now.addSecs(31536000).date());
    end->setObjectName(QStringLiteral("contractEnd"));
    for (QDateEdit *edit : {start, end}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setMaximumDate(QDate(2100, 1, 1));
        edit->setLayoutDirection(Qt::LeftToRight);
    }
    start->setMinimumDate(QDate(2020, 1, 1));
    end->setMinimumDate(QDate(2020, 1, 1));
    auto *dates = new QHBoxLayout;
    dates->addWidget(start);
    dates->addWidget(end);
    auto *sla = new QLineEdit(QStringLiteral("48"));
    sla->setObjectName(QStringLiteral("contractSla"));
    auto *visits = new QLineEdit(QStringLiteral("4"));
    visits->setObjectName(QStringLiteral("contractVisits"));
    auto *price = new QLineEdit(QStringLiteral("0"));
    price->setObjectName(QStringLiteral("contractPrice"));
    fields->addRow(l("کڕیار", "العميل", "مشتری", "Customer"), customer);
    fields->addRow(l("ناونیشان", "العنوان", "عنوان", "Title"), title);
    fields->addRow(l("داپۆشین", "التغطية", "پوشش", "Coverage"), coverage);
    fields->addRow(dates);
    fields->addRow(QStringLiteral("SLA hours"), sla);
    fields->addRow(l("سەردان", "الزيارات", "بازدیدها", "Visits"), visits);
    fields->addRow(l("نرخ", "السعر", "قیمت", "Price"), price);
    if (!form(dialog, content,
              l("گرێبەستی خزمەتگوزاری نوێ", "عقد خدمة جديد", "قرارداد خدمات جدید", "New service contract")))
        return;
    // A day left as it was keeps the time of day at which the form opened; a picked day is midnight.
    const auto chosen = [&now](const QDateEdit *edit, const QDate &initial) {
        return edit->date() == initial ? QDateTime(initial, now.time()) : QDateTime(edit->date(), QTime(0, 0));
    };
    const QDateTime startAt = chosen(start, now.date());
    const QDateTime endAt = chosen(end, now.addSecs(31536000).date());
    bool slaOk = false;
    bool visitsOk = false;
    const int slaHours = sla->text().trimmed().toInt(&slaOk);
    const int included = visits->text().trimmed().toInt(&visitsOk);
    const double priceValue = typedNumber(price->text());
    const qint64 customerId = customer->currentData().toLongLong();
    const QString titleText = title->text();
    const QString coverageText = coverage->toPlainText();
    run(
        [&] {
            m_service.createContract(customerId, titleText, coverageText, startAt, endAt, slaOk ? slaHours : 0,
                                     visitsOk ? included : -1, priceValue);
        },
        l("گرێبەست دروست کرا", "تم إنشاء العقد", "قرارداد ایجاد شد", "Contract created"));
}

void AfterSalesControlCenterScreen::scheduleVisit(const QVariantMap &contract)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("afterSalesVisitForm"));
    auto *content = new QWidget;
    auto *fields = new QFormLayout(content);
    const QDateTime initial = core::Clock::now().addSecs(604800);
    auto *day = new QDateEdit(initial.date());
    day->setObjectName(QStringLiteral("visitDate"));
    day->setCalendarPopup(true);
    day->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    day->setMinimumDate(core::Clock::now().date());
    day->setMaximumDate(QDate(2100, 1, 1));
    day->setLayoutDirection(Qt::LeftToRight);
    auto *note = new QPlainTextEdit;
    note->setObjectName(QStringLiteral("visitNote"));
    note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 14);
    fields->addRow(day);
    fields->addRow(l("تێبینی", "ملاحظة", "یادداشت", "Note"), note);
    if (!form(dialog, content, l("پلاندانانی سەردان", "جدولة زيارة", "برنامه‌ریزی بازدید", "Schedule visit")))
        return;
    const QDateTime when = day->date() == initial.date() ? initial : QDateTime(day->date(), QTime(0, 0));
    const QString noteText = note->toPlainText();
    const qint64 contractId = idOf(contract, "id");
    run([&] { m_service.scheduleContractVisit(contractId, when, noteText); },
        l("سەردان پلاندانرا", "تمت جدولة الزيارة", "بازدید برنامه‌ریزی شد", "Visit scheduled"));
}
