#include "screens/globalization/globalization_control_center_screen.h"

#include "state/app_state.h"
#include "core/app_version.h"
#include "core/errors.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "services/pdf/globalization_pdf_service.h"
#include "services/pdf/pdf_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/text.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using form_ui::isolated;

namespace {

QFont scaled(QFont font, double factor, bool bold)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

QString text(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

} // namespace

GlobalizationControlCenterScreen::GlobalizationControlCenterScreen(AppState &state, int initialTab, QWidget *parent)
    : CentreFrame(state, QStringLiteral("global"), parent)
    , m_tab(std::clamp(initialTab, 0, 4))
{
    setObjectName(QStringLiteral("globalizationCenter"));
    failureText()->setObjectName(QStringLiteral("globalErrorText"));
    presentReport = [this](const QByteArray &bytes, const QString &number) {
        PdfService::previewBytes(this, bytes, number,
                                 pick("ڕاپۆرتی ئامادەیی جیهانی", "تقرير الجاهزية العالمية", "گزارش آمادگی جهانی",
                                      "Global readiness report"),
                                 GlobalizationPdfService::fileNamePrefix);
    };
    const auto label = [this](const char *ku, const char *ar, const char *fa, const char *en) {
        return [this, ku, ar, fa, en] { return pick(ku, ar, fa, en); };
    };
    setUp({
              {0xe871, label("پوختە", "نظرة عامة", "خلاصه", "Overview"), [this] { return overviewTab(); }},
              {0xe55f, label("وڵاتەکان", "الأسواق", "بازارها", "Markets"), [this] { return marketsTab(); }},
              {0xe227, label("دراو", "المال", "پول", "Money"), [this] { return moneyTab(); }},
              {icons::glyph::translate, label("زمان", "اللغات", "زبانها", "Languages"), [this] { return languagesTab(); }},
              {icons::glyph::shield, label("پابەندی", "الامتثال", "انطباق", "Compliance"), [this] { return complianceTab(); }},
          },
          ZeltoColors::accent);
    tabs()->setCurrentIndex(m_tab);
}

QString GlobalizationControlCenterScreen::pick(const char *ku, const char *ar, const char *fa, const char *en) const
{
    return ZeltoI18n::pick(QString::fromUtf8(ku), QString::fromUtf8(ar), QString::fromUtf8(fa), QString::fromUtf8(en),
                           QString(), m_state.language());
}

QString GlobalizationControlCenterScreen::storedWord(const QString &word) const
{
    if (!ZeltoI18n::isRtl(m_state.language()))
        return word;
    struct Form
    {
        const char *stored, *ku, *ar, *fa;
    };
    static const Form forms[] = {
        {"active", "چالاک", "نشط", "فعال"},
        {"builtin", "ناوخۆیی", "مدمج", "داخلی"},
        {"certified", "پەسەندکراو", "معتمد", "تأییدشده"},
        {"disabled", "ناچالاک", "معطّل", "غیرفعال"},
        {"draft", "ڕەشنووس", "مسودة", "پیش‌نویس"},
        {"export_only", "تەنها هەناردەکردن", "تصدير فقط", "فقط خروجی"},
        {"incomplete", "ناتەواو", "غير مكتمل", "ناقص"},
        {"installed", "دامەزراو", "مثبّت", "نصب‌شده"},
        {"ltr", "چەپ بۆ ڕاست", "من اليسار إلى اليمين", "چپ به راست"},
        {"manual", "دەستی", "يدوي", "دستی"},
        {"posted", "تۆمارکراو", "مُرحّل", "ثبت‌شده"},
        {"production", "ئامادەی کارکردن", "جاهز للإنتاج", "آماده تولید"},
        {"rtl", "ڕاست بۆ چەپ", "من اليمين إلى اليسار", "راست به چپ"},
    };
    const QString key = word.trimmed().toLower();
    for (const Form &form : forms) {
        if (key == QLatin1String(form.stored))
            return pick(form.ku, form.ar, form.fa, form.stored);
    }
    // The seeded compliance adapters are named "<country> — accountant-reviewed export".
    static const QString reviewed = QString::fromUtf8(" — accountant-reviewed export");
    if (word.endsWith(reviewed)) {
        const QString country = word.left(word.size() - reviewed.size());
        for (const QVariantMap &row : m_lists.countries) {
            if (row.value(QStringLiteral("name_en")).toString() == country) {
                const QString name = GlobalizationService::localizedCountryName(row, m_state.language());
                return (name.trimmed().isEmpty() ? country : name)
                     + pick(" — هەناردەی پێداچووەوە لەلایەن ژمێریار", " — تصدير يراجعه المحاسب",
                            " — خروجی بازبینی‌شده توسط حسابدار", " — accountant-reviewed export");
            }
        }
    }
    return word;
}

QString GlobalizationControlCenterScreen::actor() const
{
    const QString email = m_state.ownerEmail.trimmed();
    return email.isEmpty() ? QStringLiteral("local-user") : email;
}

GlobalizationService &GlobalizationControlCenterScreen::service() const
{
    return *m_state.globalization;
}

QString GlobalizationControlCenterScreen::currencyLabel(const QVariantMap &currency, const QString &language)
{
    const QString code = text(currency, "code");
    const QString name = text(currency, "name_en").trimmed();
    if (language == QLatin1String("en") && !name.isEmpty())
        return code + QStringLiteral(" • ") + name;
    return code;
}

std::optional<double> GlobalizationControlCenterScreen::parseRate(const QString &typed)
{
    bool ok = false;
    const double value = QString(typed).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

CentreFrame::Read GlobalizationControlCenterScreen::reading()
{
    return [this](DatabaseService &database) -> Landing {
        GlobalizationService s(database);
        auto read = std::make_shared<Lists>(Lists{s.activeProfile(), s.countries(), s.currencies(), s.languagePacks(),
                                                  s.exchangeRates(), s.adapters(), s.documentProfiles(),
                                                  s.revaluationRuns()});
        return [this, read] { m_lists = std::move(*read); };
    };
}

QWidget *GlobalizationControlCenterScreen::makeHero()
{
    auto *band = new QWidget;
    // The title bar with the report and refresh actions.
    auto *bar = new QHBoxLayout(band);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(icons::label(0xe894, ink(ZeltoColors::accent), 30, band));
    auto *title = new QLabel(pick("ناوەندی جیهانیکردن", "مركز العولمة", "مرکز جهانیسازی", "Globalization Center"), band);
    title->setObjectName(QStringLiteral("globalTitle"));
    title->setFont(scaled(title->font(), 1.35, true));
    bar->addWidget(title, 1);
    auto *pdf = new QToolButton(band);
    pdf->setObjectName(QStringLiteral("globalReport"));
    icons::setButtonIcon(pdf, 0xe415, ZeltoColors::accent, 22);
    pdf->setToolTip(QStringLiteral("PDF"));
    connect(pdf, &QToolButton::clicked, this, [this] { exportReport(); });
    bar->addWidget(pdf);
    auto *refresh = new QToolButton(band);
    refresh->setObjectName(QStringLiteral("globalRefresh"));
    icons::setButtonIcon(refresh, icons::glyph::refresh, ZeltoColors::accent, 22);
    refresh->setToolTip(pick("نوێکردنەوە", "تحديث", "بازخوانی", "Refresh"));
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    bar->addWidget(refresh);
    return band;
}

void GlobalizationControlCenterScreen::message(const QString &shown, bool error)
{
    MessageBar::showRaw(this, shown, error);
}

bool GlobalizationControlCenterScreen::attempt(const std::function<void()> &action)
{
    QPointer<GlobalizationControlCenterScreen> self(this);
    try {
        action();
        return true;
    } catch (const std::exception &error) {
        if (self)
            message(core::errorText(error), true);
        return false;
    }
}

// ---- display elements ----

QColor GlobalizationControlCenterScreen::ink(const QColor &color)
{
    const bool light = QApplication::palette().color(QPalette::Window).lightness() > 128;
    return light ? color.darker(165) : color;
}

QWidget *GlobalizationControlCenterScreen::scrollBody(const QList<QWidget *> &children)
{
    return form_ui::scrollColumn(children, QMargins(8, 10, 8, 40), 10);
}

QWidget *GlobalizationControlCenterScreen::card(const QColor &outline, const char *objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(QString::fromLatin1(objectName ? objectName : "globalCard"));
    frame->setProperty("outline", outline.name());
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 15px; }")
                             .arg(frame->objectName(), outline.name(QColor::HexArgb)));
    return frame;
}

