#include "screens/enterprise/enterprise_intelligence_center_screen.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/fixed_names.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "screens/enterprise/secret_clipboard.h"
#include "screens/invoices/invoice_ui.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using form_ui::isolated;

namespace {

constexpr char16_t hubIcon = 0xe9f4;
constexpr char16_t companyIcon = 0xe0af;
constexpr char16_t branchIcon = 0xe97a;
constexpr char16_t projectIcon = 0xe8f9;
constexpr char16_t insightIcon = 0xe90f;
constexpr char16_t shieldIcon = 0xe9e0;
constexpr char16_t repeatIcon = 0xe040;
constexpr char16_t alarmIcon = 0xe856;
constexpr char16_t playIcon = 0xe037;
constexpr char16_t approvalIcon = 0xe8e8;
constexpr char16_t keyIcon = 0xe0da;
constexpr char16_t linkIcon = 0xe157;
constexpr char16_t scanIcon = 0xe8e1;
constexpr char16_t chartIcon = 0xe6e1;
constexpr char16_t chatIcon = 0xe0b7;
constexpr char16_t personIcon = 0xe7fe;
constexpr char16_t blockIcon = 0xe14b;

qint64 integerOf(const QVariant &value, qint64 fallback = 0)
{
    return value.isValid() && !value.isNull() ? value.toLongLong() : fallback;
}

QString textOf(const QVariantMap &row, const char *key)
{
    return row.value(QString::fromLatin1(key)).toString();
}

// Splits "first | rest" at the first bar; none when the text holds no bar.
std::optional<std::pair<QString, QString>> splitFirst(const QString &answer)
{
    const qsizetype bar = answer.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return std::nullopt;
    return std::pair{answer.left(bar), answer.mid(bar + 1)};
}

} // namespace

EnterpriseIntelligenceCenterScreen::EnterpriseIntelligenceCenterScreen(AppState &state, QWidget *parent)
    : CentreFrame(state, QStringLiteral("enterprise"), parent)
    , m_enterprise(state.database)
    , m_erp(state.database)
    , m_scopeReader(state.database)
    , m_recurring(state.database, m_scopeReader)
{
    setObjectName(QStringLiteral("enterpriseCenter"));
    const auto label = [this](const char *ku, const char *ar, const char *fa, const char *en, const char *tr) {
        return [this, ku, ar, fa, en, tr] { return l(ku, ar, fa, en, tr); };
    };
    setUp({
              {0, label("دامەزراوە", "المؤسسات", "سازمانها", "Organizations", "Kuruluşlar"), [this] { return organizations(); }},
              {0, label("کۆنترۆڵ", "الضوابط", "کنترلها", "Controls", "Denetimler"), [this] { return controls(); }},
              {0, label("پلان", "التخطيط", "برنامه‌ریزی", "Planning", "Planlama"), [this] { return planning(); }},
              {0,
               label("پۆرتاڵ و ڕووکاری پەیوەندی", "البوابة والواجهة البرمجية", "پورتال و رابط برنامه‌نویسی", "Portal & API",
                     "Portal ve API"),
               [this] { return portal(); }},
              {0, label("زیرەکی", "الذكاء", "هوشمندی", "Intelligence", "Zekâ"), [this] { return intelligence(); }},
          },
          ZeltoColors::accent);
}

QString EnterpriseIntelligenceCenterScreen::l(const char *ku, const char *ar, const char *fa, const char *en,
                                              const char *tr) const
{
    return ZeltoI18n::pick(QString::fromUtf8(ku), QString::fromUtf8(ar), QString::fromUtf8(fa), QString::fromUtf8(en),
                           QString::fromUtf8(tr), m_state.language());
}

QString EnterpriseIntelligenceCenterScreen::answerText(const QList<std::pair<QString, QVariant>> &answer)
{
    return enterpriseAnswerText(answer);
}

void EnterpriseIntelligenceCenterScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeMetrics();
}

CentreFrame::Read EnterpriseIntelligenceCenterScreen::reading()
{
    return [this](DatabaseService &database) -> Landing {
        EnterpriseIntelligenceService enterprise(database);
        ErpService erp(database);
        EnterpriseIntelligenceService scope(database);
        RecurringDocumentService recurring(database, scope);
        auto read = std::make_shared<Lists>(Lists{
            enterprise.dashboard(), enterprise.companies(), enterprise.branches(), enterprise.roles(),
            enterprise.users(), enterprise.projectProfitability(), enterprise.openInsights(), erp.payableAging(),
            recurring.templates(), recurring.pendingOccurrences(), enterprise.portalTokens()});
        return [this, read] { m_lists = std::move(*read); };
    };
}

void EnterpriseIntelligenceCenterScreen::rowsLanded()
{
    const auto value = [this](const char *key) {
        for (const auto &[name, entry] : m_lists.dashboard) {
            if (name == QLatin1String(key))
                return integerOf(entry, 1);
        }
        return qint64(1);
    };
    m_selectedCompanyId = value("company_id");
    m_selectedBranchId = value("branch_id");
}

void EnterpriseIntelligenceCenterScreen::message(const QString &text, bool error)
{
    MessageBar::showRaw(this, text, error);
}

// Runs one write of the page: a failure is shown and nothing else happens; after a success the
// page reads its lists again and says what was done.
void EnterpriseIntelligenceCenterScreen::perform(const std::function<void()> &write, const QString &done)
{
    try {
        write();
    } catch (const std::exception &error) {
        fail(error);
        return;
    }
    QPointer<EnterpriseIntelligenceCenterScreen> self(this);
    refresh();
    if (self)
        message(done);
}

void EnterpriseIntelligenceCenterScreen::fail(const std::exception &error)
{
    message(core::errorText(error), true);
}

std::optional<std::function<bool()>> EnterpriseIntelligenceCenterScreen::managerApproval()
{
    return invoice_ui::askManagerApproval(this, m_state);
}

