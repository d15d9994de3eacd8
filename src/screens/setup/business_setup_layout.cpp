// The page of the business setup: language gateway, command bar, hero, readiness bar, catalogue
// showcase, registration header and the two form panels.

#include "app/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/access/access_kit.h"
#include "screens/setup/business_setup_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace access_kit;

void BusinessSetupScreen::rebuild()
{
    m_builtKey = m_language + QString::number(wide());
    m_percentLabels.clear();
    m_stepMarkers.clear();
    m_passwordFields.clear();
    const bool isWide = wide();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("setupContent"));
    content->setLayoutDirection(ZeltoI18n::isRtl(m_language) ? Qt::RightToLeft : Qt::LeftToRight);
    QFont font = content->font();
    font.setFamily(fontFamilyFor(m_language));
    if (m_language == QLatin1String("fa"))
        font.setPointSizeF(font.pointSizeF() * 1.14);
    content->setFont(font);
    content->setStyleSheet(QStringLiteral("QWidget#setupContent { background: #05070B; color: #F4F7FA; }"
                                          " QLineEdit, QPlainTextEdit { background: #0B141D; color: #F4F7FA; border: 1px solid #2A3544;"
                                          " border-radius: 10px; padding: 8px; lineedit-password-character: 8226; }"
                                          " QLineEdit:focus { border: 1px solid #D8A33E; }"));
    auto *column = new QVBoxLayout(content);
    const int margin = isWide ? 34 : 16;
    column->setContentsMargins(margin, 0, margin, 14);
    column->setSpacing(0);
    const auto add = [column](QWidget *block, int above) {
        column->addSpacing(above);
        column->addWidget(block);
    };
    add(_languageGateway(), 14);
    add(_premiumCommandBar(), 10);
    add(_hero(), 12);
    add(_setupReadinessBar(), 12);
    add(_professionalCatalogShowcase(), 18);
    add(_registrationHeader(), 22);

    auto *form = new QWidget(content);
    form->setObjectName(QStringLiteral("setupForm"));
    form->setMaximumWidth(1180);
    QBoxLayout *formLayout = isWide ? static_cast<QBoxLayout *>(new QHBoxLayout(form)) : static_cast<QBoxLayout *>(new QVBoxLayout(form));
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(isWide ? 14 : 12);
    formLayout->addWidget(_identityPanel(), 5, Qt::AlignTop);
    formLayout->addWidget(_accountPanel(), 6, Qt::AlignTop);
    form->setProperty("sideBySide", isWide);
    column->addSpacing(12);
    column->addWidget(form, 0, Qt::AlignHCenter);
    column->addStretch(1);

    const int scroll = m_scroll->verticalScrollBar()->value();
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(scroll);
    setLayoutDirection(content->layoutDirection());
    refreshLive();
}