QWidget *GlobalizationControlCenterScreen::sectionBox(const QString &title, QWidget *child)
{
    QWidget *frame = card(tinted(ZeltoColors::muted, 0.45), "globalSection");
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    auto *heading = new QLabel(title, frame);
    heading->setFont(scaled(heading->font(), 1.1, true));
    column->addWidget(heading);
    auto *line = new QFrame(frame);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(tinted(ZeltoColors::muted, 0.4).name(QColor::HexArgb)));
    column->addWidget(line);
    column->addWidget(child);
    return frame;
}

QWidget *GlobalizationControlCenterScreen::dataRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("globalDataRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(8);
    auto *name = new QLabel(label, row);
    name->setObjectName(QStringLiteral("dataLabel"));
    layout->addWidget(name, 1);
    auto *shown = new QLabel(isolated(value), row);
    shown->setObjectName(QStringLiteral("dataValue"));
    shown->setFont(scaled(shown->font(), 1.0, true));
    shown->setWordWrap(true);
    shown->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    layout->addWidget(shown, 1);
    return row;
}

QWidget *GlobalizationControlCenterScreen::statusBadge(const QString &shown, const QColor &color)
{
    auto *badge = new QLabel(isolated(shown));
    badge->setObjectName(QStringLiteral("globalBadge"));
    badge->setProperty("badgeColor", color.name());
    badge->setStyleSheet(QStringLiteral("QLabel#globalBadge { background: %1; color: %2; border-radius: 9px; "
                                        "padding: 2px 9px; font-weight: 700; }")
                             .arg(color.name(), ZeltoColors::inkOnAccent.name()));
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    return badge;
}