std::optional<QString> EnterpriseIntelligenceCenterScreen::askText(const QString &titleText, const QString &label)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("enterpriseAsk"));
    dialog.setModal(true);
    dialog.setWindowTitle(titleText);
    dialog.setLayoutDirection(ZeltoI18n::isRtlLanguage(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    dialog.setMinimumWidth(420);
    auto *column = new QVBoxLayout(&dialog);
    auto *heading = new QLabel(titleText, &dialog);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    column->addWidget(heading);
    auto *hint = new QLabel(label, &dialog);
    hint->setObjectName(QStringLiteral("askLabel"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto *field = new QPlainTextEdit(&dialog);
    field->setObjectName(QStringLiteral("askField"));
    field->setPlaceholderText(label);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 16);
    column->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(l("پاشگەزبوونەوە", "إلغاء", "انصراف", "Cancel", "İptal"), &dialog);
    cancel->setObjectName(QStringLiteral("askCancel"));
    auto *proceed = new QPushButton(l("بەردەوامبوون", "متابعة", "ادامه", "Continue", "Devam"), &dialog);
    proceed->setObjectName(QStringLiteral("askContinue"));
    buttons->addWidget(cancel);
    buttons->addWidget(proceed);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(proceed, &QPushButton::clicked, &dialog, &QDialog::accept);
    field->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->toPlainText().trimmed();
}

QString EnterpriseIntelligenceCenterScreen::roleName(const Row &role) const
{
    const QString code = textOf(role, "code");
    const struct {
        const char *code;
        const char *ku, *ar, *fa, *en, *tr;
    } names[] = {
        {"owner", "خاوەن", "المالك", "مالک", "Owner", "Sahip"},
        {"accountant", "ژمێریار", "المحاسب", "حسابدار", "Accountant", "Muhasebeci"},
        {"manager", "بەڕێوەبەر", "المدير", "مدیر", "Manager", "Yönetici"},
        {"cashier", "کاشێر", "أمين الصندوق", "صندوقدار", "Cashier", "Kasiyer"},
        {"warehouse", "کۆگاوان", "أمين المستودع", "انباردار", "Warehouse", "Depocu"},
        {"auditor", "وردبین", "المدقق", "حسابرس", "Auditor", "Denetçi"},
    };
    if (integerOf(role.value(QStringLiteral("is_system"))) == 1) {
        for (const auto &name : names) {
            if (code == QLatin1String(name.code))
                return l(name.ku, name.ar, name.fa, name.en, name.tr);
        }
    }
    return textOf(role, "name");
}

// ---- page ----

QWidget *EnterpriseIntelligenceCenterScreen::makeHero()
{
    m_metricTiles.clear();
    auto *hero = new QWidget;
    auto *column = new QVBoxLayout(hero);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(header());
    column->addWidget(metrics());
    return hero;
}

QWidget *EnterpriseIntelligenceCenterScreen::header()
{
    auto *band = new QFrame;
    band->setObjectName(QStringLiteral("enterpriseHeader"));
    band->setStyleSheet(QStringLiteral("QFrame#enterpriseHeader { border: 1px solid %1; border-radius: 18px; }")
                            .arg(tinted(ZeltoColors::accent, 0.55).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(14, 12, 14, 12);
    row->addWidget(icons::label(hubIcon, ZeltoColors::accent, 34, band));
    auto *titles = new QVBoxLayout;
    auto *heading = new QLabel(l("ناوەندی دامەزراوە و زیرەکی", "مركز المؤسسة والذكاء", "مرکز سازمان و هوشمندی",
                                 "Enterprise & Intelligence Center", "Kurumsal ve Zekâ Merkezi"),
                               band);
    heading->setObjectName(QStringLiteral("enterpriseTitle"));
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.35);
    heading->setFont(font);
    titles->addWidget(heading);
    auto *subtitle = new QLabel(
        l("کۆمپانیا، لق، دەسەڵات، بودجە، پۆرتاڵ و زیرەکی بە پشکنینی مرۆڤ.",
          "الشركات والفروع والصلاحيات والميزانيات والبوابة والذكاء بمراجعة بشرية.",
          "شرکت‌ها، شعبه‌ها، دسترسی، بودجه، پورتال و هوشمندی با بازبینی انسانی.",
          "Companies, branches, access, budgets, portal, API and human-reviewed AI.",
          "Şirketler, şubeler, erişim, bütçeler, portal, API ve insan denetimli yapay zekâ."),
        band);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    auto *reload = new QToolButton(band);
    reload->setObjectName(QStringLiteral("enterpriseRefresh"));
    icons::setButtonIcon(reload, icons::glyph::refresh, ZeltoColors::accent, 22);
    reload->setToolTip(l("نوێکردنەوە", "تحديث", "بازخوانی", "Refresh", "Yenile"));
    connect(reload, &QToolButton::clicked, this, [this] { refresh(); });
    row->addWidget(reload);
    return band;
}

QWidget *EnterpriseIntelligenceCenterScreen::metrics()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("enterpriseMetrics"));
    m_metricGrid = new QGridLayout(box);
    m_metricGrid->setContentsMargins(0, 0, 0, 0);
    m_metricGrid->setSpacing(10);
    const auto value = [this](const char *key) {
        for (const auto &[name, entry] : m_lists.dashboard) {
            if (name == QLatin1String(key))
                return QString::number(integerOf(entry));
        }
        return QStringLiteral("0");
    };
    const struct {
        const char *key;
        char16_t icon;
        QString label;
        QColor color;
    } tiles[] = {
        {"companies", companyIcon, l("کۆمپانیا", "الشركات", "شرکت‌ها", "Companies", "Şirketler"), ZeltoColors::accent},
        {"branches", branchIcon, l("لق", "الفروع", "شعبه‌ها", "Branches", "Şubeler"), ZeltoColors::blue.darker(125)},
        {"active_projects", projectIcon, l("پڕۆژە", "المشاريع", "پروژه‌ها", "Projects", "Projeler"), ZeltoColors::green},
        {"open_insights", insightIcon, l("ئاگاداری", "الملاحظات", "بینش‌ها", "Insights", "İçgörüler"),
         ZeltoColors::orange.darker(150)},
    };
    for (const auto &tile : tiles) {
        auto *card = new MetricCard(tile.label, isolated(value(tile.key)), tile.icon, tile.color);
        card->setProperty("metricKey", QString::fromLatin1(tile.key));
        m_metricTiles << card;
    }
    placeMetrics();
    return box;
}

void EnterpriseIntelligenceCenterScreen::placeMetrics()
{
    if (!m_metricGrid)
        return;
    m_metricColumns = width() > 760 ? 4 : 2;
    int index = 0;
    for (const QPointer<QWidget> &tile : std::as_const(m_metricTiles)) {
        if (!tile)
            continue;
        m_metricGrid->removeWidget(tile);
        m_metricGrid->addWidget(tile, index / m_metricColumns, index % m_metricColumns);
        ++index;
    }
}

QWidget *EnterpriseIntelligenceCenterScreen::panel(const QList<QWidget *> &parts)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QFrame;
    content->setObjectName(QStringLiteral("enterprisePanel"));
    content->setStyleSheet(QStringLiteral("QFrame#enterprisePanel { background: %1; border: 1px solid %2; "
                                          "border-radius: 16px; }")
                               .arg(ZeltoColors::surface().name(), tinted(ZeltoColors::muted, 0.35).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    for (QWidget *part : parts) {
        if (part)
            column->addWidget(part);
    }
    column->addStretch();
    scroll->setWidget(content);
    return scroll;
}

QWidget *EnterpriseIntelligenceCenterScreen::title(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("sectionTitle"));
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QWidget *EnterpriseIntelligenceCenterScreen::note(const QString &text, const QColor &color, bool bold)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    // Grey notes keep the palette's text colour for contrast; warnings take the colour as a band.
    if (color == ZeltoColors::muted) {
        label->setObjectName(QStringLiteral("enterpriseNote"));
    } else {
        label->setObjectName(QStringLiteral("enterpriseWarning"));
        label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 6px 10px; "
                                            "font-weight: %3; }")
                                 .arg(color.name(), ZeltoColors::inkOnAccent.name(),
                                      bold ? QStringLiteral("700") : QStringLiteral("400")));
    }
    return label;
}