QWidget *BusinessSetupScreen::_languageGateway()
{
    QFrame *band = card(nullptr, kGold, true, 18);
    auto *layout = new QVBoxLayout(band);
    layout->setContentsMargins(wide() ? 18 : 13, 12, wide() ? 18 : 13, 12);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(label(QStringLiteral("文"), band, 14, true, kGold, false));
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(shown(QStringLiteral("زمانەکەت هەڵبژێرە"), QStringLiteral("اختر لغتك"), QStringLiteral("Choose your language"),
                                  QStringLiteral("زبان خود را انتخاب کنید")),
                            band, 12, true));
    titles->addWidget(label(shown(QStringLiteral("پێش دەستپێکردن، زمانی سیستەم دیاری بکە."), QStringLiteral("حدد لغة النظام قبل البدء."),
                                  QStringLiteral("Select the system language before you begin."),
                                  QStringLiteral("پیش از شروع، زبان سیستم را انتخاب کنید.")),
                            band, 8.5, false, kGrey));
    titleRow->addLayout(titles, 1);
    layout->addLayout(titleRow);
    auto *choices = new QHBoxLayout;
    choices->setSpacing(7);
    static const QList<std::pair<QString, QString>> languages = {
        {QStringLiteral("ku"), QStringLiteral("کوردی")}, {QStringLiteral("ar"), QStringLiteral("العربية")},
        {QStringLiteral("fa"), QStringLiteral("فارسی")}, {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe")}};
    for (const auto &[code, name] : languages) {
        const bool selected = code == m_language;
        auto *choice = new QPushButton(code.toUpper() + QStringLiteral("  ") + name + (selected ? QStringLiteral("  ✓") : QString()), band);
        choice->setObjectName(QStringLiteral("languageChoice_") + code);
        QFont f = choice->font();
        f.setFamily(fontFamilyFor(code));
        choice->setFont(f);
        choice->setStyleSheet(selected ? QStringLiteral("QPushButton { background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #F0C66D,"
                                                        " stop:1 #D8A33E); color: #071019; border-radius: 14px; padding: 6px 12px; }")
                                       : QStringLiteral("QPushButton { color: #F4F7FA; border: 1px solid #2A3544; border-radius: 14px; padding: 6px 12px; }"));
        const QString chosen = code;
        connect(choice, &QPushButton::clicked, this, [this, chosen] { _switchLanguage(chosen); });
        choices->addWidget(choice);
    }
    choices->addStretch(1);
    layout->addLayout(choices);
    return band;
}

QWidget *BusinessSetupScreen::_premiumCommandBar()
{
    QFrame *bar = card(nullptr, kGold, true, 18);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(wide() ? 18 : 13, 10, wide() ? 18 : 13, 10);
    row->addWidget(label(QStringLiteral("★"), bar, 14, true, kGold, false));
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(shown(QStringLiteral("زەلتۆ زوزوزوڤا پڕۆفیشناڵ"), QStringLiteral("زيلتو زوزوزوفا الاحترافي"),
                                  QStringLiteral("ZELTO ZUZOZUVA PROFESSIONAL"), QStringLiteral("زێلتۆ زوزوزوڤا حرفهای")),
                            bar, 10, true, kGold));
    titles->addWidget(label(shown(QStringLiteral("کۆنسۆڵی دەستپێکردنی کاروبار"), QStringLiteral("وحدة تهيئة الأعمال"),
                                  QStringLiteral("BUSINESS INITIALIZATION CONSOLE"), QStringLiteral("کنسول راهاندازی کسبوکار")),
                            bar, 7.5, false, kGrey));
    row->addLayout(titles, 1);
    row->addWidget(pill(QStringLiteral("☾ ") + shown(QStringLiteral("ڕووکارى تاریک"), QStringLiteral("الوضع الداكن"), QStringLiteral("DARK MODE"),
                                                    QStringLiteral("حالت تیره")),
                        kPurple, bar, false));
    row->addWidget(pill(QStringLiteral("🛡 ") + shown(QStringLiteral("ناوەندی پارێزراو"), QStringLiteral("نواة آمنة"), QStringLiteral("SECURE CORE"),
                                                     QStringLiteral("هسته امن")),
                        kGreen, bar, false));
    row->addWidget(pill(QStringLiteral("⚡ ") + shown(QStringLiteral("ئامادەی کارکردنی ئۆفلاین"), QStringLiteral("جاهز دون اتصال"),
                                                     QStringLiteral("OFFLINE READY"), QStringLiteral("آماده آفلاین")),
                        kBlue, bar, false));
    const QString word = m_language == QLatin1String("tr") ? QStringLiteral("HAZIR")
        : m_language == QLatin1String("ar")                 ? QStringLiteral("جاهز")
        : m_language == QLatin1String("fa")                 ? QStringLiteral("آماده")
        : m_language == QLatin1String("en")                 ? QStringLiteral("READY")
                                                            : QStringLiteral("ئامادە");
    row->addWidget(label(word, bar, 8, true, kGold, false));
    QLabel *percent = label(QString(), bar, 9, true, kGold, false);
    percent->setObjectName(QStringLiteral("commandReadiness"));
    m_percentLabels << percent;
    row->addWidget(percent);
    return bar;
}

