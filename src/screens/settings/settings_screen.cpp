#include "screens/settings/settings_screen.h"

#include "app/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "core/number_text.h"
#include "screens/access/access_kit.h"
#include "services/database/database_service.h"
#include "services/images/safe_image_upload_service.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using namespace access_kit;

const QList<int> SettingsScreen::kAutoLockChoices = {900, 1800, 3600, 14400, 86400};

namespace {

std::optional<double> readRate(const QString &typed)
{
    QString text = typed;
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool isAccountEmail(const QString &email)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+")));
    return pattern.match(email).hasMatch();
}

} // namespace

SettingsScreen::SettingsScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("settingsScreen"));
    askCurrentPin = [this] { return promptForCurrentPin(); };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    loadValues();
    rebuild();
    connect(&m_state, &AppState::changed, this, [this] {
        if (!m_state.loading && !m_saving) {
            loadValues();
            rebuild();
        }
    });
}

QString SettingsScreen::usdRateText(const QString &typed)
{
    const double value = readRate(typed).value_or(1310);
    return value > 0 ? core::shortestNumberText(value) : QStringLiteral("1310");
}

QString SettingsScreen::tomanRateText(const QString &typed)
{
    const double value = readRate(typed).value_or(0);
    return value > 0 ? core::shortestNumberText(value) : QStringLiteral("0");
}

QString SettingsScreen::_t(const QString &ku, const QString &ar, const QString &en, const QString &fa) const
{
    return ZeltoI18n::pick(ku, ar, fa, en);
}

void SettingsScreen::loadValues()
{
    m_shop = m_state.shopName;
    m_owner = m_state.ownerName;
    m_email = m_state.ownerEmail;
    m_phone = m_state.businessPhone;
    m_address = m_state.businessAddress;
    m_publicEmail = m_state.businessPublicEmail;
    m_website = m_state.businessWebsite;
    m_tagline = m_state.businessTagline;
    m_services = m_state.businessServices;
    m_social = m_state.businessSocialLine;
    m_logoData = m_state.businessLogoData;
    m_partnerLogos = m_state.partnerLogos;
    m_currency = m_state.currency;
    m_usdRate = QString::number(std::llround(m_state.usdRate));
    m_tomanRate = m_state.tomanPerUsd > 0 ? QString::number(std::llround(m_state.tomanPerUsd)) : QString();
    m_pin.clear();
    m_selectedLanguage = m_state.language();
    m_selectedTheme = m_state.themeMode;
    m_industryProfileCode = m_state.industryProfileCode;
    m_pdfLogoFit = m_state.pdfLogoFit;
    m_pdfLogoScale = m_state.pdfLogoScale;
    bool ok = false;
    const int stored = m_state.database.getSetting(QStringLiteral("security_auto_lock_seconds"), QStringLiteral("3600")).trimmed().toInt(&ok);
    m_autoLockSeconds = ok && kAutoLockChoices.contains(stored) ? stored : 3600;
}

QLineEdit *SettingsScreen::editor(QWidget *parent, QVBoxLayout *layout, const char *name, const QString &labelText, const QString &value)
{
    layout->addWidget(label(labelText, parent, 8.5, false, kGrey));
    auto *edit = new QLineEdit(value, parent);
    edit->setObjectName(QString::fromLatin1(name));
    layout->addWidget(edit);
    return edit;
}