QWidget *EnterpriseIntelligenceCenterScreen::listRow(char16_t icon, const QColor &color, const QString &titleText,
                                                     const QString &subtitle, const QList<QWidget *> &trailing)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("enterpriseRow"));
    frame->setStyleSheet(QStringLiteral("QFrame#enterpriseRow { border: 1px solid %1; border-radius: 12px; }")
                             .arg(tinted(color, 0.5).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(icons::label(icon, color, 22, frame));
    auto *column = new QVBoxLayout;
    auto *head = new QLabel(isolated(titleText), frame);
    head->setObjectName(QStringLiteral("rowTitle"));
    QFont font = head->font();
    font.setBold(true);
    head->setFont(font);
    head->setWordWrap(true);
    column->addWidget(head);
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(isolated(subtitle), frame);
        sub->setObjectName(QStringLiteral("rowSubtitle"));
        sub->setWordWrap(true);
        column->addWidget(sub);
    }
    row->addLayout(column, 1);
    for (QWidget *widget : trailing)
        row->addWidget(widget);
    return frame;
}

QPushButton *EnterpriseIntelligenceCenterScreen::button(char16_t icon, const QString &label, const char *objectName,
                                                        std::function<void()> onPress, bool filled)
{
    auto *push = new QPushButton(label);
    push->setObjectName(QString::fromLatin1(objectName));
    icons::setButtonIcon(push, icon, ZeltoColors::inkOnAccent, 18);
    // Main actions are filled; the others share their size with a lighter fill.
    const QColor fill = filled ? ZeltoColors::accent : ZeltoColors::secondary;
    push->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; "
                                       "padding: 6px 14px; font-weight: 700; }")
                            .arg(fill.name(), ZeltoColors::inkOnAccent.name()));
    connect(push, &QPushButton::clicked, this, [onPress = std::move(onPress)] { onPress(); });
    return push;
}

// ---- Organizations ----

QWidget *EnterpriseIntelligenceCenterScreen::organizations()
{
    auto *companyBox = new QComboBox;
    companyBox->setObjectName(QStringLiteral("companyChooser"));
    for (const Row &company : std::as_const(m_lists.companies)) {
        const qint64 id = integerOf(company.value(QStringLiteral("id")));
        companyBox->addItem(textOf(company, "legal_name"), id);
        if (m_selectedCompanyId == id)
            companyBox->setCurrentIndex(companyBox->count() - 1);
    }
    auto *branchBox = new QComboBox;
    branchBox->setObjectName(QStringLiteral("branchChooser"));
    for (const Row &branch : std::as_const(m_lists.branches)) {
        if (integerOf(branch.value(QStringLiteral("company_id"))) != m_selectedCompanyId.value_or(-1))
            continue;
        const qint64 id = integerOf(branch.value(QStringLiteral("id")));
        branchBox->addItem(isolated(textOf(branch, "code")) + QStringLiteral(" • ") + ZeltoFixedNames::shown(textOf(branch, "name")),
                           id);
        if (m_selectedBranchId == id)
            branchBox->setCurrentIndex(branchBox->count() - 1);
    }
    connect(companyBox, &QComboBox::activated, this, [this, companyBox](int index) {
        m_selectedCompanyId = companyBox->itemData(index).toLongLong();
        m_selectedBranchId.reset();
        for (const Row &branch : std::as_const(m_lists.branches)) {
            if (integerOf(branch.value(QStringLiteral("company_id"))) == *m_selectedCompanyId) {
                m_selectedBranchId = integerOf(branch.value(QStringLiteral("id")));
                break;
            }
        }
        QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
    });
    connect(branchBox, &QComboBox::activated, this,
            [this, branchBox](int index) { m_selectedBranchId = branchBox->itemData(index).toLongLong(); });

    auto *form = new QWidget;
    auto *layout = new QFormLayout(form);
    layout->addRow(l("کۆمپانیا", "الشركة", "شرکت", "Company", "Şirket"), companyBox);
    layout->addRow(l("لق", "الفرع", "شعبه", "Branch", "Şube"), branchBox);

    auto *actions = new form_ui::FlowRow;
    actions->add(button(icons::glyph::checkCircle, l("چالاککردن", "تفعيل", "فعال‌سازی", "Activate", "Etkinleştir"),
                        "activateScope", [this] { activateScope(); }, true));
    actions->add(button(icons::glyph::add, l("کۆمپانیا", "شركة", "شرکت", "Company", "Şirket"), "addCompany",
                        [this] { addCompany(); }));
    actions->add(button(icons::glyph::add, l("لق", "فرع", "شعبه", "Branch", "Şube"), "addBranch",
                        [this] { addBranch(); }));
    return panel({title(l("چالاککردنی کۆمپانیا و لق", "تفعيل الشركة والفرع", "فعال‌سازی شرکت و شعبه",
                          "Activate company & branch", "Şirket ve şubeyi etkinleştir")),
                  note(l("هەموو بەڵگە نوێیەکان بە کۆمپانیا و لقی چالاکەوە تۆمار دەکرێن.",
                         "تُسجَّل كل المستندات الجديدة باسم الشركة والفرع النشطين.",
                         "همه اسناد جدید با شرکت و شعبه فعال ثبت می‌شوند.",
                         "Every new document is recorded under the active company and branch.",
                         "Her yeni belge etkin şirket ve şube altında kaydedilir."),
                       ZeltoColors::muted),
                  form, actions});
}