QWidget *GlobalizationControlCenterScreen::notice(char16_t icon, const QColor &color, const QString &title,
                                                  const QString &body, const char *objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(QString::fromLatin1(objectName ? objectName : "globalNotice"));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 15px; background: %3; }")
                             .arg(frame->objectName(), tinted(color, 0.45).name(QColor::HexArgb),
                                  tinted(color, 0.075).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(icons::label(icon, ink(color), 26, frame), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    auto *heading = new QLabel(title, frame);
    heading->setObjectName(QStringLiteral("noticeTitle"));
    heading->setFont(scaled(heading->font(), 1.05, true));
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto *text = new QLabel(body, frame);
    text->setObjectName(QStringLiteral("noticeBody"));
    text->setWordWrap(true);
    column->addWidget(text);
    row->addLayout(column, 1);
    return frame;
}

QWidget *GlobalizationControlCenterScreen::tag(char16_t icon, const QString &shown)
{
    auto *chip = new QFrame;
    chip->setObjectName(QStringLiteral("globalTag"));
    chip->setStyleSheet(QStringLiteral("QFrame#globalTag { border: 1px solid %1; border-radius: 12px; }")
                            .arg(tinted(ZeltoColors::accent, 0.6).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(5);
    row->addWidget(icons::label(icon, ink(ZeltoColors::accent), 14, chip));
    auto *label = new QLabel(isolated(shown), chip);
    label->setObjectName(QStringLiteral("tagText"));
    label->setFont(scaled(label->font(), 0.95, true));
    row->addWidget(label);
    return chip;
}

QWidget *GlobalizationControlCenterScreen::metric(char16_t icon, const QString &value, const QString &label,
                                                  const QColor &color)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("globalMetric"));
    tile->setStyleSheet(QStringLiteral("QFrame#globalMetric { border: 1px solid %1; border-radius: 17px; }")
                            .arg(tinted(color, 0.6).name(QColor::HexArgb)));
    tile->setMinimumHeight(84);
    auto *row = new QHBoxLayout(tile);
    row->addWidget(form_ui::iconTile(icon, color, tile));
    auto *column = new QVBoxLayout;
    auto *number = new QLabel(isolated(value), tile);
    number->setObjectName(QStringLiteral("metricValue"));
    number->setFont(scaled(number->font(), 1.6, true));
    column->addWidget(number);
    auto *caption = new QLabel(label, tile);
    caption->setObjectName(QStringLiteral("metricLabel"));
    caption->setWordWrap(true);
    column->addWidget(caption);
    row->addLayout(column, 1);
    return tile;
}

QWidget *GlobalizationControlCenterScreen::emptyBox(const QString &shown)
{
    QWidget *frame = card(tinted(ZeltoColors::muted, 0.5), "globalEmpty");
    auto *column = new QVBoxLayout(frame);
    auto *label = new QLabel(shown, frame);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    return frame;
}

QWidget *GlobalizationControlCenterScreen::headingRow(const QString &title, const QString &subtitle, QWidget *action)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 6, 0, 0);
    auto *column = new QVBoxLayout;
    auto *heading = new QLabel(title, box);
    heading->setObjectName(QStringLiteral("headingTitle"));
    heading->setFont(scaled(heading->font(), 1.15, true));
    column->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle, box);
        sub->setWordWrap(true);
        column->addWidget(sub);
    }
    row->addLayout(column, 1);
    if (action)
        row->addWidget(action, 0, Qt::AlignVCenter);
    return box;
}

