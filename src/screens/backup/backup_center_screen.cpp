#include "screens/backup/backup_center_screen.h"

#include "core/i18n/zelto_i18n.h"
#include "core/registry/app_module_registry.h"
#include "screens/access/access_kit.h"
#include "widgets/full_page.h"
#include "widgets/page_title_bar.h"
#include "widgets/text.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPage = 32;

bool validAccountEmail(const QString &text)
{
    static const QRegularExpression expression(
        QRegularExpression::anchoredPattern(QStringLiteral("[^\\s@]+@[^\\s@]+\\.[^\\s@]+")));
    return expression.match(text.trimmed()).hasMatch();
}

bool fourDigits(const QString &text)
{
    static const QRegularExpression expression(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}")));
    return expression.match(text.trimmed()).hasMatch();
}

// A translated text that follows language changes.
Text *text(const QString &kurdish, QWidget *parent, double pointSize, bool bold, const QColor &color = {})
{
    auto *label = new Text(kurdish, parent);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(true);
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

QLineEdit *field(QWidget *parent, QVBoxLayout *layout, const char *name, const QString &caption)
{
    layout->addWidget(text(caption, parent, 9, false, access_kit::kGrey));
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    layout->addWidget(edit);
    return edit;
}

} // namespace

BackupCenterScreen::BackupCenterScreen(AppState &state, bool recoveryMode, QWidget *parent)
    : QWidget(parent), m_state(state), m_recoveryMode(recoveryMode)
{
    setObjectName(QStringLiteral("backupCenterScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new PageTitleBar(pageTitle(), this);
    // Back closes the page through this screen, so that its result is reported.
    disconnect(m_titleBar->backButton(), nullptr, m_titleBar, nullptr);
    connect(m_titleBar->backButton(), &QToolButton::clicked, this, &BackupCenterScreen::closeWithoutResult);
    column->addWidget(m_titleBar);

    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 18, 24, 24);
    layout->setSpacing(8);
    auto *subtitle = new Text(std::function<QString()>([this] {
                                  const AppModuleDefinition *module = AppModuleRegistry::byId(kPage);
                                  return module ? module->localizedSubtitle(m_state.appLanguage) : QString();
                              }),
                              body);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(access_kit::kGrey.name()));
    subtitle->setObjectName(QStringLiteral("backupSubtitle"));
    layout->addWidget(subtitle);

    if (m_recoveryMode) {
        layout->addSpacing(10);
        layout->addWidget(text(ZELTO_I18N("ناسنامەی خاوەن بۆ گەڕاندنەوە"), body, 12, true));
        layout->addWidget(text(ZELTO_I18N("ئیمەیڵ و پاسۆردی هەژمار و PIN ـی نوێ بنووسە؛ ناسنامەی خاوەن لە Backup ـەکەدا بەمانە نوێ دەکرێتەوە."),
                               body, 9, false, access_kit::kGrey));
        m_email = field(body, layout, "recoveryEmailInput", ZELTO_I18N("ئیمەیڵی هەژمار"));
        m_email->setLayoutDirection(Qt::LeftToRight);
        m_password = field(body, layout, "recoveryPasswordInput", ZELTO_I18N("پاسۆردی هەژمار"));
        m_password->setEchoMode(QLineEdit::Password);
        m_pin = field(body, layout, "recoveryPinInput", ZELTO_I18N("PIN ـی نوێ (4 ژمارە)"));
        m_pin->setEchoMode(QLineEdit::Password);
        m_pin->setMaxLength(4);
        m_pin->setInputMethodHints(Qt::ImhDigitsOnly);
        m_pin->setLayoutDirection(Qt::LeftToRight);
    }
    layout->addSpacing(12);
    auto *restore = new TextButton(QStringLiteral("گەڕاندنەوە لە فایلی Backup"), body);
    restore->setObjectName(QStringLiteral("restoreFromFileButton"));
    restore->setMinimumHeight(46);
    connect(restore, &QPushButton::clicked, this, &BackupCenterScreen::restoreFromFile);
    m_restoreButton = restore;
    layout->addWidget(restore);
    layout->addStretch(1);
    column->addWidget(body, 1);
}

QString BackupCenterScreen::pageTitle() const
{
    const AppModuleDefinition *module = AppModuleRegistry::byId(kPage);
    return module ? module->localizedTitle(m_state.appLanguage) : QString();
}

void BackupCenterScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_titleBar)
        m_titleBar->setTitle(pageTitle());
}

bool BackupCenterScreen::identityFieldsValid()
{
    QString problem;
    if (!validAccountEmail(m_email->text()))
        problem = ZELTO_I18N("ئیمەیڵێکی دروست بنووسە.");
    else if (m_password->text().size() < 8)
        problem = ZELTO_I18N("پاسۆرد لانیکەم 8 پیت/ژمارە بێت.");
    else if (!fourDigits(m_pin->text()))
        problem = ZELTO_I18N("PIN دەبێت تەنها 4 ژمارە بێت.");
    if (!problem.isEmpty())
        access_kit::showMessage(this, tr_(problem));
    return problem.isEmpty();
}

void BackupCenterScreen::restoreFromFile()
{
    if (m_busy || m_finished)
        return;
    if (m_recoveryMode && !identityFieldsValid())
        return;
    if (!m_engine) {
        access_kit::showMessage(this, tr_(QStringLiteral("گەڕاندنەوەی فایلی Backup لەم وەشانەدا بەردەست نییە.")));
        return;
    }
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    RestoreRequest request;
    request.recoveryMode = m_recoveryMode;
    if (m_recoveryMode) {
        const QString email = m_email->text();
        const QString password = m_password->text();
        const QString pin = m_pin->text();
        AppState *state = &m_state;
        request.identity = [state, email, password, pin](const QString &backupOwnerEmail, const QString &backupOwnerName) {
            return state->recoveredIdentitySettings(backupOwnerEmail, backupOwnerName, email, QString(), password, pin);
        };
    }
    m_busy = true;
    if (m_restoreButton)
        m_restoreButton->setEnabled(false);
    QPointer<BackupCenterScreen> guard(this);
    bool restored = false;
    try {
        restored = m_engine(m_state, request);
        if (restored)
            m_state.reload();
    } catch (const std::exception &error) {
        if (!guard)
            return;
        m_busy = false;
        m_restoreButton->setEnabled(true);
        access_kit::showMessage(this, tr_(QStringLiteral("گەڕاندنەوە سەرکەوتوو نەبوو:")) + QLatin1Char(' ') + tr_(QString::fromUtf8(error.what())));
        return;
    }
    if (!guard)
        return;
    m_busy = false;
    m_restoreButton->setEnabled(true);
    if (!restored)
        return;
    access_kit::showMessage(window(), tr_(QStringLiteral("Backup ـەکە گەڕێندرایەوە.")));
    finish(true);
}

void BackupCenterScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Inside the home shell the page is one of its sections and has nothing to go back to.
    m_titleBar->backButton()->setVisible(standsAboveAnotherPage(this));
}

void BackupCenterScreen::closeWithoutResult()
{
    if (m_busy)
        return;
    finish(std::nullopt);
}

void BackupCenterScreen::finish(std::optional<bool> result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_result = result;
    popPage(this);
    Q_EMIT closed();
}