void EnterpriseIntelligenceCenterScreen::activateScope()
{
    if (!m_selectedCompanyId || !m_selectedBranchId)
        return;
    perform(
        [&] {
            m_enterprise.activate(*m_selectedBranchId, *m_selectedCompanyId);
        },
        l("کۆمپانیا و لق چالاک کران.", "تم تفعيل الشركة والفرع.", "شرکت و شعبه فعال شدند.",
          "Company and branch activated.", "Şirket ve şube etkinleştirildi."));
}

void EnterpriseIntelligenceCenterScreen::addCompany()
{
    const std::optional<QString> answer = askText(l("کۆمپانیای نوێ", "شركة جديدة", "شرکت جدید", "New company", "Yeni şirket"),
                                                  l("کۆد | ناوی یاسایی", "الرمز | الاسم القانوني", "کد | نام قانونی",
                                                    "CODE | Legal name", "KOD | Resmî ad"));
    const auto parts = answer ? splitFirst(*answer) : std::nullopt;
    if (!parts)
        return;
    try {
        m_enterprise.createCompany(parts->first, parts->second);
    } catch (const std::exception &error) {
        fail(error);
        return;
    }
    refresh();
}

void EnterpriseIntelligenceCenterScreen::addBranch()
{
    if (!m_selectedCompanyId)
        return;
    const std::optional<QString> answer = askText(l("لقی نوێ", "فرع جديد", "شعبه جدید", "New branch", "Yeni şube"),
                                                  l("کۆد | ناوی لق", "الرمز | اسم الفرع", "کد | نام شعبه",
                                                    "CODE | Branch name", "KOD | Şube adı"));
    const auto parts = answer ? splitFirst(*answer) : std::nullopt;
    if (!parts)
        return;
    try {
        m_enterprise.createBranch(parts->first, *m_selectedCompanyId, parts->second);
    } catch (const std::exception &error) {
        fail(error);
        return;
    }
    refresh();
}

// ---- Controls ----

QWidget *EnterpriseIntelligenceCenterScreen::controls()
{
    auto *chips = new form_ui::FlowRow;
    chips->setObjectName(QStringLiteral("roleChips"));
    for (const Row &role : std::as_const(m_lists.roles)) {
        auto *chip = new QLabel(roleName(role) + QStringLiteral(" • ")
                                + isolated(QString::number(integerOf(role.value(QStringLiteral("permission_count"))))));
        chip->setObjectName(QStringLiteral("roleChip"));
        chip->setToolTip(m_enterprise.rolePermissions(integerOf(role.value(QStringLiteral("id")))).join(QStringLiteral(", ")));
        chip->setStyleSheet(QStringLiteral("QLabel#roleChip { border: 1px solid %1; border-radius: 12px; padding: 4px 10px; }")
                                .arg(ZeltoColors::accent.name()));
        chips->add(chip);
    }
    QList<QWidget *> parts{
        title(l("ڕۆڵەکان و جیاکردنەوەی ئەرکەکان", "الأدوار وفصل المهام", "نقش‌ها و تفکیک وظایف",
                "Roles & segregation of duties", "Roller ve görev ayrımı")),
        chips,
        note(l("ئەم بەرنامەیە تەنها وشەی نهێنی بەڕێوەبەر بۆ کردارە هەستیارەکان دەپشکنێت (بەکارهێنەری نوێ، توکن، بەستەری "
               "دەرەکی، پەسەندکردنی بەڵگە). ڕۆڵ و دەسەڵاتەکان بۆ تۆمارن و لە کاتی چوونەژوورەوەدا ناپشکنرێن.",
               "لا يفرض البرنامج إلا رمز المدير على الإجراءات الحساسة (مستخدم جديد، رمز وصول، ربط خارجي، اعتماد مستند). "
               "الأدوار والصلاحيات للتوثيق ولا تُفحص عند الدخول.",
               "این برنامه فقط رمز مدیر را برای کارهای حساس بررسی می‌کند (کاربر جدید، توکن، اتصال بیرونی، تأیید سند). "
               "نقش‌ها و مجوزها برای ثبت هستند و هنگام ورود بررسی نمی‌شوند.",
               "The program enforces only the manager PIN, on sensitive actions (new users, portal tokens, webhooks, "
               "approving documents). Roles and permissions are kept for your records and are not checked at sign-in.",
               "Program yalnızca hassas işlemlerde yönetici PIN'ini denetler (yeni kullanıcı, portal anahtarı, webhook, "
               "belge onayı). Roller ve yetkiler kayıt içindir, girişte denetlenmez."),
             ZeltoColors::orange, true),
    };
    auto *userActions = new form_ui::FlowRow;
    userActions->add(button(personIcon, l("بەکارهێنەر و ڕۆڵ زیاد بکە", "إضافة مستخدم ودور", "افزودن کاربر و نقش",
                                          "Add user && role", "Kullanıcı ve rol ekle"),
                            "addUser", [this] { createUser(); }, true));
    parts << userActions;
    for (const Row &user : std::as_const(m_lists.users)) {
        const QString roles = textOf(user, "roles");
        parts << listRow(icons::glyph::person, ZeltoColors::blue, textOf(user, "display_name"),
                         isolated(textOf(user, "username"))
                             + (roles.isEmpty() ? QString() : QStringLiteral(" • ") + isolated(roles)));
    }
    auto *aging = new QLabel(isolated(QString::number(m_lists.aging.size())) + QLatin1Char(' ')
                             + l("وەسڵی کراوەی دابینکەر", "فواتير موردين مفتوحة", "صورتحساب باز تأمین‌کننده",
                                 "open supplier bills", "açık tedarikçi faturası"));
    aging->setObjectName(QStringLiteral("agingCount"));
    QFont bold = aging->font();
    bold.setBold(true);
    aging->setFont(bold);
    parts << title(l("قەرزی دابینکەران", "أعمار الذمم الدائنة", "سن بدهی‌ها", "Payable aging", "Borç yaşlandırma"))
          << aging;
    return panel(parts);
}