void SettingsScreen::rebuild()
{
    delete m_content;
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setLayoutDirection(ZeltoI18n::isRtl(m_selectedLanguage) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 110);
    layout->addWidget(label(tr_(QStringLiteral("ئەکاونت و ڕێکخستن")), content, 16, true));
    layout->addWidget(label(tr_(QStringLiteral("کۆنترۆڵی ناسنامە، پاراستن و داتای کاروبارەکەت")), content, 9, false, kGrey));

    const auto bind = [this](QLineEdit *edit, QString *field) {
        connect(edit, &QLineEdit::textChanged, this, [field](const QString &text) { *field = text; });
    };
    // Business identity.
    layout->addWidget(label(tr_(QStringLiteral("ناسنامەی بیزنس")), content, 12, true));
    auto *fit = new QComboBox(content);
    fit->setObjectName(QStringLiteral("logoFitChoice"));
    fit->addItem(_t(QStringLiteral("تەواوی وێنە"), QStringLiteral("كامل الصورة"), QStringLiteral("Fit"), QStringLiteral("کامل")), QStringLiteral("contain"));
    fit->addItem(_t(QStringLiteral("پڕکردنەوە"), QStringLiteral("ملء الإطار"), QStringLiteral("Fill"), QStringLiteral("پرکردن")), QStringLiteral("cover"));
    fit->setCurrentIndex(m_pdfLogoFit == QLatin1String("cover") ? 1 : 0);
    connect(fit, &QComboBox::currentIndexChanged, this, [this, fit](int) { m_pdfLogoFit = fit->currentData().toString(); });
    layout->addWidget(label(_t(QStringLiteral("قیاس و شێوازی لۆگۆ لە PDF"), QStringLiteral("حجم وطريقة الشعار في PDF"), QStringLiteral("PDF logo sizing and fit"),
                               QStringLiteral("اندازه و حالت لوگو در PDF")),
                            content, 9, true));
    layout->addWidget(fit);
    auto *scaleRow = new QHBoxLayout;
    auto *scale = new QSlider(Qt::Horizontal, content);
    scale->setObjectName(QStringLiteral("logoScaleSlider"));
    scale->setRange(0, 9);
    scale->setValue(int(std::lround((m_pdfLogoScale - 0.55) / 0.05)));
    auto *scaleText = latinLabel(QString::number(std::lround(m_pdfLogoScale * 100)) + QLatin1Char('%'), content, 9, true, kGold);
    scaleText->setObjectName(QStringLiteral("logoScaleText"));
    connect(scale, &QSlider::valueChanged, this, [this, scaleText](int step) {
        m_pdfLogoScale = 0.55 + 0.05 * step;
        scaleText->setText(QString::number(std::lround(m_pdfLogoScale * 100)) + QLatin1Char('%'));
    });
    scaleRow->addWidget(scale, 1);
    scaleRow->addWidget(scaleText);
    layout->addLayout(scaleRow);
    bind(editor(content, layout, "shopEditor", tr_(QStringLiteral("ناوی بیزنس / پڕۆژە")), m_shop), &m_shop);
    bind(editor(content, layout, "ownerEditor", tr_(QStringLiteral("ناوی خاوەن بیزنس")), m_owner), &m_owner);
    bind(editor(content, layout, "emailEditor", tr_(QStringLiteral("ئیمەیڵ")), m_email), &m_email);
    bind(editor(content, layout, "phoneEditor", tr_(QStringLiteral("ژمارەی تەلەفۆن")), m_phone), &m_phone);
    bind(editor(content, layout, "addressEditor", tr_(QStringLiteral("ناونیشان")), m_address), &m_address);
    bind(editor(content, layout, "taglineEditor", tr_(QStringLiteral("تاگڵاین / ناساندنی کورت")), m_tagline), &m_tagline);
    bind(editor(content, layout, "servicesEditor", tr_(QStringLiteral("دەربارە / خزمەتگوزارییەکان")), m_services), &m_services);
    bind(editor(content, layout, "publicEmailEditor", tr_(QStringLiteral("ئیمەیڵی بیزنس بۆ وەسڵ")), m_publicEmail), &m_publicEmail);
    bind(editor(content, layout, "websiteEditor", QStringLiteral("مالبەر / Website"), m_website), &m_website);
    bind(editor(content, layout, "socialEditor", QStringLiteral("Social / WhatsApp / Facebook / Instagram / TikTok"), m_social), &m_social);

    // Language and appearance: stored the moment they are chosen.
    layout->addWidget(label(tr_(QStringLiteral("زمانی ئەپ")), content, 12, true));
    auto *languages = new QHBoxLayout;
    for (const QString &code : {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en"), QStringLiteral("tr")}) {
        auto *tile = new QPushButton(code.toUpper(), content);
        tile->setObjectName(QStringLiteral("languageTile_") + code);
        tile->setCheckable(true);
        tile->setChecked(code == m_selectedLanguage);
        connect(tile, &QPushButton::clicked, this, [this, code] {
            if (code == m_selectedLanguage)
                return;
            if (QWidget *focused = QApplication::focusWidget())
                focused->clearFocus();
            ZeltoI18n::setLanguage(code);
            m_selectedLanguage = code;
            m_state.setAppLanguage(code);
        });
        languages->addWidget(tile);
    }
    layout->addLayout(languages);
    layout->addWidget(label(tr_(QStringLiteral("ڕووکار و ڕەنگ")), content, 12, true));
    auto *themes = new QHBoxLayout;
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        auto *option = new QPushButton(mode == QLatin1String("light") ? QStringLiteral("☀ Davazerovovu Light") : QStringLiteral("☾ Davazerovovu Dark"), content);
        option->setObjectName(QStringLiteral("themeOption_") + mode);
        option->setCheckable(true);
        option->setChecked(mode == m_selectedTheme);
        connect(option, &QPushButton::clicked, this, [this, mode] {
            if (mode == m_selectedTheme)
                return;
            m_selectedTheme = mode;
            m_state.setAppThemeMode(mode);
        });
        themes->addWidget(option);
    }
    layout->addLayout(themes);

    // Currency and rates.
    layout->addWidget(label(tr_(QStringLiteral("ناسنامەی کاروبار")), content, 12, true));
    bind(editor(content, layout, "currencyEditor", tr_(QStringLiteral("دراوی سەرەکی")), m_currency), &m_currency);
    bind(editor(content, layout, "usdRateEditor",
                _t(QStringLiteral("نرخی 1 دولار بە دیناری عێراقی"), QStringLiteral("سعر 1 دولار بالدينار العراقي"), QStringLiteral("1 USD in Iraqi dinar"),
                   QStringLiteral("نرخ 1 دلار به دینار عراق")),
                m_usdRate),
         &m_usdRate);
    bind(editor(content, layout, "tomanRateEditor",
                _t(QStringLiteral("1 دولار بە تومانی ئێرانی"), QStringLiteral("1 دولار بالتومان الإيراني"), QStringLiteral("1 USD in Iranian toman"),
                   QStringLiteral("۱ دلار آمریکا به تومان")),
                m_tomanRate),
         &m_tomanRate);

    // Security.
    layout->addWidget(label(tr_(QStringLiteral("پاراستن و دەسەڵات")), content, 12, true));
    QLineEdit *pin = editor(content, layout, "pinEditor", tr_(QStringLiteral("PIN ـی نوێ (4 ژمارە)")), m_pin);
    pin->setEchoMode(QLineEdit::Password);
    pin->setMaxLength(4);
    pin->setLayoutDirection(Qt::LeftToRight);
    bind(pin, &m_pin);
    layout->addWidget(label(tr_(QStringLiteral("بەتاڵی بهێڵە ئەگەر ناتەوێت PIN بگۆڕیت")), content, 8, false, kGrey));
    auto *autoLock = new QComboBox(content);
    autoLock->setObjectName(QStringLiteral("autoLockChoice"));
    const QStringList lockLabels = {tr_(QStringLiteral("15 خولەک")), tr_(QStringLiteral("30 خولەک")), tr_(QStringLiteral("1 کاتژمێر")),
                                    tr_(QStringLiteral("4 کاتژمێر")), tr_(QStringLiteral("1 ڕۆژ"))};
    for (int i = 0; i < kAutoLockChoices.size(); ++i)
        autoLock->addItem(lockLabels.at(i), kAutoLockChoices.at(i));
    autoLock->setCurrentIndex(int(kAutoLockChoices.indexOf(m_autoLockSeconds)));
    connect(autoLock, &QComboBox::currentIndexChanged, this, [this, autoLock](int) {
        bool ok = false;
        const int value = autoLock->currentData().toInt(&ok);
        m_autoLockSeconds = ok ? value : 3600;
    });
    layout->addWidget(label(tr_(QStringLiteral("ماوەی بەردەوامبوونی چوونەژوورەوە")), content, 9, true));
    layout->addWidget(autoLock);

    auto *save = new QPushButton(m_saving ? tr_(QStringLiteral("پاشەکەوت دەکرێت...")) : tr_(QStringLiteral("پاشەکەوتکردنی هەموو ڕێکخستنەکان")), content);
    save->setObjectName(QStringLiteral("saveSettingsButton"));
    save->setMinimumHeight(54);
    save->setEnabled(!m_saving && !m_processingImage);
    connect(save, &QPushButton::clicked, this, [this] { saveSettings(); });
    layout->addWidget(save);
    layout->addStretch(1);
    scroll->setWidget(content);
    m_content = scroll;
    this->layout()->addWidget(scroll);
}