QPushButton *GlobalizationControlCenterScreen::button(char16_t icon, const QString &label, const char *objectName,
                                                      std::function<void()> onPress, bool filled)
{
    auto *push = new QPushButton(label);
    push->setObjectName(QString::fromLatin1(objectName));
    // Buttons are drawn on the accent fill of the theme.
    icons::setButtonIcon(push, icon, ZeltoColors::inkOnAccent, 16);
    if (filled)
        push->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; "
                                           "padding: 6px 14px; font-weight: 700; }")
                                .arg(ZeltoColors::accent.name(), ZeltoColors::inkOnAccent.name()));
    QObject::connect(push, &QPushButton::clicked, this, [onPress] { onPress(); });
    return push;
}

QWidget *GlobalizationControlCenterScreen::codeBadge(const QString &code, const QColor &color)
{
    auto *badge = new QLabel(code.toUpper());
    badge->setObjectName(QStringLiteral("codeBadge"));
    badge->setFixedSize(46, 46);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("QLabel#codeBadge { background: %1; color: %2; border-radius: 12px; "
                                        "font-weight: 800; }")
                             .arg(color.name(), ZeltoColors::inkOnAccent.name()));
    return badge;
}

bool GlobalizationControlCenterScreen::runDialog(QDialog &dialog, const char *objectName, const QString &title,
                                                 QWidget *content, const QString &confirm, int width)
{
    dialog.setObjectName(QString::fromLatin1(objectName));
    dialog.setModal(true);
    dialog.setWindowTitle(title);
    dialog.setLayoutDirection(layoutDirection());
    dialog.setMinimumWidth(width);
    auto *heading = new QLabel(title, &dialog);
    heading->setFont(scaled(heading->font(), 1.15, true));
    form_ui::layOutFormSheet(dialog, heading, content,
                             new QPushButton(pick("پاشگەزبوونەوە", "إلغاء", "انصراف", "Cancel")),
                             new QPushButton(confirm));
    return dialog.exec() == QDialog::Accepted;
}

// ---- overview and report ----