void EnterpriseIntelligenceCenterScreen::createUser()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("enterpriseNewUser"));
    dialog.setModal(true);
    dialog.setWindowTitle(l("بەکارهێنەری نوێ", "مستخدم جديد", "کاربر جدید", "New user", "Yeni kullanıcı"));
    dialog.setLayoutDirection(layoutDirection());
    auto *column = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout;
    auto *username = new QLineEdit(&dialog);
    username->setObjectName(QStringLiteral("userName"));
    auto *display = new QLineEdit(&dialog);
    display->setObjectName(QStringLiteral("userDisplayName"));
    auto *pin = new QLineEdit(&dialog);
    pin->setObjectName(QStringLiteral("userPin"));
    pin->setEchoMode(QLineEdit::Password);
    auto *role = new QComboBox(&dialog);
    role->setObjectName(QStringLiteral("userRole"));
    role->addItem(l("ڕۆڵێک هەڵبژێرە", "اختر دوراً", "یک نقش انتخاب کنید", "Choose a role", "Bir rol seçin"), 0);
    for (const Row &entry : std::as_const(m_lists.roles))
        role->addItem(roleName(entry), integerOf(entry.value(QStringLiteral("id"))));
    form->addRow(l("ناوی چوونەژوورەوە", "اسم الدخول", "نام کاربری", "Username", "Kullanıcı adı"), username);
    form->addRow(l("ناوی پیشاندان", "الاسم الظاهر", "نام نمایشی", "Display name", "Görünen ad"), display);
    form->addRow(l("ڕۆڵ", "الدور", "نقش", "Role", "Rol"), role);
    form->addRow(l("وشەی نهێنی (ئارەزوومەندانە)", "الرمز السري (اختياري)", "رمز (اختیاری)", "PIN (optional)",
                   "PIN (isteğe bağlı)"),
                 pin);
    column->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(l("پاشگەزبوونەوە", "إلغاء", "انصراف", "Cancel", "İptal"), &dialog);
    cancel->setObjectName(QStringLiteral("userCancel"));
    auto *save = new QPushButton(l("بەردەوامبوون", "متابعة", "ادامه", "Continue", "Devam"), &dialog);
    save->setObjectName(QStringLiteral("userSave"));
    save->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    // The owner picks the role; nothing is assigned silently.
    const auto update = [=] {
        save->setEnabled(role->currentData().toLongLong() > 0 && !username->text().trimmed().isEmpty()
                         && !display->text().trimmed().isEmpty());
    };
    connect(role, &QComboBox::currentIndexChanged, &dialog, update);
    connect(username, &QLineEdit::textChanged, &dialog, update);
    connect(display, &QLineEdit::textChanged, &dialog, update);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::optional<std::function<bool()>> check = managerApproval();
    if (!check)
        return;
    const QString owner = m_state.ownerName.trimmed();
    perform(
        [&] {
            m_enterprise.createUserWithRole(display->text(), username->text(), role->currentData().toLongLong(),
                                            m_selectedBranchId, owner.isEmpty() ? QStringLiteral("Owner") : owner,
                                            pin->text(), *check);
        },
        l("بەکارهێنەر دروست کرا.", "تم إنشاء المستخدم.", "کاربر ایجاد شد.", "User created.", "Kullanıcı oluşturuldu."));
}

// ---- Planning ----

QWidget *EnterpriseIntelligenceCenterScreen::planning()
{
    auto *head = new QWidget;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->addWidget(title(l("بەڵگە دووبارەبووەکان", "المستندات المتكررة", "اسناد تکرارشونده", "Recurring documents",
                               "Yinelenen belgeler")),
                       1);
    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("addRecurring"));
    icons::setButtonIcon(add, alarmIcon, ZeltoColors::accent, 22);
    connect(add, &QToolButton::clicked, this, [this] { createRecurringTemplate(); });
    headRow->addWidget(add);
    headRow->addWidget(button(playIcon, l("دروستکردنی کاتی هاتوو", "إنشاء المستحق", "ایجاد موارد سررسید",
                                          "Generate due", "Vadesi geleni oluştur"),
                              "generateDue", [this] { generateRecurringDue(); }, true));

    QList<QWidget *> parts{head,
                           note(l("هیچ بەڵگەیەک خۆکارانە تۆمار ناکرێت؛ هەر جارێک پێویستی بە پەسەندکردن هەیە.",
                                  "لا يُرحَّل شيء تلقائياً؛ كل تكرار يحتاج إلى اعتماد.",
                                  "هیچ سندی خودکار ثبت نمی‌شود؛ هر مورد به تأیید نیاز دارد.",
                                  "Nothing posts automatically; every occurrence requires approval.",
                                  "Hiçbir şey kendiliğinden işlenmez; her tekrar onay gerektirir."),
                                ZeltoColors::muted)};
    const auto typeName = [this](const QString &type) {
        return type == QLatin1String("invoice") ? l("وەسڵ", "فاتورة", "فاکتور", "invoice", "fatura")
                                                : l("خەرجی", "مصروف", "هزینه", "expense", "gider");
    };
    const auto frequencyName = [this](const QString &frequency) {
        if (frequency == QLatin1String("daily"))
            return l("ڕۆژانە", "يومي", "روزانه", "daily", "günlük");
        if (frequency == QLatin1String("weekly"))
            return l("هەفتانە", "أسبوعي", "هفتگی", "weekly", "haftalık");
        if (frequency == QLatin1String("yearly"))
            return l("ساڵانە", "سنوي", "سالانه", "yearly", "yıllık");
        return l("مانگانە", "شهري", "ماهانه", "monthly", "aylık");
    };
    const auto statusName = [this](const QString &status) {
        if (status == QLatin1String("archived"))
            return l("ئەرشیفکراو", "مؤرشف", "بایگانی", "archived", "arşivlendi");
        if (status == QLatin1String("paused"))
            return l("ڕاگیراو", "موقوف", "متوقف", "paused", "duraklatıldı");
        return l("چالاک", "نشط", "فعال", "active", "etkin");
    };
    for (const Row &entry : m_lists.templates.mid(0, 8)) {
        auto *chip = new QLabel(statusName(textOf(entry, "status")));
        chip->setObjectName(QStringLiteral("templateStatus"));
        parts << listRow(repeatIcon, ZeltoColors::accent,
                         isolated(textOf(entry, "template_code")) + QStringLiteral(" • ") + textOf(entry, "title"),
                         typeName(textOf(entry, "document_type")) + QStringLiteral(" • ")
                             + frequencyName(textOf(entry, "frequency")) + QStringLiteral(" • ")
                             + isolated(textOf(entry, "next_run_on")),
                         {chip});
    }
    for (const Row &occurrence : m_lists.occurrences.mid(0, 8)) {
        auto *reject = new QToolButton;
        reject->setObjectName(QStringLiteral("rejectOccurrence"));
        icons::setButtonIcon(reject, icons::glyph::close, ZeltoColors::error, 22);
        reject->setToolTip(l("ڕەتکردنەوە", "رفض", "رد", "Reject", "Reddet"));
        connect(reject, &QToolButton::clicked, this, [this, occurrence] { reviewRecurring(occurrence, false); });
        auto *approve = new QToolButton;
        approve->setObjectName(QStringLiteral("approveOccurrence"));
        icons::setButtonIcon(approve, icons::glyph::check, ZeltoColors::green, 22);
        approve->setToolTip(l("پەسەندکردن", "اعتماد", "تأیید", "Approve", "Onayla"));
        connect(approve, &QToolButton::clicked, this, [this, occurrence] { reviewRecurring(occurrence, true); });
        parts << listRow(approvalIcon, ZeltoColors::orange, textOf(occurrence, "title"),
                         isolated(textOf(occurrence, "scheduled_for")) + QStringLiteral(" • ")
                             + typeName(textOf(occurrence, "document_type")),
                         {reject, approve});
    }
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    parts << divider;

    auto *projectHead = new QWidget;
    auto *projectRow = new QHBoxLayout(projectHead);
    projectRow->setContentsMargins(0, 0, 0, 0);
    projectRow->addWidget(title(l("قازانجی پڕۆژە", "ربحية المشاريع", "سودآوری پروژه", "Project profitability",
                                  "Proje kârlılığı")),
                          1);
    auto *addProject = new QToolButton;
    addProject->setObjectName(QStringLiteral("addProject"));
    icons::setButtonIcon(addProject, icons::glyph::add, ZeltoColors::accent, 22);
    connect(addProject, &QToolButton::clicked, this, [this] { createProject(); });
    projectRow->addWidget(addProject);
    parts << projectHead;
    for (const Row &project : m_lists.projects.mid(0, 20)) {
        auto *profit = new QLabel(isolated(textOf(project, "profit_minor") + QLatin1Char(' ') + textOf(project, "currency")));
        QFont font = profit->font();
        font.setBold(true);
        profit->setFont(font);
        parts << listRow(projectIcon, ZeltoColors::green,
                         isolated(textOf(project, "project_no")) + QStringLiteral(" • ") + textOf(project, "name"),
                         l("داهات", "الإيراد", "درآمد", "Revenue", "Gelir") + QLatin1Char(' ')
                             + isolated(textOf(project, "revenue_minor")) + QStringLiteral(" • ")
                             + l("تێچوو", "التكلفة", "هزینه", "Cost", "Maliyet") + QLatin1Char(' ')
                             + isolated(textOf(project, "cost_minor")),
                         {profit});
    }
    if (m_lists.projects.isEmpty())
        parts << note(l("هێشتا پڕۆژە نییە.", "لا توجد مشاريع بعد.", "هنوز پروژه‌ای نیست.", "No projects yet.",
                        "Henüz proje yok."),
                      ZeltoColors::muted);
    return panel(parts);
}