std::optional<QString> SettingsScreen::promptForCurrentPin()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("currentPinDialog"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label(tr_(QStringLiteral("PIN ـی ئێستا بنووسە")), &dialog, 11, true));
    auto *field = new QLineEdit(&dialog);
    field->setObjectName(QStringLiteral("currentPinField"));
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(12);
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text();
}

void SettingsScreen::saveSettings()
{
    if (m_saving || m_processingImage)
        return;
    const QString pin = m_pin.trimmed();
    static const QRegularExpression fourDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}")));
    if (!pin.isEmpty() && !fourDigits.match(pin).hasMatch()) {
        showMessage(this, tr_(QStringLiteral("PIN دەبێت تەنها 4 ژمارە بێت.")));
        return;
    }
    const QString email = m_email.trimmed().isEmpty() ? m_state.ownerEmail : m_email.trimmed();
    const bool emailChanged = email.trimmed().toLower() != m_state.ownerEmail.trimmed().toLower();
    if (emailChanged && !isAccountEmail(email.trimmed().toLower())) {
        showMessage(this, tr_(QStringLiteral("ئیمەیڵێکی دروست بنووسە.")));
        return;
    }
    // The recovery e-mail and the sign-in PIN change only with the current PIN.
    if (!pin.isEmpty() || emailChanged) {
        const std::optional<QString> current = askCurrentPin ? askCurrentPin() : std::nullopt;
        if (!current)
            return;
        if (!m_state.verifySecurityPin(*current)) {
            showMessage(this, tr_(QStringLiteral("PIN ـەکە هەڵەیە. تکایە دووبارە هەوڵ بدە.")));
            return;
        }
    }
    m_saving = true;
    QPointer<SettingsScreen> guard(this);
    try {
        const auto orCurrent = [](const QString &typed, const QString &current) {
            return typed.trimmed().isEmpty() ? current : typed.trimmed();
        };
        m_state.updateBusinessProfile(orCurrent(m_owner, m_state.ownerName), email, orCurrent(m_shop, m_state.shopName), m_phone.trimmed(),
                                      m_address.trimmed(), m_logoData, m_publicEmail.trimmed(), m_website.trimmed(), m_tagline.trimmed(),
                                      m_services.trimmed(), m_social.trimmed(), SafeImageUploadService::sanitizePartnerLogos(m_partnerLogos),
                                      m_industryProfileCode);
        DatabaseService &db = m_state.database;
        const QString currency = m_currency.trimmed();
        db.saveSetting(QStringLiteral("currency"), currency.isEmpty() ? QStringLiteral("IQD") : currency);
        db.saveSetting(QStringLiteral("app_language"), m_selectedLanguage);
        db.saveSetting(QStringLiteral("app_theme_mode"), m_selectedTheme);
        db.saveSetting(QStringLiteral("usd_rate"), usdRateText(m_usdRate));
        db.saveSetting(QStringLiteral("toman_per_usd"), tomanRateText(m_tomanRate));
        db.saveSetting(QStringLiteral("pdf_logo_fit"), m_pdfLogoFit);
        db.saveSetting(QStringLiteral("pdf_logo_scale"), QString::number(m_pdfLogoScale, 'f', 2));
        db.saveSetting(QStringLiteral("security_auto_lock_seconds"), QString::number(m_autoLockSeconds));
        if (!pin.isEmpty()) {
            m_state.setSecurityPin(pin);
            m_pin.clear();
        }
        m_state.reload();
    } catch (...) {
        if (guard)
            m_saving = false;
        throw;
    }
    if (!guard)
        return;
    m_saving = false;
    loadValues();
    rebuild();
    showMessage(this, tr_(QStringLiteral("ڕێکخستنەکان پاشەکەوت کران")));
}

void SettingsScreen::removePartnerLogoAt(int index)
{
    if (index >= 0 && index < m_partnerLogos.size())
        m_partnerLogos.removeAt(index);
}