QWidget *BusinessSetupScreen::_hero()
{
    QFrame *hero = card(nullptr, kGold, true, 30);
    auto *layout = new QVBoxLayout(hero);
    const int pad = wide() ? 28 : 18;
    layout->setContentsMargins(pad, pad, pad, pad);
    auto *pills = new QHBoxLayout;
    pills->addWidget(pill(QStringLiteral("✦ ") + shown(QStringLiteral("پلاتفۆرمی نوێی کاروبار"), QStringLiteral("منصة أعمال من الجيل الجديد"),
                                                      QStringLiteral("NEXT-GENERATION BUSINESS PLATFORM"), QStringLiteral("پلتفرم نسل جدید کسبوکار")),
                          kGold, hero, false));
    pills->addWidget(pill(QStringLiteral("✓ ") + shown(QStringLiteral("پاراستنی پیشەیی"), QStringLiteral("حماية مؤسسية"), QStringLiteral("ENTERPRISE SECURE"),
                                                      QStringLiteral("امنیت سازمانی")),
                          kGreen, hero, false));
    pills->addWidget(pill(QStringLiteral("⚡ ") + shown(QStringLiteral("کارکردنی ئۆفلاین"), QStringLiteral("يعمل دون اتصال"), QStringLiteral("OFFLINE-FIRST"),
                                                       QStringLiteral("آفلاینمحور")),
                          kBlue, hero, false));
    pills->addStretch(1);
    layout->addLayout(pills);

    auto *console = new QFrame(hero);
    console->setObjectName(QStringLiteral("heroConsole"));
    auto *consoleLayout = new QVBoxLayout(console);
    auto *consoleHead = new QHBoxLayout;
    consoleHead->addWidget(label(shown(QStringLiteral("کۆنسۆڵی ئامادەکردن"), QStringLiteral("وحدة جاهزية النظام"), QStringLiteral("WORKSPACE READINESS")),
                                 console, 10, true, kGold),
                           1);
    QLabel *percent = latinLabel(QString(), console, 20, true, kGold);
    percent->setObjectName(QStringLiteral("consoleReadiness"));
    m_percentLabels << percent;
    consoleHead->addWidget(percent);
    consoleLayout->addLayout(consoleHead);
    auto *progress = new QProgressBar(console);
    progress->setObjectName(QStringLiteral("readinessProgress"));
    progress->setRange(0, 8);
    progress->setTextVisible(false);
    progress->setFixedHeight(8);
    consoleLayout->addWidget(progress);
    QLabel *metrics = latinLabel(QString(), console, 10, true, kGreen);
    metrics->setObjectName(QStringLiteral("consoleMetrics"));
    m_consoleMetrics = metrics;
    consoleLayout->addWidget(metrics);
    layout->addWidget(console);

    auto *bottom = new QHBoxLayout;
    const bool dark = state.themeMode == QLatin1String("dark");
    auto *theme = new QPushButton(dark ? QStringLiteral("☀") : QStringLiteral("☾"), hero);
    theme->setObjectName(QStringLiteral("setupThemeControl"));
    theme->setToolTip(m_language == QLatin1String("tr") ? QStringLiteral("Profesyonel tema") : QStringLiteral("Davazerovovu theme"));
    connect(theme, &QPushButton::clicked, this, [this] {
        try {
            state.setAppThemeMode(state.themeMode == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark"));
        } catch (const std::exception &) {
        }
        rebuild();
    });
    bottom->addWidget(theme);
    bottom->addWidget(label(shown(QStringLiteral("ڕووکارى سیستەم"), QStringLiteral("مظهر النظام"), QStringLiteral("System appearance"),
                                  QStringLiteral("ظاهر سیستم")),
                            hero, 9, false, kGrey),
                      1);
    const struct {
        const char *number, *ku, *ar, *en;
    } steps[] = {{"01", "ناسنامە", "الهوية", "Identity"}, {"02", "هەژمار", "الحساب", "Account"}, {"03", "پاراستن", "الحماية", "Security"}};
    for (const auto &step : steps) {
        auto *marker = new QVBoxLayout;
        QLabel *circle = latinLabel(QString::fromLatin1(step.number), hero, 9, true);
        circle->setObjectName(QStringLiteral("stepMarker_") + QString::fromLatin1(step.number));
        circle->setFixedSize(28, 28);
        circle->setAlignment(Qt::AlignCenter);
        m_stepMarkers << circle;
        marker->addWidget(circle, 0, Qt::AlignHCenter);
        marker->addWidget(label(shown(QString::fromUtf8(step.ku), QString::fromUtf8(step.ar), QString::fromUtf8(step.en)), hero, 7.5, false, kGrey, false),
                          0, Qt::AlignHCenter);
        bottom->addLayout(marker);
    }
    layout->addLayout(bottom);
    return hero;
}

QWidget *BusinessSetupScreen::_setupReadinessBar()
{
    QFrame *bar = card(nullptr, kGold, true, 18);
    auto *layout = new QVBoxLayout(bar);
    auto *row = new QHBoxLayout;
    row->addWidget(label(QStringLiteral("☑"), bar, 14, true, kGold, false));
    auto *texts = new QVBoxLayout;
    texts->addWidget(label(shown(QStringLiteral("ئامادەیی بۆ Launch"), QStringLiteral("جاهزية الإطلاق"), QStringLiteral("Launch readiness")), bar, 11, true));
    QLabel *count = label(QString(), bar, 8.5, false, kGrey);
    count->setObjectName(QStringLiteral("readinessCountLine"));
    m_countLine = count;
    texts->addWidget(count);
    row->addLayout(texts, 1);
    QLabel *percent = latinLabel(QString(), bar, 11, true, kGold);
    percent->setObjectName(QStringLiteral("readinessPercent"));
    m_percentLabels << percent;
    row->addWidget(percent);
    layout->addLayout(row);
    auto *progress = new QProgressBar(bar);
    progress->setObjectName(QStringLiteral("readinessProgress"));
    progress->setRange(0, 8);
    progress->setTextVisible(false);
    progress->setFixedHeight(7);
    layout->addWidget(progress);
    auto *pills = new QHBoxLayout;
    pills->addStretch(1);
    pills->addWidget(pill(QStringLiteral("🔒 ") + shown(QStringLiteral("پارێزراو"), QStringLiteral("آمن"), QStringLiteral("SECURE")), kGreen, bar, false));
    pills->addWidget(pill(QStringLiteral("⚡ OFFLINE-FIRST"), kBlue, bar));
    pills->addWidget(pill(QStringLiteral("⌬ ") + shown(QStringLiteral("یەکگرتوو"), QStringLiteral("مترابط"), QStringLiteral("CONNECTED")), kPurple, bar, false));
    layout->addLayout(pills);
    return bar;
}

QWidget *BusinessSetupScreen::_professionalCatalogShowcase()
{
    QFrame *showcase = card(nullptr, kGold, true, 24);
    auto *layout = new QVBoxLayout(showcase);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->addWidget(label(shown(QStringLiteral("پێش دەستپێکردن، تێڕوانینێکی تەواو بە سیستەم بکە."), QStringLiteral("شاهد النظام كاملاً قبل أن تبدأ."),
                                  QStringLiteral("See the complete system before you start"), QStringLiteral("پیش از شروع، نمای کامل سیستم را ببینید.")),
                            showcase, 15, true));
    layout->addWidget(label(shown(QStringLiteral("شەش توانای پەیوەست بۆ بەڕێوەبردنی کاروبار — هەمووی لە یەک workspace."),
                                  QStringLiteral("ست قدرات مترابطة لإدارة الأعمال — كلها داخل مساحة عمل واحدة."),
                                  QStringLiteral("Six connected business capabilities — one workspace."),
                                  QStringLiteral("شش قابلیت متصل برای مدیریت کسب\u200cوکار — همه در یک فضای کاری.")),
                            showcase, 9, false, kGold));
    auto *button = new QPushButton(QStringLiteral("📖 ") + shown(QStringLiteral("کەتەلۆگی تەواوی سیستەم بکەرەوە"), QStringLiteral("افتح كتالوج النظام الكامل"),
                                                                QStringLiteral("Open the complete system catalog"), QStringLiteral("کاتالوگ کامل سیستم را باز کنید")),
                                   showcase);
    button->setObjectName(QStringLiteral("catalogButton"));
    button->setMinimumHeight(50);
    connect(button, &QPushButton::clicked, this, [this] { Q_EMIT handbookRequested(); });
    layout->addWidget(button);
    return showcase;
}

QWidget *BusinessSetupScreen::_registrationHeader()
{
    QFrame *header = card(nullptr, kGold, true, 18);
    auto *row = new QHBoxLayout(header);
    row->addWidget(label(QStringLiteral("👤+"), header, 14, true, kGold, false));
    auto *texts = new QVBoxLayout;
    texts->addWidget(label(shown(QStringLiteral("ئێستا هەژمارەکەت دروست بکە"), QStringLiteral("أنشئ حسابك الآن"), QStringLiteral("Create your professional workspace")),
                           header, 13, true));
    texts->addWidget(label(shown(QStringLiteral("تەنها یەک جار؛ دواتر ڕاستەوخۆ لە پەڕەی Login دەچیتە ژوورەوە."),
                                 QStringLiteral("مرة واحدة فقط؛ بعد ذلك ستستخدم شاشة تسجيل الدخول مباشرة."),
                                 QStringLiteral("One-time onboarding. After setup, you will use the secure Login portal directly.")),
                           header, 8.5, false, kGrey));
    row->addLayout(texts, 1);
    if (window()->width() > 720)
        row->addWidget(label(QStringLiteral("↓"), header, 16, true, kGold, false));
    return header;
}

QWidget *BusinessSetupScreen::_panel(const QString &icon, const QString &title, const QString &subtitle)
{
    QFrame *panel = card(nullptr, kGold, true, 30);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(18, 18, 18, 20);
    auto *header = new QHBoxLayout;
    QLabel *iconLabel = label(icon, panel, 16, false, kGold, false);
    iconLabel->setFixedSize(46, 46);
    iconLabel->setAlignment(Qt::AlignCenter);
    header->addWidget(iconLabel);
    auto *texts = new QVBoxLayout;
    texts->addWidget(label(title, panel, 14.2, true));
    texts->addWidget(label(subtitle, panel, 8.9, false, kGrey));
    header->addLayout(texts, 1);
    header->addWidget(pill(QStringLiteral("✓ ") + shown(QStringLiteral("پارێزراو"), QStringLiteral("آمن"), QStringLiteral("SECURE")), kGreen, panel, false),
                      0, Qt::AlignTop);
    layout->addLayout(header);
    auto *divider = new QFrame(panel);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(216,163,62,80);"));
    layout->addWidget(divider);
    return panel;
}

QLineEdit *BusinessSetupScreen::input(QWidget *parent, QVBoxLayout *layout, const char *name, const QString &labelText, QString *field,
                                      bool redraw)
{
    layout->addWidget(label(labelText, parent, 8.5, false, kGrey));
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setText(*field);
    connect(edit, &QLineEdit::textChanged, this, [this, field, redraw](const QString &text) {
        *field = text;
        if (redraw)
            refreshLive();
    });
    layout->addWidget(edit);
    return edit;
}

QWidget *BusinessSetupScreen::_identityPanel()
{
    QWidget *panel = _panel(QStringLiteral("⌂"), shown(QStringLiteral("ناسنامەی بیزنس"), QStringLiteral("هوية المشروع"), QStringLiteral("Business identity")),
                            shown(QStringLiteral("ئەم زانیارییانە لە ناو ئەپ و بەڵگەکانت بەکار دێن."), QStringLiteral("تظهر هذه البيانات داخل التطبيق والمستندات."),
                                  QStringLiteral("This information becomes the identity shown throughout the app and documents.")));
    panel->setObjectName(QStringLiteral("identityPanel"));
    auto *layout = static_cast<QVBoxLayout *>(panel->layout());
    auto *logo = new QPushButton(_logoData.isEmpty() ? QStringLiteral("Z  +") : QStringLiteral("✓  +"), panel);
    logo->setObjectName(QStringLiteral("logoPicker"));
    logo->setFixedSize(94, 94);
    logo->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid #D8A33E; border-radius: 47px; color: #D8A33E; font-size: 20px; }"));
    connect(logo, &QPushButton::clicked, this, [this] { pickLogo(); });
    m_logoButton = logo;
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addWidget(label(shown(QStringLiteral("کلیک بۆ هەڵبژاردنی لۆگۆ"), QStringLiteral("اضغط لاختيار الشعار"), QStringLiteral("Tap to choose business logo")),
                            panel, 8, false, kGrey),
                      0, Qt::AlignHCenter);
    input(panel, layout, "businessNameInput", t(QStringLiteral("ناوی بیزنس / پڕۆژە *"), QStringLiteral("اسم المشروع / الشركة *"), QStringLiteral("Business / project name *")),
          &_businessName, true);
    QLineEdit *phone = input(panel, layout, "phoneInput", t(QStringLiteral("ژمارەی تەلەفۆن *"), QStringLiteral("رقم الهاتف *"), QStringLiteral("Business phone *")),
                             &_phone, true);
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    input(panel, layout, "addressInput", t(QStringLiteral("ناونیشانی بیزنس *"), QStringLiteral("عنوان المشروع *"), QStringLiteral("Business address *")),
          &_address, true);
    input(panel, layout, "taglineInput", t(QStringLiteral("تاگڵاین / ناساندنی کورت"), QStringLiteral("جملة تعريفية قصيرة"), QStringLiteral("Short business tagline")),
          &_tagline, false);
    input(panel, layout, "servicesInput", t(QStringLiteral("خزمەتگوزاری و دەربارە"), QStringLiteral("الخدمات / الوصف"), QStringLiteral("Services / about")),
          &_services, false);
    input(panel, layout, "publicEmailInput", t(QStringLiteral("ئیمەیڵی بیزنس بۆ وەسڵ"), QStringLiteral("بريد العمل للفواتير"), QStringLiteral("Business email for invoices")),
          &_publicEmail, false);
    input(panel, layout, "websiteInput", t(QStringLiteral("Website / مالبەر"), QStringLiteral("الموقع الإلكتروني"), QStringLiteral("Business website")),
          &_website, false);
    input(panel, layout, "socialInput",
          t(QStringLiteral("Social / WhatsApp / Facebook / Instagram / TikTok"), QStringLiteral("السوشيال / واتساب / فيسبوك / إنستغرام / تيك توك"),
            QStringLiteral("Social / WhatsApp / Facebook / Instagram / TikTok")),
          &_socialLine, false);
    auto *partnerRow = new QHBoxLayout;
    partnerRow->addWidget(label(shown(QStringLiteral("لوگۆی مارکە هاوبەشەکان"), QStringLiteral("شعارات العلامات الشريكة"), QStringLiteral("Partner brand logos")),
                                panel, 10, true),
                          1);
    auto *add = new QPushButton(QStringLiteral("＋ ") + shown(QStringLiteral("زیادکردنی لوگۆ"), QStringLiteral("إضافة شعار"), QStringLiteral("Add logos")), panel);
    add->setObjectName(QStringLiteral("addLogosButton"));
    add->setFlat(true);
    connect(add, &QPushButton::clicked, this, [this] { pickPartnerLogos(); });
    m_addLogosButton = add;
    partnerRow->addWidget(add);
    layout->addLayout(partnerRow);
    if (!_partnerLogos.isEmpty()) {
        auto *grid = new QGridLayout;
        grid->setSpacing(8);
        for (int i = 0; i < _partnerLogos.size(); ++i) {
            auto *remove = new QPushButton(QStringLiteral("%1  ✕").arg(i + 1), panel);
            remove->setObjectName(QStringLiteral("removePartnerLogo"));
            remove->setFixedSize(84, 42);
            remove->setEnabled(!_pickingImage);
            connect(remove, &QPushButton::clicked, this, [this, i] { removePartnerLogoAt(i); });
            grid->addWidget(remove, i / 4, i % 4);
        }
        layout->addLayout(grid);
    }
    return panel;
}

QWidget *BusinessSetupScreen::_accountPanel()
{
    QWidget *panel = _panel(QStringLiteral("🛡"), shown(QStringLiteral("هەژماری خاوەن بیزنس"), QStringLiteral("حساب مالك المشروع"), QStringLiteral("Business owner account")),
                            shown(QStringLiteral("ئیمەیڵ و پاسۆرد بۆ ناسنامە و Recovery ـە؛ چوونەژوورەوەی ڕۆژانە بە PIN ـە."),
                                  QStringLiteral("البريد وكلمة المرور للهوية والاسترداد؛ الدخول اليومي عبر PIN."),
                                  QStringLiteral("Email/password protect account recovery; daily access uses the PIN.")));
    panel->setObjectName(QStringLiteral("accountPanel"));
    auto *layout = static_cast<QVBoxLayout *>(panel->layout());
    input(panel, layout, "ownerNameInput", t(QStringLiteral("ناوی خاوەن بیزنس *"), QStringLiteral("اسم مالك المشروع *"), QStringLiteral("Owner full name *")),
          &_ownerName, true);
    QLineEdit *email = input(panel, layout, "emailInput", t(QStringLiteral("ئیمەیڵ *"), QStringLiteral("البريد الإلكتروني *"), QStringLiteral("Email address *")),
                             &_email, true);
    email->setLayoutDirection(Qt::LeftToRight);
    QLineEdit *password = input(panel, layout, "passwordInput",
                                t(QStringLiteral("پاسۆردی هەژمار *"), QStringLiteral("كلمة مرور الحساب *"), QStringLiteral("Account password *")), &_password, true);
    auto *eye = new QPushButton(_showPassword ? QStringLiteral("◌") : QStringLiteral("👁"), panel);
    eye->setObjectName(QStringLiteral("passwordEye"));
    eye->setFlat(true);
    connect(eye, &QPushButton::clicked, this, [this, eye] {
        _showPassword = !_showPassword;
        eye->setText(_showPassword ? QStringLiteral("◌") : QStringLiteral("👁"));
        refreshLive();
    });
    layout->addWidget(eye, 0, Qt::AlignRight);
    QLineEdit *confirm = input(panel, layout, "confirmPasswordInput",
                               t(QStringLiteral("دووبارە پاسۆرد *"), QStringLiteral("تأكيد كلمة المرور *"), QStringLiteral("Confirm password *")), &_confirmPassword, true);
    m_passwordFields << password << confirm;
    QLineEdit *pin = input(panel, layout, "pinInput",
                           t(QStringLiteral("PIN ـی پارێزراو (4 ژمارە) *"), QStringLiteral("رمز PIN آمن (4 أرقام) *"), QStringLiteral("Secure PIN (4 digits) *"),
                             QStringLiteral("PIN امن (۴ رقم) *")),
                           &_pin, true);
    QLineEdit *confirmPin = input(panel, layout, "confirmPinInput",
                                  t(QStringLiteral("دووبارە PIN *"), QStringLiteral("تأكيد رمز PIN *"), QStringLiteral("Confirm PIN *"), QStringLiteral("تأیید PIN *")),
                                  &_confirmPin, true);
    for (QLineEdit *edit : {pin, confirmPin}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(4);
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        edit->setLayoutDirection(Qt::LeftToRight);
    }
    connect(confirmPin, &QLineEdit::returnPressed, this, [this] { submit(); });
    layout->addWidget(label(QStringLiteral("🛡 ") + shown(QStringLiteral("پاسۆرد و PIN بە plain text هەڵناگیرێن؛ تەنها hash + salt پارێزراوەکان هەڵدەگیرێن."),
                                                        QStringLiteral("لا تُحفظ كلمة المرور أو PIN كنص صريح؛ تُحفظ فقط قيم hash + salt الآمنة."),
                                                        QStringLiteral("Password and PIN are never stored as plain text; only protected salted hashes are stored."),
                                                        QStringLiteral("رمز عبور و PIN بهصورت متن ساده ذخیره نمیشوند؛ فقط hash و salt امن نگهداری میشود.")),
                            panel, 8, false, kGrey));
    auto *status = new QFrame(panel);
    status->setObjectName(QStringLiteral("statusBox"));
    auto *statusLayout = new QVBoxLayout(status);
    QLabel *statusTitle = label(QString(), status, 10, true);
    statusTitle->setObjectName(QStringLiteral("statusTitle"));
    QLabel *statusLine = label(QString(), status, 8.5, false, kGrey);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    statusLayout->addWidget(statusTitle);
    statusLayout->addWidget(statusLine);
    m_statusBox = status;
    m_statusTitle = statusTitle;
    m_statusLine = statusLine;
    layout->addWidget(status);
    auto *save = new QPushButton(panel);
    save->setObjectName(QStringLiteral("saveBusinessButton"));
    save->setMinimumHeight(56);
    save->setStyleSheet(QStringLiteral("QPushButton { background: #D8A33E; color: #071019; border-radius: 16px; font-weight: bold; }"
                                       " QPushButton:disabled { background: #7C8799; }"));
    connect(save, &QPushButton::clicked, this, [this] { submit(); });
    m_saveButton = save;
    layout->addWidget(save);
    auto *restore = new QPushButton(QStringLiteral("☁ ") + shown(QStringLiteral("Backup ـم هەیە • Restore from Phone / Drive"),
                                                                QStringLiteral("لدي نسخة • استعادة من الهاتف / Drive"),
                                                                QStringLiteral("I have a backup • Restore from Phone / Drive")),
                                    panel);
    restore->setObjectName(QStringLiteral("restoreButton"));
    restore->setMinimumHeight(50);
    restore->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #D8A33E; color: #D8A33E; border-radius: 16px; }"));
    connect(restore, &QPushButton::clicked, this, [this] { restoreExistingBusiness(); });
    m_restoreButton = restore;
    layout->addWidget(restore);
    return panel;
}