void EnterpriseIntelligenceCenterScreen::createRecurringTemplate()
{
    const std::optional<QString> answer = askText(
        l("بەڵگەی دووبارەبووەوە", "مستند متكرر", "سند تکرارشونده", "Recurring document", "Yinelenen belge"),
        l("وەسڵ | ناونیشان | مانگانە | ژمارەی کڕیار | بڕ | دراو\nخەرجی | ناونیشان | مانگانە | پۆل | بڕ | دراو",
          "invoice | العنوان | monthly | رقم العميل | المبلغ | IQD\nexpense | العنوان | monthly | الفئة | المبلغ | IQD",
          "invoice | عنوان | monthly | شناسه مشتری | مبلغ | IQD\nexpense | عنوان | monthly | دسته | مبلغ | IQD",
          "invoice | title | monthly | customer_id | amount | IQD\nexpense | title | monthly | category | amount | IQD",
          "invoice | başlık | monthly | customer_id | tutar | IQD\nexpense | başlık | monthly | kategori | tutar | IQD"));
    if (!answer)
        return;
    QStringList pieces = answer->split(QLatin1Char('|'));
    for (QString &piece : pieces)
        piece = piece.trimmed();
    if (pieces.size() != 6) {
        message(l("فۆرماتەکە دروست نییە.", "الصيغة غير صحيحة.", "قالب نادرست است.", "Invalid format.", "Geçersiz biçim."),
                true);
        return;
    }
    // Kinds and frequencies may be typed in the page's language too.
    const auto word = [](const QString &typed, std::initializer_list<std::pair<const char *, const char *>> names) {
        const QString lower = typed.toLower();
        for (const auto &[code, local] : names) {
            if (lower == QLatin1String(code) || lower == QString::fromUtf8(local))
                return QString::fromLatin1(code);
        }
        return lower;
    };
    const QString kind = word(pieces[0], {{"invoice", "وەسڵ"}, {"expense", "خەرجی"}});
    const QString frequency = word(pieces[2], {{"daily", "ڕۆژانە"}, {"weekly", "هەفتانە"}, {"monthly", "مانگانە"},
                                               {"yearly", "ساڵانە"}});
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(pieces[4]).hasMatch()) {
        message(l("بڕی پارە دروست نییە.", "المبلغ غير صحيح.", "مبلغ نادرست است.", "Invalid amount.", "Geçersiz tutar."),
                true);
        return;
    }
    core::JsonValue payload = core::JsonValue::object({{QStringLiteral("amount"), pieces[4].toDouble()},
                                                       {QStringLiteral("currency"), pieces[5].toUpper()}});
    if (kind == QLatin1String("invoice")) {
        bool whole = false;
        const qint64 customer = pieces[3].toLongLong(&whole);
        payload.insert(QStringLiteral("customer_id"), whole ? customer : qint64(0));
    } else if (kind == QLatin1String("expense")) {
        payload.insert(QStringLiteral("category"), pieces[3]);
    }
    perform(
        [&] {
            m_recurring.createTemplate(m_state.ownerEmail, QStringLiteral("REC-") + QString::number(core::Clock::epochMillis()),
                                       kind, core::Clock::now(), frequency, payload, pieces[1]);
        },
        l("خشتەی دووبارەبووەوە زیاد کرا.", "تمت إضافة الجدول المتكرر.", "برنامه تکرار افزوده شد.",
          "Recurring schedule added.", "Yineleme planı eklendi."));
}

void EnterpriseIntelligenceCenterScreen::generateRecurringDue()
{
    int created = 0;
    try {
        created = m_recurring.generateDue(m_state.ownerEmail);
    } catch (const std::exception &error) {
        fail(error);
        return;
    }
    QPointer<EnterpriseIntelligenceCenterScreen> self(this);
    refresh();
    if (self)
        message(isolated(QString::number(created))
                + l(" بەڵگە نێردرا بۆ پەسەندکردن.", " مستند أُرسل للاعتماد.", " سند برای تأیید فرستاده شد.",
                    " document(s) sent for approval.", " belge onaya gönderildi."));
}