QWidget *GlobalizationControlCenterScreen::overviewTab()
{
    const GlobalBusinessProfile &p = *m_lists.profile;
    QVariantMap countryRow;
    for (const QVariantMap &row : m_lists.countries) {
        if (text(row, "country_code") == p.countryCode)
            countryRow = row;
    }
    QString countryName = GlobalizationService::localizedCountryName(countryRow, m_state.language());
    if (countryName.trimmed().isEmpty())
        countryName = p.countryCode;

    QWidget *hero = card(tinted(ZeltoColors::accent, 0.55), "globalHero");
    auto *heroColumn = new QVBoxLayout(hero);
    heroColumn->setContentsMargins(14, 12, 14, 12);
    auto *heroRow = new QHBoxLayout;
    auto *globe = icons::label(0xe894, ZeltoColors::inkOnAccent, 26, hero);
    globe->setFixedSize(48, 48);
    globe->setAlignment(Qt::AlignCenter);
    globe->setStyleSheet(QStringLiteral("background: %1; border-radius: 24px;").arg(ZeltoColors::accent.name()));
    heroRow->addWidget(globe);
    auto *titles = new QVBoxLayout;
    auto *heroTitle = new QLabel(pick("ZELTO ـی جیهانی", "ZELTO العالمي", "ZELTO جهانی", "ZELTO Global"), hero);
    heroTitle->setFont(scaled(heroTitle->font(), 1.3, true));
    titles->addWidget(heroTitle);
    auto *heroSub = new QLabel(pick("پەکەجی وڵات • پەکەجی زمان • چەند دراو • بەستەری پابەندی",
                                    "حزم الدول • حزم اللغات • تعدد العملات • موصلات الامتثال",
                                    "بسته کشور • بسته زبان • چندارزی • اتصال انطباق",
                                    "Country packs • Language packs • Multi-currency • Compliance adapters"),
                               hero);
    heroSub->setWordWrap(true);
    titles->addWidget(heroSub);
    heroRow->addLayout(titles, 1);
    heroRow->addWidget(statusBadge(QLatin1Char('v') + core::applicationVersion, ZeltoColors::green), 0, Qt::AlignTop);
    heroColumn->addLayout(heroRow);
    auto *tags = new form_ui::FlowRow(hero);
    tags->setObjectName(QStringLiteral("globalTags"));
    tags->add(tag(0xe55f, countryName));
    tags->add(tag(0xe227, p.baseCurrency + QLatin1Char(' ') + pick("بنەڕەت", "أساسية", "پایه", "base")));
    tags->add(tag(0xe6c4, p.reportingCurrency + QLatin1Char(' ') + pick("ڕاپۆرت", "التقارير", "گزارش", "reporting")));
    tags->add(tag(0xe192, p.timeZone));
    tags->add(tag(icons::glyph::translate, p.uiLanguage.toUpper()));
    heroColumn->addWidget(tags);

    int enabled = 0;
    for (const QVariantMap &row : m_lists.languagePacks)
        enabled += row.value(QStringLiteral("is_enabled")).toInt() == 1 ? 1 : 0;
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("globalMetrics"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const int columns = metricColumns(width() > 0 && isVisible() ? width() - 40 : 1000);
    grid->setProperty("columns", columns);
    QWidget *tiles[] = {
        metric(0xe55f, QString::number(m_lists.countries.size()),
               pick("پڕۆفایلی وڵات", "ملفات الدول", "پروفایل کشور", "Country profiles"), ZeltoColors::accent),
        metric(0xe227, QString::number(m_lists.currencies.size()),
               pick("دراوە تۆمارکراوەکان", "العملات المسجلة", "ارزهای ثبتشده", "Registered currencies"),
               ZeltoColors::green),
        metric(icons::glyph::translate, QString::number(enabled),
               pick("زمانە چالاکەکان", "اللغات المفعلة", "زبانهای فعال", "Active languages"), ZeltoColors::blue),
        metric(icons::glyph::shield, QString::number(m_lists.adapters.size()),
               pick("بەستەری پابەندی", "موصلات الامتثال", "اتصالهای انطباق", "Compliance adapters"),
               ZeltoColors::purple),
    };
    for (int i = 0; i < 4; ++i)
        layout->addWidget(tiles[i], i / columns, i % columns);

    auto *configuration = new QWidget;
    auto *rows = new QVBoxLayout(configuration);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(dataRow(pick("وڵات", "البلد", "کشور", "Country"), p.countryCode));
    rows->addWidget(dataRow(pick("زمان / ڕێکخستنی ناوچەیی", "اللغة / الإعدادات المحلية", "زبان / محلی", "Language / locale"),
                            p.uiLanguage + QStringLiteral(" • ") + p.localeTag));
    rows->addWidget(dataRow(pick("دراوە ڕێگەپێدراوەکان", "العملات المسموحة", "ارزهای مجاز", "Allowed currencies"),
                            p.allowedCurrencies.join(QStringLiteral(" • "))));
    rows->addWidget(dataRow(pick("بەروار و کات", "التاريخ والوقت", "تاریخ و زمان", "Date & time"),
                            p.datePattern + QStringLiteral(" • ") + p.timePattern));
    rows->addWidget(dataRow(pick("ناوچەی باج", "الولاية الضريبية", "حوزه مالیاتی", "Tax jurisdiction"),
                            p.taxJurisdictionCode));
    rows->addWidget(dataRow(pick("وەسڵی ئەلیکترۆنی", "الفاتورة الإلكترونية", "صورتحساب الکترونیکی", "E-invoice"),
                            p.complianceAdapterCode + QStringLiteral(" • ") + storedWord(p.eInvoiceMode)));

    return scrollBody(
        {hero, grid,
         notice(icons::glyph::shield, ZeltoColors::green,
                pick("پاراستنی دەفتەری بنەڕەت", "حماية دفتر الأساس", "حفاظت از دفتر پایه", "Base-ledger protection"),
                pick("دوای یەکەم تۆماری دارایی دراوی بنەڕەت قوفڵ دەبێت. گۆڕینی وڵات یان زمان هەرگیز باڵانس و نرخە "
                     "مێژووییەکان دووبارە نانووسێتەوە.",
                     "بعد أول قيد مالي تُقفل العملة الأساسية. تغيير البلد أو اللغة لا يعيد كتابة الأرصدة أو الأسعار "
                     "التاريخية أبداً.",
                     "پس از نخستین ثبت مالی ارز پایه قفل میشود. تغییر کشور یا زبان هرگز ماندهها و نرخهای تاریخی را "
                     "بازنویسی نمیکند.",
                     "After the first financial posting, base currency is locked. Country or language changes never "
                     "rewrite balances or historical rates."),
                "overviewLedgerNotice"),
         notice(icons::glyph::warning, ZeltoColors::orange,
                pick("پابەندی بەبێ گومان", "امتثال بلا تخمين", "انطباق بدون حدس", "Compliance without guessing"),
                pick("هیچ نرخێکی باج یان بەستەرێکی حکومی بە گومان دانانرێت. هەموو بازاڕێک تەنها بە هەناردە دەست "
                     "پێدەکات تا پڕۆفایلێکی فەرمی و بەستەرێکی پشتڕاستکراو ڕێک دەخرێت.",
                     "لا يتم تخمين أي نسبة ضريبة أو واجهة حكومية. يبدأ كل سوق بالتصدير فقط حتى يتم إعداد ملف رسمي "
                     "وموصل معتمد.",
                     "هیچ نرخ مالیات یا رابط دولتی حدس زده نمیشود. هر بازار فقط با خروجی آغاز میشود تا پروفایل رسمی و "
                     "اتصال تأییدشده تنظیم شود.",
                     "No tax rate or government API is guessed. Every market starts export-only until an official "
                     "profile and certified connector are configured."),
                "overviewComplianceNotice"),
         sectionBox(pick("ڕێکخستنی چالاک", "الإعداد النشط", "پیکربندی فعال", "Active configuration"),
                    configuration)});
}

void GlobalizationControlCenterScreen::exportReport()
{
    if (!m_lists.profile)
        return;
    QPointer<GlobalizationControlCenterScreen> self(this);
    attempt([&] {
        GlobalizationPdfService::ReadinessInput input;
        input.profile = *m_lists.profile;
        for (const QVariantMap &row : m_lists.countries) {
            if (text(row, "country_code") == m_lists.profile->countryCode)
                input.country = row;
        }
        input.auditChainValid = service().verifyAuditChain();
        input.currencies = m_lists.currencies;
        input.languagePacks = m_lists.languagePacks;
        input.adapters = m_lists.adapters;
        input.documentProfiles = m_lists.documentProfiles;
        input.language = m_state.language();
        input.businessName = m_state.shopName;
        const QByteArray bytes = GlobalizationPdfService::buildReadinessReport(input);
        if (self)
            presentReport(bytes, GlobalizationPdfService::documentNumber(*m_lists.profile));
    });
}