void EnterpriseIntelligenceCenterScreen::reviewRecurring(const Row &occurrence, bool approve)
{
    const std::optional<QString> answer
        = askText(approve ? l("پەسەندکردن", "اعتماد", "تأیید", "Approve", "Onayla")
                          : l("ڕەتکردنەوە", "رفض", "رد", "Reject", "Reddet"),
                  l("هۆکاری بڕیار", "سبب القرار", "دلیل تصمیم", "Decision reason", "Karar gerekçesi"));
    if (!answer || answer->size() < 5)
        return;
    const std::optional<std::function<bool()>> check = managerApproval();
    if (!check)
        return;
    QString warning;
    try {
        warning = m_recurring.reviewOccurrence(m_state.ownerEmail, approve, integerOf(occurrence.value(QStringLiteral("id"))),
                                               *answer, *check);
    } catch (const std::exception &error) {
        fail(error);
        return;
    }
    QPointer<EnterpriseIntelligenceCenterScreen> self(this);
    refresh();
    if (self && !warning.isEmpty())
        message(warning, true);
}

void EnterpriseIntelligenceCenterScreen::createProject()
{
    const std::optional<QString> answer
        = askText(l("پڕۆژەی نوێ", "مشروع جديد", "پروژه جدید", "New project", "Yeni proje"),
                  l("PRJ-001 | ناوی پڕۆژە", "PRJ-001 | اسم المشروع", "PRJ-001 | نام پروژه", "PRJ-001 | Project name",
                    "PRJ-001 | Proje adı"));
    const auto parts = answer ? splitFirst(*answer) : std::nullopt;
    if (!parts)
        return;
    try {
        m_enterprise.createProject(parts->second, parts->first);
    } catch (const std::exception &error) {
        fail(error);
        return;
    }
    refresh();
}

// ---- Portal & API ----

QWidget *EnterpriseIntelligenceCenterScreen::portal()
{
    auto *actions = new form_ui::FlowRow;
    actions->add(button(keyIcon, l("توکنی کڕیار", "رمز العميل", "توکن مشتری", "Customer token", "Müşteri anahtarı"),
                        "issueToken", [this] { issuePortalToken(); }, true));
    actions->add(button(linkIcon, l("بەستەری دەرەکیی HTTPS", "ربط HTTPS خارجي", "اتصال بیرونی HTTPS", "HTTPS Webhook",
                                    "Harici HTTPS bağlantısı"),
                        "registerWebhook", [this] { registerWebhook(); }));
    QList<QWidget *> parts{
        title(l("پۆرتاڵ و پەیوەندی دەرەکی", "البوابة والتكاملات", "پورتال و یکپارچه‌سازی", "Portal & integrations",
                "Portal ve entegrasyonlar")),
        note(l("توکن و نهێنییەکان تەنها یەک جار کۆپی دەکرێن و دوای نیو خولەک لە کۆپیکراوەکان دەسڕدرێنەوە؛ تەنها "
               "پوختەکەیان هەڵدەگیرێت.",
               "تُنسخ الرموز والأسرار مرة واحدة وتُمسح من الحافظة بعد نصف دقيقة؛ يُحفظ ملخصها فقط.",
               "توکن‌ها و رمزها فقط یک بار کپی می‌شوند و پس از نیم دقیقه از حافظه پاک می‌شوند؛ فقط چکیده آنها نگه داشته "
               "می‌شود.",
               "Tokens and secrets are shown once; only their hashes are stored. The clipboard is cleared after 30 "
               "seconds.",
               "Anahtarlar ve gizli değerler bir kez gösterilir; yalnızca özetleri saklanır. Pano 30 saniye sonra "
               "temizlenir."),
             ZeltoColors::muted),
        actions,
        note(l("تێبینی: خزمەتگوزاری پۆرتاڵ و ناردنی ڕووداوەکان پێویستیان بە ڕاژەکارێکی تایبەت هەیە.",
               "ملاحظة: الاستضافة والإرسال الخارجي يتطلبان نشر خادم.",
               "توجه: میزبانی و ارسال بیرونی به استقرار سرور نیاز دارد.",
               "Note: hosting and outbound delivery require server deployment.",
               "Not: barındırma ve dışa gönderim sunucu kurulumu gerektirir."),
             ZeltoColors::orange, true),
    };
    if (!m_lists.tokens.isEmpty())
        parts << title(l("توکنەکانی کڕیار", "رموز العملاء", "توکن‌های مشتری", "Customer tokens", "Müşteri anahtarları"));
    for (const Row &token : std::as_const(m_lists.tokens)) {
        const QString state = textOf(token, "state");
        QString stateText;
        QColor color = ZeltoColors::green;
        if (state == QLatin1String("revoked")) {
            stateText = l("هەڵوەشێندراوە", "ملغى", "باطل‌شده", "revoked", "iptal edildi");
            color = ZeltoColors::error;
        } else if (state == QLatin1String("expired")) {
            stateText = l("بەسەرچووە", "منتهي", "منقضی", "expired", "süresi doldu");
            color = ZeltoColors::orange;
        } else {
            stateText = l("چالاک", "نشط", "فعال", "active", "etkin");
        }
        QList<QWidget *> trailing;
        if (state == QLatin1String("active"))
            trailing << button(blockIcon, l("هەڵوەشاندنەوە", "إلغاء", "ابطال", "Revoke", "İptal et"), "revokeToken",
                               [this, token] { revokePortalToken(token); });
        const QString customer = textOf(token, "customer_name");
        parts << listRow(keyIcon, color,
                         (customer.isEmpty() ? QStringLiteral("#") + isolated(textOf(token, "party_id")) : customer)
                             + QStringLiteral(" • ") + stateText,
                         l("بەسەرچوون", "ينتهي", "انقضا", "Expires", "Bitiş") + QLatin1Char(' ')
                             + isolated(textOf(token, "expires_at").left(10)),
                         trailing);
    }
    return panel(parts);
}

void EnterpriseIntelligenceCenterScreen::issuePortalToken()
{
    const std::optional<QString> answer
        = askText(l("توکنی پۆرتاڵی کڕیار", "رمز بوابة العميل", "توکن پورتال مشتری", "Customer portal token",
                    "Müşteri portalı anahtarı"),
                  l("ناسنامەی کڕیار", "رقم العميل", "شناسه مشتری", "Customer ID", "Müşteri numarası"));
    bool whole = false;
    const qint64 customerId = answer.value_or(QString()).toLongLong(&whole);
    if (!whole)
        return;
    const std::optional<std::function<bool()>> check = managerApproval();
    if (!check)
        return;
    try {
        const QString token = m_enterprise.issuePortalToken(customerId, QStringLiteral("Customer self-service"),
                                                            EnterpriseIntelligenceService::kDefaultPortalTokenDays, *check);
        enterprise_ui::copySecret(token);
    } catch (const std::exception &error) {
        fail(error);
        return;
    }
    QPointer<EnterpriseIntelligenceCenterScreen> self(this);
    refresh();
    if (self)
        message(l("توکن تەنها ئەم جارە کۆپی کرا؛ دوای نیو خولەک دەسڕدرێتەوە.",
                  "نُسخ الرمز لمرة واحدة؛ يُمسح بعد نصف دقيقة.", "توکن یک‌بار کپی شد؛ پس از نیم دقیقه پاک می‌شود.",
                  "One-time token copied.", "Tek kullanımlık anahtar kopyalandı."));
}

void EnterpriseIntelligenceCenterScreen::revokePortalToken(const Row &token)
{
    const std::optional<std::function<bool()>> check = managerApproval();
    if (!check)
        return;
    perform(
        [&] {
            m_enterprise.revokePortalToken(integerOf(token.value(QStringLiteral("id"))), *check);
        },
        l("توکن هەڵوەشێندرایەوە.", "تم إلغاء الرمز.", "توکن باطل شد.", "Token revoked.", "Anahtar iptal edildi."));
}

void EnterpriseIntelligenceCenterScreen::registerWebhook()
{
    const std::optional<QString> answer = askText(
        l("بەستەری دەرەکیی HTTPS", "ربط HTTPS خارجي", "اتصال بیرونی HTTPS", "HTTPS Webhook", "Harici HTTPS bağlantısı"),
        QStringLiteral("https://…"));
    if (!answer)
        return;
    const std::optional<std::function<bool()>> check = managerApproval();
    if (!check)
        return;
    try {
        const WebhookRegistration registration
            = m_enterprise.registerWebhook(*answer, QStringLiteral("business.document.posted"), *check);
        enterprise_ui::copySecret(registration.secret);
    } catch (const std::exception &error) {
        fail(error);
        return;
    }
    message(l("نهێنی واژۆکردن کۆپی کرا؛ دووبارە پیشان نادرێت.", "نُسخ سر التوقيع؛ لن يظهر مرة أخرى.",
              "رمز امضا کپی شد؛ دوباره نمایش داده نمی‌شود.", "Signing secret copied; it will not be shown again.",
              "İmza anahtarı kopyalandı; bir daha gösterilmeyecek."));
}

// ---- Intelligence ----

QWidget *EnterpriseIntelligenceCenterScreen::intelligence()
{
    auto *actions = new form_ui::FlowRow;
    actions->add(button(scanIcon, l("پشکنینی مەترسی", "فحص المخاطر", "بررسی ریسک", "Risk scan", "Risk taraması"),
                        "riskScan", [this] { runRiskScan(); }, true));
    actions->add(button(chartIcon, l("پێشبینی پارەی نەختینە", "توقع التدفق النقدي", "پیش‌بینی جریان نقد", "Cash-flow",
                                     "Nakit akışı"),
                        "cashFlow", [this] { forecastCashflow(); }));
    actions->add(button(chatIcon, l("پرسیار", "اسأل", "پرسش", "Ask", "Sor"), "askData", [this] { askBusiness(); }));
    QList<QWidget *> parts{
        title(l("زیرەکی بە کۆنترۆڵی مرۆڤ", "ذكاء تحت رقابة بشرية", "هوشمندی با کنترل انسانی",
                "Human-controlled intelligence", "İnsan denetimli zekâ")),
        note(l("زیرەکی هیچ تۆمار یان پارەدانێک ناکات؛ تەنها ڕەشنووس و ئاگاداری دروست دەکات.",
               "لا يرحّل الذكاء قيوداً أو دفعات؛ ينشئ مسودات وملاحظات فقط.",
               "هوشمندی هیچ سند یا پرداختی ثبت نمی‌کند؛ فقط پیش‌نویس و مشاهده می‌سازد.",
               "AI never posts journals or payments; it creates drafts and observations only.",
               "Yapay zekâ yevmiye ya da ödeme işlemez; yalnızca taslak ve gözlem oluşturur."),
             ZeltoColors::muted),
        actions,
    };
    for (const Row &insight : m_lists.insights.mid(0, 12)) {
        const bool critical = textOf(insight, "severity") == QLatin1String("critical");
        parts << listRow(critical ? 0xe000 : icons::glyph::warning, critical ? ZeltoColors::error : ZeltoColors::orange,
                         textOf(insight, "title"), textOf(insight, "detail"));
    }
    return panel(parts);
}

void EnterpriseIntelligenceCenterScreen::runRiskScan()
{
    int evaluated = 0;
    try {
        evaluated = m_enterprise.detectRisks();
    } catch (const std::exception &error) {
        fail(error);
        return;
    }
    QPointer<EnterpriseIntelligenceCenterScreen> self(this);
    refresh();
    if (self)
        message(isolated(QString::number(evaluated)) + QLatin1Char(' ')
                + l("ئاگاداری هەڵسەنگێندرا.", "ملاحظة خطر قُيّمت.", "مشاهده ریسک ارزیابی شد.",
                    "risk observations evaluated.", "risk gözlemi değerlendirildi."));
}

void EnterpriseIntelligenceCenterScreen::forecastCashflow()
{
    perform(
        [&] {
            m_enterprise.forecastCashflow();
        },
        l("پێشبینی پارەی نەختینە نوێ کرایەوە.", "تم تحديث توقع التدفق النقدي.", "پیش‌بینی جریان نقد به‌روز شد.",
          "Cash-flow forecast updated.", "Nakit akışı tahmini güncellendi."));
}

void EnterpriseIntelligenceCenterScreen::askBusiness()
{
    const std::optional<QString> answer
        = askText(l("پرسیار لە داتا", "اسأل البيانات", "پرسش از داده‌ها", "Ask the data", "Verilere sor"),
                  l("فرۆشتنی ئەم مانگە چەندە؟", "كم مبيعات هذا الشهر؟", "فروش این ماه چقدر است؟",
                    "How much are this month sales?", "Bu ayın satışları ne kadar?"));
    if (!answer)
        return;
    try {
        message(answerText(m_enterprise.askReadOnly(*answer)));
    } catch (const std::exception &error) {
        fail(error);
    }
}
