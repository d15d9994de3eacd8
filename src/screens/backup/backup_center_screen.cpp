/*
 * Saves the business to an encrypted file or a private server and brings it back, as a recovery
 * form for an existing business or as the everyday backup page. Backups, restores and account
 * changes run through _run(), which admits one job at a time and turns an exception into a
 * message. On the everyday page _load() gathers the state into members and buildNormalPage()
 * redraws everything from them, so a job that changes the cloud state calls _load() afterwards. A
 * restore is confirmed before it is written, and AppState is reloaded after it. finish() closes
 * the page once and reports the result.
 */
#include "screens/backup/backup_center_screen.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/zelto_i18n.h"
#include "core/registry/app_module_registry.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "screens/common/after_write.h"
#include "screens/invoices/invoice_ui.h"
#include "services/backup/backup_service.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/full_page.h"
#include "widgets/icon.h"
#include "widgets/page_title_bar.h"
#include "widgets/progress_ring.h"
#include "widgets/text.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The id under which pageTitle() finds this page in AppModuleRegistry; if the registry has no
// module with it, the everyday page has an empty title.
constexpr int kPage = 32;
using access_kit::kGreen;
using access_kit::kGold;
using access_kit::kGrey;
using access_kit::kOrange;
using access_kit::kRed;
// The colour of the recovery card in file mode, and in cloud mode for as long as the typed server
// has not answered.
const QColor kBlue{0x4B, 0x8F, 0xFF};

namespace glyph {
// These code points lie in Unicode's private use area, where ordinary text fonts define no
// characters, so they go through the icons helpers and not into a label's text.
constexpr char16_t cloudSync = 0xeb5a;
constexpr char16_t phoneLock = 0xe0dc;
constexpr char16_t checkCircle = 0xe86c;
constexpr char16_t verified = 0xef76;
constexpr char16_t healing = 0xe3f3;
constexpr char16_t shield = 0xe9e0;
constexpr char16_t key = 0xe73c;
constexpr char16_t upload = 0xf09b;
constexpr char16_t restore = 0xe8b3;
constexpr char16_t cloud = 0xe2bd;
constexpr char16_t cloudOutline = 0xe2c2;
constexpr char16_t cloudOff = 0xe2c1;
constexpr char16_t cloudDone = 0xe2bf;
constexpr char16_t link = 0xe157;
constexpr char16_t refresh = 0xe5d5;
constexpr char16_t remove = 0xe872;
constexpr char16_t lock = 0xe897;
constexpr char16_t expandMore = 0xe5cf;
constexpr char16_t expandLess = 0xe5ce;
constexpr char16_t account = 0xe853;
constexpr char16_t file = 0xe24d;
} // namespace glyph

// Holds the engine that newly built screens copy. A function-local static is made on the first
// call, so setDefaultRestoreEngine() can run at any point of start-up without depending on the
// order in which globals are built. Until that call the engine is empty, which
// _recoverFromFileJob() reports as file restore being unavailable.
BackupCenterScreen::RestoreEngine &defaultEngine()
{
    static BackupCenterScreen::RestoreEngine engine;
    return engine;
}

// The text of the language from Kurdish, Arabic and English literals; Persian from its own literal
// or, without one, from the Kurdish through the translation engine.
QString pickKuArEnOptFa(const QString &ku, const QString &ar, const QString &en, const QString &fa, const QString &language,
                        const QString &tr = {})
{
    // A catalogue row for the Kurdish text gives the wording the right-to-left languages show; the
    // literals stand in where there is none.
    const QString code = ZeltoI18n::normalizeLanguage(language);
    // A row counts only for the language being shown and only when its wording is filled in. A
    // Persian reader whose row has an empty Persian wording falls through to the literals, and so
    // does any code other than ku, ar and fa, English and Turkish included.
    if (const ZeltoUiPhrase *row = ZeltoCatalogs::phraseCatalog().find(ku)) {
        if (code == QLatin1String("ku") && !row->ku.isEmpty())
            return row->ku;
        if (code == QLatin1String("ar") && !row->ar.isEmpty())
            return row->ar;
        if (code == QLatin1String("fa") && !row->fa.isEmpty())
            return row->fa;
    }
    // The translation engine is asked only when the reader's language is Persian and the caller
    // gave no Persian literal; in other languages the empty literal is passed on as it is.
    const bool persian = code == QLatin1String("fa");
    // Mind the order of arguments: ZeltoI18n::pick() takes Persian before English, while this
    // helper and t() take English before Persian. Moving a text from one to the other without
    // swapping the two shows Persian readers English and the reverse.
    return ZeltoI18n::pick(ku, ar, persian && fa.isEmpty() ? ZeltoI18n::translateFor(QStringLiteral("fa"), ku) : fa, en, tr,
                           language);
}

// A status colour dark enough to read on its own tint in the light theme.
QColor readable(const QColor &color)
{
    // darker(185) divides the colour's HSV value by 1.85. The blue above has the value 255, so in
    // the light theme it drops to about 138 and its words stand out on a ten per cent tint of the
    // same blue.
    return isLightTheme ? color.darker(185) : color;
}

// A label for a text already in its final language.
QLabel *shown(const QString &words, QWidget *parent, double scale = 1.0, bool bold = false, const QColor &color = {})
{
    // A right-to-left line that begins with a Latin word still reads from the right.
    auto *label = new QLabel(ZeltoI18n::isRtl() ? QChar(0x200F) + words : words, parent);
    label->setWordWrap(true);
    // The size is relative to the font the label starts with, so that font must be sized in
    // points: pointSizeF() gives -1 for a font sized in pixels, and there would be nothing to
    // scale.
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    // kGrey serves as a marker here: it is replaced by the theme's caption colour below scale 1.0
    // and by its muted colour from 1.0 up, so a grey label at 0.95 gets the caption colour. Other
    // colours pass through readable(). Without a colour the label keeps the inherited one. The
    // result is written into the stylesheet as text, so a label must be rebuilt to follow a change
    // of theme.
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(
            color == kGrey ? (scale < 1.0 ? ZeltoContrast::captionText() : ZeltoContrast::mutedText()).name()
                           : readable(color).name()));
    return label;
}

// The name is both the object name and the selector of the stylesheet. QLabel is itself a QFrame,
// so a rule for plain QFrame would draw the border and background around each label inside the
// card too. Two kinds of card therefore need two names, and a name must be usable in a stylesheet
// selector.
QFrame *tintedCard(const QColor &color, QWidget *parent, const QString &name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    // HexArgb writes the alpha of the tints into the text; the default form of name() drops it,
    // and the card would get the full colour in place of a tint.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 18px; }")
                             .arg(name, tinted(color, 0.10).name(QColor::HexArgb), tinted(color, 0.5).name(QColor::HexArgb)));
    return frame;
}

// The value goes in through the constructor, before a caller has connected textChanged. Filling a
// field while the page is being built therefore does not run the handlers that store or react to
// typing.
QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &value, bool hidden = false)
{
    auto *edit = new QLineEdit(value, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumHeight(40);
    if (hidden)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// A whole local time as the page shows it: 2026-01-31 09:15:02.123, and 2026-01-31 09:15:02.123456
// when the stored time has microseconds.
QString timeText(const QDateTime &time, const QString &microseconds)
{
    // The format ends in three digits of milliseconds and the extra digits are put straight behind
    // them. With 123 milliseconds, "456" gives .123456 and an empty string leaves .123, so the
    // argument must hold just the last three digits, without a separator.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + microseconds;
}

} // namespace

// Screens copy the engine when they are constructed, so this has to be called before the screen
// that should use it is made; one that is already open keeps the engine it has.
void BackupCenterScreen::setDefaultRestoreEngine(RestoreEngine engine)
{
    defaultEngine() = std::move(engine);
}

// The mode is fixed for the life of the screen. It decides which members exist: m_body is made
// only for the everyday page, while the recovery fields, their button and the card holder are made
// only by buildRecoveryPage(). Code shared by both modes tests these pointers before using them.
BackupCenterScreen::BackupCenterScreen(AppState &state, bool recoveryMode, QWidget *parent)
    : QWidget(parent), m_state(state), m_recoveryMode(recoveryMode), m_engine(defaultEngine())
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

    if (!m_recoveryMode) {
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget(scroll);
        m_body = new QVBoxLayout(content);
        m_body->setContentsMargins(20, 16, 20, 24);
        m_body->setSpacing(14);
        scroll->setWidget(content);
        column->addWidget(scroll, 1);
        // Nothing has been loaded yet, so this draws the waiting ring. The layout in m_body stays
        // for the life of the page; later calls empty it and fill it again.
        buildNormalPage();
        QPointer<BackupCenterScreen> guard(this);
        // Queued, so that the load starts from the event loop after the constructor has returned.
        // The server calls wait in an event loop of their own, and running one here would deliver
        // events to a screen its creator has not yet received.
        QMetaObject::invokeMethod(this, [guard] {
            if (guard)
                guard->loadQuietly();
        }, Qt::QueuedConnection);
        return;
    }

    buildRecoveryPage(column);
    // A stored server is asked at once, so that the card shows whether it answers.
    QPointer<BackupCenterScreen> guard(this);
    QMetaObject::invokeMethod(this, [guard] {
        if (guard)
            guard->checkRecoveryServer();
    }, Qt::QueuedConnection);
}

// Runs without the busy state, so the form can be filled in while the server is being asked. That
// is why the answer is compared with the field again before it is used.
void BackupCenterScreen::checkRecoveryServer()
{
    if (m_busy || m_finished || !cloudRecoverySelected())
        return;
    CloudBackupService &cloud = CloudBackupService::instance();
    const QString typed = m_server->text();
    // testRecoveryServer() is given the database and not an address, so it can speak only for the
    // stored server. If the field normalizes to another address, the answer would be about the
    // wrong server, and the question is dropped; that address is stored and tested when the
    // restore button is pressed.
    if (CloudBackupService::_normalizeBaseUrl(typed) != cloud.serverUrl(m_state.database))
        return;
    QPointer<BackupCenterScreen> guard(this);
    // The call waits in a nested event loop, in which the page can be closed and destroyed or a
    // restore can finish. No member may be touched after it until the guard has been tested.
    const bool reachable = cloud.testRecoveryServer(m_state.database);
    // An address edited meanwhile is not the one that answered.
    if (!guard || m_finished || m_server->text() != typed)
        return;
    // Redrawing the mode right after setting the flag is what turns the card from blue to green;
    // the flag alone changes nothing on the screen.
    m_serverReachable = reachable;
    updateRecoveryMode();
}

// Recovery has a title of its own because the page is then not opened as a module; the everyday
// title comes from the registry and so follows the name the module has elsewhere.
QString BackupCenterScreen::pageTitle() const
{
    if (m_recoveryMode)
        return t(QStringLiteral("Restore Existing Business"), QStringLiteral("استعادة مشروع موجود"),
                 QStringLiteral("Restore existing business"));
    const AppModuleDefinition *module = AppModuleRegistry::byId(kPage);
    return module ? module->localizedTitle(m_state.appLanguage) : QString();
}

// Binds the helper to the language AppState holds now. The words are fixed when a widget is built,
// so after a change of language the widgets have to be built again, as changeEvent() does for the
// everyday page.
QString BackupCenterScreen::t(const QString &ku, const QString &ar, const QString &en, const QString &fa,
                              const QString &tr) const
{
    return pickKuArEnOptFa(ku, ar, en, fa, m_state.appLanguage, tr);
}

void BackupCenterScreen::say(const QString &words)
{
    access_kit::showMessage(this, words);
}

// Redraws only after the first load: before it the page shows a ring without words, and the load
// itself will draw the page in the new language. m_body is null on the recovery page, where just
// the title is set again.
void BackupCenterScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        if (m_titleBar)
            m_titleBar->setTitle(pageTitle());
        if (m_body && m_loaded)
            buildNormalPage();
    }
}

// ---- Recovery mode ----

void BackupCenterScreen::buildRecoveryPage(QVBoxLayout *column)
{
    // Builds the form a single time. What depends on the server field is left without words here
    // and filled in by updateRecoveryMode(), which runs at the end and again on each edit of that
    // field.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 18, 24, 24);
    layout->setSpacing(8);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    layout->addWidget(hero());
    layout->addSpacing(6);

    auto *form = new QWidget(body);
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(6);
    const auto caption = [&](const QString &words) { fields->addWidget(shown(words, form, 0.95, false, kGrey)); };
    const auto input = [&](const char *name, const QString &value, bool hidden) {
        QLineEdit *edit = lineEdit(form, name, value, hidden);
        fields->addWidget(edit);
        return edit;
    };
    // This text covers both ways of recovery, so it stays as it is when the server field switches
    // the page from one to the other; the hint below the field is the part that changes.
    fields->addWidget(shown(t(QStringLiteral("ئیمەیڵ و پاسۆرد بنووسە. لەگەڵ Cloud Server نوێترین Backup دادەبەزێت؛ ئەگەرنا فایلێکی .zeltobackup هەڵبژێرە و ڕاستەوخۆ بچۆ ژوورەوە."),
                              QStringLiteral("أدخل البريد وكلمة المرور. مع خادم سحابي تُنزّل أحدث نسخة؛ وإلا اختر ملف .zeltobackup وتابع مباشرة إلى الدخول."),
                              QStringLiteral("Enter email and password. With a cloud server the latest backup is downloaded; otherwise choose a .zeltobackup file and continue directly to login.")),
                            form, 0.95, false, kGrey));
    caption(t(QStringLiteral("ئیمەیڵ"), QStringLiteral("البريد الإلكتروني"), QStringLiteral("Email")));
    m_email = input("recoveryEmailInput", m_state.ownerEmail, false);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // An e-mail address is read from left to right even on a Kurdish or Arabic page; without this
    // the field would take over the page's direction.
    m_email->setLayoutDirection(Qt::LeftToRight);
    caption(t(QStringLiteral("وشەی نهێنی"), QStringLiteral("كلمة المرور"), QStringLiteral("Password")));
    m_password = input("recoveryPasswordInput", {}, true);
    caption(t(QStringLiteral("PIN ـی نوێ (4 ژمارە)"), QStringLiteral("رمز PIN جديد (4 أرقام)"), QStringLiteral("New PIN (4 digits)"),
              QStringLiteral("PIN جدید (۴ رقم)")));
    m_pin = input("recoveryPinInput", {}, true);
    caption(t(QStringLiteral("دووبارە PIN"), QStringLiteral("تأكيد رمز PIN"), QStringLiteral("Confirm PIN"), QStringLiteral("تأیید PIN")));
    m_pinConfirm = input("recoveryPinConfirmInput", {}, true);
    // The length limit stops a fifth character, but the digits-only setting is merely a hint to
    // on-screen keyboards. Letters can still be typed or pasted, so the pattern in
    // _validateRecoveryCredentials() is what enforces four digits.
    for (QLineEdit *pin : {m_pin.data(), m_pinConfirm.data()}) {
        pin->setMaxLength(4);
        pin->setInputMethodHints(Qt::ImhDigitsOnly);
        pin->setLayoutDirection(Qt::LeftToRight);
    }
    caption(t(QStringLiteral("Cloud Server (Advanced)"), QStringLiteral("خادم السحابة (متقدم)"), QStringLiteral("Cloud server (advanced)")));
    // Starts with the stored address, so a device that already knows its server opens in cloud
    // mode. This happens before the handler below is connected; the handler calls
    // updateRecoveryMode(), which uses the hint, the password row and the button, and none of them
    // exists yet.
    m_server = input("recoveryServerInput", CloudBackupService::instance().serverUrl(m_state.database), false);
    m_server->setPlaceholderText(QStringLiteral("https://cloud.example.com"));
    m_server->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    m_server->setLayoutDirection(Qt::LeftToRight);
    // An answer belongs to the address that was asked. The first changed character withdraws it,
    // so a green card cannot remain over another address, and emptying the field switches the page
    // to file recovery at once.
    connect(m_server, &QLineEdit::textChanged, this, [this] {
        m_serverReachable = false;
        updateRecoveryMode();
    });
    m_recoveryHint = shown(QString(), form, 0.9, false, kGrey);
    m_recoveryHint->setObjectName(QStringLiteral("recoveryHint"));
    fields->addWidget(m_recoveryHint);

    // Caption and input sit in one widget so that they appear and vanish together. The row belongs
    // to file recovery; the cloud way sends the account password alone.
    m_backupPasswordRow = new QWidget(form);
    auto *backupColumn = new QVBoxLayout(m_backupPasswordRow);
    backupColumn->setContentsMargins(0, 0, 0, 0);
    backupColumn->setSpacing(6);
    backupColumn->addWidget(shown(t(QStringLiteral("پاسۆردی Backup (ئەگەر جیاوازە)"), QStringLiteral("كلمة مرور النسخة (إن كانت مختلفة)"),
                                    QStringLiteral("Backup password (if different)")),
                                  m_backupPasswordRow, 0.95, false, kGrey));
    m_recoveryBackupPassword = lineEdit(m_backupPasswordRow, "recoveryBackupPasswordInput", {}, true);
    m_recoveryBackupPassword->setPlaceholderText(t(QStringLiteral("بەتاڵی بهێڵە ئەگەر Backup ـەکە پاسۆردی هەژمار بەکاردەهێنێت."),
                                                   QStringLiteral("اتركه فارغاً إذا كانت النسخة تستخدم كلمة مرور الحساب."),
                                                   QStringLiteral("Leave empty when the backup uses the account password.")));
    backupColumn->addWidget(m_recoveryBackupPassword);
    fields->addWidget(m_backupPasswordRow);

    fields->addSpacing(8);
    // Made without words because they depend on the mode; updateRecoveryMode() sets them before
    // the page is first shown.
    auto *restore = new TextButton(QString(), form);
    restore->setObjectName(QStringLiteral("restoreFromFileButton"));
    restore->setMinimumHeight(46);
    connect(restore, &QPushButton::clicked, this, &BackupCenterScreen::restoreFromFile);
    // The button is kept in two places for two uses: m_actions lets setBusy() disable it along
    // with other controls, and m_restoreButton lets setBusy() put the ring into it and
    // updateRecoveryMode() change its words.
    m_restoreButton = restore;
    m_actions.append(restore);
    fields->addWidget(restore);

    layout->addWidget(section(glyph::account, t(QStringLiteral("گەڕاندنەوەی یەک-هەنگاو"), QStringLiteral("استعادة بخطوة واحدة"),
                                                  QStringLiteral("One-step account recovery")),
                              form));
    // An empty layout that marks the card's place. updateRecoveryMode() can throw the old card
    // away and add a new one without knowing where on the page it stands.
    m_recoveryCardHolder = new QVBoxLayout;
    m_recoveryCardHolder->setContentsMargins(0, 6, 0, 0);
    layout->addLayout(m_recoveryCardHolder);
    layout->addStretch(1);
    // Must come last: the call uses the hint, the password row, the button and the card holder
    // without testing them.
    updateRecoveryMode();
}

// The server field alone chooses the way of recovery, and spaces count as empty. On the everyday
// page m_server is null and the answer is false.
bool BackupCenterScreen::cloudRecoverySelected() const
{
    return m_server && !m_server->text().trimmed().isEmpty();
}

// Brings everything that depends on the server field into line in one place, so the hint, the
// button and the card cannot speak of different modes. It reads the field afresh on each call and
// may be called as often as needed once the page is built.
void BackupCenterScreen::updateRecoveryMode()
{
    const bool cloud = cloudRecoverySelected();
    m_recoveryHint->setText(cloud ? t(QStringLiteral("Cloud Recovery هەڵبژێردراوە: سێرڤەرەکە ئیمەیڵ و پاسۆردەکە دەپشکنێت."),
                                      QStringLiteral("تم اختيار الاستعادة السحابية: سيتحقق الخادم من البريد وكلمة المرور."),
                                      QStringLiteral("Cloud recovery is selected: the server will verify the email and password."))
                                  : t(QStringLiteral("هیچ سێرڤەرێک دانەنراوە؛ دوگمەکە داوای هەڵبژاردنی فایلێکی Backup دەکات."),
                                      QStringLiteral("لا يوجد خادم؛ سيطلب الزر اختيار ملف نسخة احتياطية."),
                                      QStringLiteral("No server configured; the button will ask you to choose a backup file.")));
    m_backupPasswordRow->setVisible(!cloud);
    m_restoreButton->setText(cloud ? t(QStringLiteral("Cloud Restore و چوونەژوورەوە"), QStringLiteral("استعادة سحابية ثم الدخول"),
                                       QStringLiteral("Cloud restore and login"))
                                   : t(QStringLiteral("هەڵبژاردنی Backup و چوونەژوورەوە"), QStringLiteral("اختيار النسخة ثم الدخول"),
                                       QStringLiteral("Choose backup and login")));
    // The card's colour, icon and words are fixed when it is made, so a change of mode or of the
    // server's answer calls for a new card.
    clearLayout(m_recoveryCardHolder);
    m_recoveryCardHolder->addWidget(_recoveryModeCard());
}

// The icon and words follow the chosen mode, the colour follows the answer. An address that was
// typed but has not answered gives the cloud icon in blue; the same address after an answer gives
// it in green; file recovery stays blue even if a flag from an earlier answer were set.
QWidget *BackupCenterScreen::_recoveryModeCard()
{
    const bool cloud = cloudRecoverySelected();
    const QColor color = cloud && m_serverReachable ? kGreen : kBlue;
    QFrame *card = tintedCard(color, this, QStringLiteral("recoveryModeCard"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(icons::label(cloud ? glyph::cloud : glyph::file, readable(color), 28, card), 0, Qt::AlignTop);
    auto *words = new QVBoxLayout;
    words->setSpacing(4);
    QLabel *title = shown(cloud ? t(QStringLiteral("Cloud Recovery ـی پارێزراو"), QStringLiteral("استعادة سحابية آمنة"),
                                    QStringLiteral("Secure cloud recovery"))
                                : t(QStringLiteral("File Recovery ـی پارێزراو"), QStringLiteral("استعادة آمنة من ملف"),
                                    QStringLiteral("Secure file recovery")),
                          card, 1.05, true, color);
    title->setObjectName(QStringLiteral("recoveryModeTitle"));
    words->addWidget(title);
    words->addWidget(shown(cloud ? t(QStringLiteral("سێرڤەرەکە پێش هەر گەڕاندنەوەیەک ئیمەیڵ و پاسۆردی هەژمار دەپشکنێت."),
                                     QStringLiteral("يتحقق الخادم من بريد الحساب وكلمة المرور قبل أي استعادة."),
                                     QStringLiteral("The server verifies the account email and password before anything is restored."))
                                 : t(QStringLiteral("فایلەکە دەکرێتەوە و ناسنامەی ئیمەیڵی ناوی بە هەژمارەکە بەراورد دەکرێت."),
                                     QStringLiteral("يُفك تشفير الملف وتُطابق هوية البريد المضمنة فيه مع الحساب."),
                                     QStringLiteral("The file is decrypted and its embedded email identity is matched to the account.")),
                           card, 0.92, false, kGrey));
    row->addLayout(words, 1);
    return card;
}

// Reports the first rule that is broken by throwing, which _run() turns into a message, so a
// caller needs no result to test. All of this is checked before the server is asked or a file is
// chosen.
void BackupCenterScreen::_validateRecoveryCredentials()
{
    // The pattern wants text, one @, more text, a dot and text again, with no spaces. It checks
    // the shape only; whether the account exists is left to the server or to the owner's address
    // in the backup.
    static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    static const QRegularExpression pin(QStringLiteral("^\\d{4}$"));
    if (!email.match(m_email->text().trimmed().toLower()).hasMatch())
        throw StateError(t(QStringLiteral("ئیمەیڵێکی دروست بنووسە."), QStringLiteral("أدخل بريداً صحيحاً."),
                           QStringLiteral("Enter a valid email address.")));
    // The password is measured as typed, spaces included, because it is also handed on untrimmed.
    // Trimming in one place and not the other would let the check accept a password different from
    // the one used.
    if (m_password->text().size() < 8)
        throw StateError(t(QStringLiteral("وشەی نهێنی لانیکەم 8 پیت بێت."), QStringLiteral("يجب أن تتكون كلمة المرور من 8 أحرف على الأقل."),
                           QStringLiteral("Password must be at least 8 characters.")));
    // Without the Unicode option \d matches the digits 0 to 9 alone, so four Arabic-Indic digits
    // do not pass.
    if (!pin.match(m_pin->text().trimmed()).hasMatch())
        throw StateError(t(QStringLiteral("PIN دەبێت 4 ژمارە بێت."), QStringLiteral("يجب أن يتكون PIN من 4 أرقام."),
                           QStringLiteral("PIN must contain exactly 4 digits."), QStringLiteral("PIN باید دقیقاً ۴ رقم باشد.")));
    if (m_pin->text().trimmed() != m_pinConfirm->text().trimmed())
        throw StateError(t(QStringLiteral("دوو PIN ـەکە یەکسان نین."), QStringLiteral("رمزا PIN غير متطابقين."),
                           QStringLiteral("PIN values do not match."), QStringLiteral("دو مقدار PIN یکسان نیستند.")));
}

// One entry point for both modes. The everyday page imports with its own backup password and keeps
// the identity it has; the recovery page also sets the owner's address, password and PIN, and
// closes afterwards.
void BackupCenterScreen::restoreFromFile()
{
    if (m_busy || m_finished)
        return;
    if (!m_recoveryMode) {
        _importFileOrDrive();
        return;
    }
    _recoverLatest();
}

// The job leaves its result in outcome and message, and these are used only after _run() has
// returned and the busy state is over. outcome stays empty when a check fails, an exception is
// shown, the file is not restored or another job is running; in each of these cases the form stays
// open with what was typed.
void BackupCenterScreen::_recoverLatest()
{
    QPointer<BackupCenterScreen> guard(this);
    std::optional<bool> outcome;
    QString message;
    _run([&] {
        _validateRecoveryCredentials();
        CloudBackupService &cloud = CloudBackupService::instance();
        if (cloudRecoverySelected()) {
            // The address is stored before the server is asked because the cloud calls that follow
            // take it from the database. It therefore stays stored even if the server does not
            // answer.
            cloud.setServerUrl(m_state.database, m_server->text().trimmed());
            // When the service does not count the stored address as configured, no error is
            // raised: control falls through to file recovery below.
            if (cloud.isServerConfigured(m_state.database)) {
                // Asked before the account data is sent, so that a dead address gets advice about
                // the URL and the file way, and the restore is not begun.
                if (!cloud.testRecoveryServer(m_state.database))
                    throw StateError(t(QStringLiteral("Cloud Server وەڵام نادات. URL/HTTPS بپشکنە یان لە فایلی پارێزراو بیگەڕێنەوە."),
                                       QStringLiteral("خادم السحابة لا يستجيب. تحقق من الرابط/HTTPS أو استعد من ملف مشفر."),
                                       QStringLiteral("Cloud server is not responding. Check its URL/HTTPS or restore from an encrypted file.")));
                m_serverReachable = true;
                // The address is lower-cased and the PIN trimmed as in the checks above, while the
                // password goes as typed. Only when this returns without an exception is AppState
                // reloaded, since until then there is nothing new to read.
                const QString business = cloud.recoverLatestBusiness(m_state.database, m_email->text().trimmed().toLower(),
                                                                     m_password->text(), m_pin->text().trimmed())
                                             .businessName;
                message = afterRestore(t(QStringLiteral("نوێترین Backup گەڕێندرایەوە: "), QStringLiteral("تمت استعادة أحدث نسخة: "),
                                         QStringLiteral("Latest backup restored: "))
                                           + business,
                                       after_write::reload(m_state));
                outcome = true;
                return;
            }
        }
        // False means that the engine restored nothing, for instance because the person declined
        // the question; there is no message, and the form simply stays.
        if (_recoverFromFileJob()) {
            message = afterRestore(t(QStringLiteral("Backup گەڕێندرایەوە و PIN ـی نوێی پارێزراو چالاکە."),
                                     QStringLiteral("تمت استعادة النسخة وتفعيل رمز PIN الآمن الجديد."),
                                     QStringLiteral("Backup restored and your new secure PIN is active."),
                                     QStringLiteral("نسخه پشتیبان بازیابی شد و PIN امن جدید فعال است.")),
                                   m_reloadFailed);
            outcome = true;
        }
    });
    // The job may have waited in nested event loops, and the screen can be gone by now; from here
    // on members are used again.
    if (!guard)
        return;
    // The job may have set m_serverReachable even if the restore failed later, so the card is
    // drawn again before the result is looked at.
    if (m_recoveryCardHolder)
        updateRecoveryMode();
    if (!outcome)
        return;
    // Shown over the window and not over this page, because finish() takes the page away in the
    // next step and the message has to outlive it.
    access_kit::showMessage(window(), message);
    finish(true);
}

// Restores from a file by handing the engine a request with two callbacks: one decides whether the
// backup belongs to this account and supplies the settings of the new identity, the other asks the
// person. Returns false if the engine restored nothing and throws when a rule is broken.
bool BackupCenterScreen::_recoverFromFileJob()
{
    // Repeats the check its caller has made, so that the copies taken below come from valid fields
    // whoever calls this.
    _validateRecoveryCredentials();
    const QString account = m_email->text().trimmed().toLower();
    const QString password = m_password->text();
    const QString pin = m_pin->text().trimmed();
    // An empty field means that the file was encrypted with the account password. That password
    // has at least 8 characters by now, so the length check below can fail only for a password
    // typed into the backup field.
    const QString backupPassword = m_recoveryBackupPassword->text().isEmpty() ? password : m_recoveryBackupPassword->text();
    if (backupPassword.size() < 8)
        throw StateError(t(QStringLiteral("پاسۆردی Backup لانیکەم 8 پیت بێت. بەتاڵی بهێڵە بۆ بەکارهێنانی پاسۆردی هەژمار."),
                           QStringLiteral("يجب أن تتكون كلمة مرور النسخة من 8 أحرف على الأقل. اتركها فارغة لاستخدام كلمة مرور الحساب."),
                           QStringLiteral("Backup password must be at least 8 characters. Leave it empty to use the account password.")));
    if (!m_engine)
        throw StateError(tr_(QStringLiteral("گەڕاندنەوەی فایلی Backup لەم وەشانەدا بەردەست نییە.")));
    RestoreRequest request;
    request.recoveryMode = true;
    request.password = backupPassword;
    AppState *state = &m_state;
    const QString language = m_state.appLanguage;
    // Captures copies and a pointer to AppState, not the screen, so it does not depend on the page
    // still being open. The engine calls it with the backup's description; an exception thrown
    // here refuses the backup.
    request.identity = [state, language, account, password, pin](const BackupSnapshotInfo &backup) {
        // Both addresses are trimmed and lower-cased before they are compared, so a difference in
        // capitals or a stray space in the backup does not turn its owner away.
        const QString owner = backup.ownerEmail.trimmed().toLower();
        if (owner.isEmpty())
            throw StateError(pickKuArEnOptFa(QStringLiteral("ئەم Backup ـە ناسنامەی ئیمەیڵی هەژماری تێدا نییە و بۆ گەڕاندنەوەی هەژمار بەکارنایەت."),
                                             QStringLiteral("هذه النسخة لا تحمل هوية بريد الحساب ولا يمكن استخدامها لاستعادة الحساب."),
                                             QStringLiteral("This backup has no account-email identity and cannot be used for account recovery."),
                                             {}, language));
        // Knowing the file's password is not enough: the address typed in the form must be the one
        // stored in the backup. Without this test the new password and PIN would be set on
        // somebody else's business.
        if (owner != account)
            throw StateError(pickKuArEnOptFa(QStringLiteral("ئەم Backup ـە هی ئیمەیڵێکی ترە. ئیمەیڵی خاوەنی Backup ـەکە بنووسە."),
                                             QStringLiteral("هذه النسخة تخص بريداً آخر. أدخل بريد مالك النسخة."),
                                             QStringLiteral("This backup belongs to a different email. Enter the backup owner email."),
                                             {}, language));
        // A backup without an owner name gives the owner the business's name.
        return state->recoveredIdentitySettings(owner, backup.businessName, account, backup.ownerName, password, pin);
    };
    QPointer<BackupCenterScreen> guard(this);
    // A closed page counts as a refusal: the guard is tested first, and confirmRestore() is not
    // called on a destroyed screen.
    request.confirm = [this, guard](const DecodedBusinessBackup &decoded) { return guard && confirmRestore(decoded); };
    // Emptied before the engine runs, so the success message cannot carry a note left from an
    // earlier attempt.
    m_reloadFailed.clear();
    if (!m_engine(m_state, request))
        return false;
    // AppState still holds what it read before the restore. A failed reload is kept as text and
    // does not change the result, because the data has already been replaced; _recoverLatest()
    // adds the text to its message.
    m_reloadFailed = after_write::reload(m_state);
    return true;
}

// Decided at each showing and not in the constructor, because only then is it settled where the
// page stands among its parents.
void BackupCenterScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Inside the home shell the page is one of its sections and has nothing to go back to.
    m_titleBar->backButton()->setVisible(standsAboveAnotherPage(this));
}

// The back button does nothing while a job runs, so a restore or an upload is not left without its
// page. The empty result tells the opener that the page was left, as opposed to true after a
// recovery.
void BackupCenterScreen::closeWithoutResult()
{
    if (m_busy)
        return;
    finish(std::nullopt);
}

// Closes the page once. m_finished is set before popPage(), so a second call that arrives while
// the page is closing returns at once, and m_result is stored before closed() is emitted, so a
// listener can read it.
void BackupCenterScreen::finish(std::optional<bool> result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_result = result;
    popPage(this);
    Q_EMIT closed();
}

// ---- Normal mode: loading, actions and wording ----

void BackupCenterScreen::_load()
{
    // Collects into the local view and publishes it in one step, so a redraw during the waiting
    // calls does not show half of the old state and half of the new. A failure still publishes
    // what was read up to then and is thrown on to the caller.
    CloudBackupService &cloud = CloudBackupService::instance();
    DatabaseService &db = m_state.database;
    CloudView view;
    // Starts from the list in hand: if a read fails before the money check is reached, the
    // warnings known so far stay on the page and are not mistaken for a clean result.
    QStringList issues = m_moneyIssues;
    QPointer<BackupCenterScreen> guard(this);
    // The one place that writes the result, used after success and after failure alike. It sets
    // m_loaded in both cases, so a failed first load also replaces the ring with a page on which a
    // server can be entered.
    const auto done = [&] {
        if (!guard)
            return;
        m_cloud = view;
        m_moneyIssues = issues;
        m_loaded = true;
        buildNormalPage();
    };
    try {
        m_serverText = cloud.serverUrl(db);
        view.configured = !m_serverText.trimmed().isEmpty();
        // Filled in only while empty, so an address typed for signing in survives the reloads that
        // follow other actions.
        if (m_cloudEmail.isEmpty())
            m_cloudEmail = m_state.ownerEmail;
        const CloudSession session = cloud.session(db);
        view.connected = session.connected;
        view.accountEmail = session.email;
        view.passphrase = cloud.hasEndToEndPassphrase(db);
        view.autoBackup = cloud.getAutoBackup(db);
        view.liveSync = cloud.getLiveSync(db);
        view.lastBackupAt = db.getSetting(QStringLiteral("cloud_last_backup_at"));
        view.openConflicts = db.openSyncConflictCount();
        issues = db.validateOperationalMoneyIntegrity();
        // The order of the two conditions matters: without an address the right side is not
        // evaluated and no time is spent waiting for a server.
        view.reachable = view.configured && cloud.testRecoveryServer(db);
        if (view.connected && view.reachable) {
            // The list is one part of the page among many. If it cannot be read it is left empty,
            // and the rest, including the account and the switches, is still shown.
            try {
                view.backups = cloud.listBackups(db);
            } catch (const std::exception &) {
                view.backups.clear();
            }
        }
    } catch (...) {
        // Publishes first and then passes the same exception on; whether it is shown is the
        // caller's choice. _run() shows it, loadQuietly() drops it, and the jobs that have just
        // restored a backup drop it too.
        done();
        throw;
    }
    done();
}

// The opening load and the refresh icon: no action starts while the server is asked (its calls
// wait in an event loop of their own), and a failure is not shown.
void BackupCenterScreen::loadQuietly()
{
    if (m_busy)
        return;
    QPointer<BackupCenterScreen> guard(this);
    // The busy state has to be set before _load(), because _load() rebuilds the page and new
    // buttons take their enabled state from m_busy. They are born disabled and put into m_actions,
    // and the release below enables them.
    setBusy(true);
    try {
        _load();
    } catch (const std::exception &) {
    }
    if (guard)
        setBusy(false);
}

// Enables or disables the controls registered in m_actions. The flag is set first, so a control
// made from now on agrees with it. Entries whose widget has been destroyed read as null and are
// skipped.
void BackupCenterScreen::setBusy(bool busy)
{
    m_busy = busy;
    for (const QPointer<QWidget> &control : std::as_const(m_actions))
        if (control)
            control->setEnabled(!busy);
    // The recovery button shows a turning ring while it works.
    if (m_restoreButton)
        ProgressRing::setInButton(m_restoreButton, busy, kGold);
}

// Runs one job from start to end: refuses a second one, locks the controls, shows an exception as
// a message and unlocks. A call from inside a job finds m_busy set and does nothing, so code that
// already runs in a job must call the worker functions directly, as _exportFileOrDrive() does with
// _repairMoneyIntegrity().
void BackupCenterScreen::_run(const std::function<void()> &action)
{
    if (m_busy)
        return;
    // Takes the focus out of the field being edited before the controls are locked, so typing does
    // not go on in it while the job uses its value.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // A job can wait in nested event loops, and the page may be destroyed in them. After the
    // action neither the message nor the unlocking may touch members without this test.
    QPointer<BackupCenterScreen> guard(this);
    setBusy(true);
    try {
        action();
    } catch (const std::exception &error) {
        if (guard)
            say(_friendly(error, m_state.appLanguage));
    }
    if (guard)
        setBusy(false);
}

// The type of the exception is lost once it is text, so whether the words came from the cloud
// server is found out here and passed on as a flag.
QString BackupCenterScreen::_friendly(const std::exception &error, const QString &language)
{
    return _friendly(core::errorText(error), language, dynamic_cast<const CloudServerRefusal *>(&error) != nullptr);
}

// Turns the text of an error into a sentence for the person, from the special to the general:
// money check, short texts, a restore stopped at a record, and finally a general sentence for long
// or database texts.
QString BackupCenterScreen::_friendly(const QString &error, const QString &language, bool serverWords)
{
    QString words = error.trimmed();
    // Cuts the first occurrence of each prefix wherever it stands, so "Bad state: No file" becomes
    // "No file". Cutting comes before the comparisons below, which look at the remaining words and
    // their length.
    for (const QString &prefix : {QStringLiteral("Bad state: "), QStringLiteral("FormatException: ")}) {
        const qsizetype at = words.indexOf(prefix);
        if (at >= 0)
            words.remove(at, prefix.size());
    }
    words = words.trimmed();
    const auto pick = [&](const QString &ku, const QString &ar, const QString &en, const QString &fa = {},
                          const QString &tr = {}) {
        return pickKuArEnOptFa(ku, ar, en, fa, language, tr);
    };
    // The second phrase is the one _repairMoneyIntegrity() throws when its check fails afterwards.
    // Rewording that exception without this test would lose the advice shown here.
    if (words.contains(QLatin1String("operational money integrity")) || words.contains(QLatin1String("Operational money repair")))
        return pick(QStringLiteral("پشکنینی ژمارە پارەییەکان تەواو نەبوو. لە کارتی «تەندروستی Backup» وردەکارییەکە ببینە و «چاککردنەوە و پشکنین» دابگرە؛ هیچ باڵانسێکی سەرەکی ناگۆڕدرێت."),
                    QStringLiteral("لم يكتمل فحص القيم المالية. راجع بطاقة صحة النسخة واضغط الإصلاح والتحقق؛ لن يتغير أي رصيد أصلي."),
                    QStringLiteral("Money verification did not complete. Use Repair & verify in Backup Health; no authoritative balance will be changed."),
                    QStringLiteral("بررسی مبالغ کامل نشد. در سلامت پشتیبان، تعمیر و بررسی را بزنید؛ هیچ مانده اصلی تغییر نمیکند."), QStringLiteral("Para doğrulaması tamamlanmadı. Yedek Sağlığı bölümünde Onar ve doğrula'yı kullanın; hiçbir asıl bakiye değiştirilmeyecek."));
    // Short texts are taken to be written for people. Anything above 420 characters, or quoting an
    // SQL statement, goes on to the sentences below so that raw database output does not reach the
    // screen. A short text about a stopped restore also ends here and does not reach the pattern.
    if (words.size() <= 420 && !words.contains(QLatin1String("while executing statement"))) {
        // The server's words are no library's: they are shown even where the catalogues do not read them.
        if (serverWords && ZeltoServiceMessages::isSystemFailure(words, language))
            return words;
        return ZeltoServiceMessages::forPerson(words, language);
    }
    // The table is a run of letters, digits and underscores, the record is everything up to the
    // next colon. From "Restore could not migrate sale_items record 17: ..." it takes "sale_items"
    // and "17", and both are put into the sentence so the place can be named when asking for help.
    static const QRegularExpression stopped(QStringLiteral("Restore could not migrate ([a-z0-9_]+) record ([^:]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = stopped.match(words);
    if (match.hasMatch()) {
        const QString table = match.captured(1);
        const QString record = match.captured(2);
        return ZeltoI18n::pick(
            QStringLiteral("Restore لە تۆماری ") + table + QStringLiteral(" (") + record
                + QStringLiteral(") تەواو نەبوو. داتای کۆن پارێزراوە؛ ئەم وەشانە داتای مۆبایل/Windows پاک دەکاتەوە، تکایە دووبارە هەوڵ بدە."),
            QStringLiteral("لم تكتمل الاستعادة عند سجل ") + table + QStringLiteral(" (") + record
                + QStringLiteral("). بياناتك السابقة محفوظة؛ حاول مرة أخرى بهذه النسخة."),
            QStringLiteral("بازیابی در رکورد ") + table + QStringLiteral(" (") + record
                + QStringLiteral(") متوقف شد. داده قبلی محفوظ است؛ با این نسخه دوباره تلاش کنید."),
            QStringLiteral("Restore stopped at ") + table + QStringLiteral(" record ") + record
                + QStringLiteral(". Existing data is safe; retry with this cross-platform repair build."), QStringLiteral("Geri yükleme ") + table + QStringLiteral(" tablosunun ") + record + QStringLiteral(" kaydında durdu. Mevcut veriler güvende; bu platformlar arası onarım sürümüyle tekrar deneyin."), language);
    }
    // The last resort for a long or database error that names no record; its technical text is not
    // shown.
    return pick(QStringLiteral("Restore تەواو نەبوو. داتای کۆن پارێزراوە و هیچ restore ـێکی نیمچە پاشەکەوت نەکرا. تکایە دووبارە هەوڵ بدە."),
                QStringLiteral("لم تكتمل الاستعادة. بياناتك السابقة محفوظة ولم يتم حفظ استعادة جزئية. حاول مرة أخرى."),
                QStringLiteral("Restore did not complete. Your previous data is safe and no partial restore was committed. Please try again."), {}, QStringLiteral("Geri yükleme tamamlanmadı. Önceki verileriniz güvende ve kısmi bir geri yükleme kaydedilmedi. Lütfen tekrar deneyin."));
}

// Turns a line of the money check into a sentence. "sales.total_minor has 3 minor-unit mismatch"
// gives the table sales, the column total_minor and the count 3. A line of any other form is
// returned unchanged, so an unknown issue is still shown.
QString BackupCenterScreen::_friendlyMoneyIssue(const QString &issue, const QString &language)
{
    static const QRegularExpression pattern(QStringLiteral("^([a-z_]+)\\.([a-z_]+) has (\\d+) minor-unit mismatch"));
    const QRegularExpressionMatch match = pattern.match(issue);
    if (!match.hasMatch())
        return issue;
    const QString table = match.captured(1);
    const QString column = match.captured(2);
    const QString count = match.captured(3);
    static const ZeltoStoredWords::Group areas(QStringLiteral("backup_money_area"), QStringLiteral("ledger"));
    const ZeltoStoredWords::Forms area = areas.forms(table).value_or(ZeltoStoredWords::Forms{});
    // A column without stored wordings is shown by its own name with spaces, the same in all five
    // languages: "total_minor" becomes "total minor".
    const QString spaced = QString(column).replace(QLatin1Char('_'), QLatin1Char(' '));
    const ZeltoStoredWords::Forms name = ZeltoStoredWords::groupForms(QStringLiteral("backup_money_column"), column)
                                             .value_or(ZeltoStoredWords::Forms{spaced, spaced, spaced, spaced, spaced});
    return ZeltoI18n::pick(
        area.ku + QStringLiteral(": ") + count + QStringLiteral(" تۆماری پشکنینی ") + name.ku
            + QStringLiteral(" پێویستی بە نوێکردنەوەیە؛ باڵانسی سەرەکی پارێزراوە."),
        area.ar + QStringLiteral(": يحتاج ") + count + QStringLiteral(" سجل تحقق لـ") + name.ar
            + QStringLiteral(" إلى تحديث؛ الرصيد الأصلي محفوظ."),
        area.fa + QStringLiteral(": تعداد ") + count + QStringLiteral(" رکورد بررسی ") + name.fa
            + QStringLiteral(" نیاز به نوسازی دارد؛ مانده اصلی محفوظ است."),
        area.en + QStringLiteral(": ") + count + QLatin1Char(' ') + name.en
            + QStringLiteral(" verification record(s) need refresh; source balances are safe."),
        area.tr + QStringLiteral(": ") + count + QLatin1Char(' ') + name.tr
            + QStringLiteral(" doğrulama kaydının yenilenmesi gerekiyor; kaynak bakiyeler güvende."),
        language);
}

QString BackupCenterScreen::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes > 1048575)
        return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1024.0, 'f', 0) + QStringLiteral(" KB");
}

// Checks, repairs and checks again. Returns the number of issues found at the start, 0 when there
// was nothing to repair; in that case no message is shown. It must run inside _run(), which shows
// the exception thrown when issues remain.
int BackupCenterScreen::_repairMoneyIntegrity()
{
    DatabaseService &db = m_state.database;
    const QStringList before = db.validateOperationalMoneyIntegrity();
    if (before.isEmpty()) {
        m_moneyIssues.clear();
        return 0;
    }
    // A name has to accompany the repair. When no owner name is set, a fixed word for this page
    // stands in for it.
    const QString owner = m_state.ownerName.trimmed();
    const QVariantMap result = db.repairOperationalMoneyIntegrity(owner.isEmpty() ? QStringLiteral("backup_health_center") : owner);
    // The result of the repair is not taken at its word: the check itself has to come back empty.
    // Otherwise this throws, the warnings stay in m_moneyIssues, and an export that asked for the
    // repair is stopped.
    if (!db.validateOperationalMoneyIntegrity().isEmpty())
        throw StateError(QStringLiteral("Operational money repair did not pass verification"));
    // The message holds two different counts: n is the number of issues listed before the repair,
    // m the number of records the repair reports as done. One issue can stand for many records.
    const QString n = QString::number(before.size());
    const QString m = result.value(QStringLiteral("repaired")).toString();
    m_moneyIssues.clear();
    // Setting the time is what makes healthCard() show the line about the passed control; the time
    // itself is not printed there.
    m_lastRepairAt = core::Clock::now().toString(Qt::ISODateWithMs);
    buildNormalPage();
    say(ZeltoI18n::pick(n + QStringLiteral(" کێشەی metadata ـی پارەیی چاککرا و ") + m
                             + QStringLiteral(" تۆمار دووبارە پشتڕاستکرایەوە. باڵانسە سەرەکییەکان نەگۆڕان."),
                         QStringLiteral("تم إصلاح ") + n + QStringLiteral(" مشكلة بيانات مالية والتحقق من ") + m
                             + QStringLiteral(" سجل دون تغيير الأرصدة الأصلية."),
                         n + QStringLiteral(" مشکل داده مالی اصلاح و ") + m
                             + QStringLiteral(" رکورد بدون تغییر ماندههای اصلی بررسی شد."),
                         QStringLiteral("Repaired ") + n + QStringLiteral(" money-metadata issue(s) and verified ") + m
                             + QStringLiteral(" records without changing source balances."), n + QStringLiteral(" para meta verisi sorunu onarıldı ve ") + m + QStringLiteral(" kayıt kaynak bakiyeler değiştirilmeden doğrulandı."), m_state.appLanguage));
    return int(before.size());
}

// The shared question of this page. An empty cancelText gives the usual word for cancel; the
// deletion of a backup passes "No" because its question is about something that cannot be undone.
// danger also changes the icon.
bool BackupCenterScreen::confirm(const QString &title, const QString &message, const QString &confirmText, bool danger,
                                 const QString &cancelText)
{
    common::ConfirmOptions options;
    options.cancelText = cancelText.isEmpty() ? t(QStringLiteral("پاشگەزبوونەوە"), QStringLiteral("إلغاء"), QStringLiteral("Cancel")) : cancelText;
    options.confirmText = confirmText;
    options.danger = danger;
    options.icon = danger ? 0xe002 : glyph::restore;
    return common::confirmDialog(this, title, message, options);
}

// Shows what the opened backup says about itself, so the person can notice a wrong business or an
// old date. It runs after decoding and before anything is written; a refusal leaves the data as it
// is. File import, cloud restore and the recovery engine share it.
bool BackupCenterScreen::confirmRestore(const DecodedBusinessBackup &decoded)
{
    const QString name = decoded.info.businessName;
    const QString when = timeText(decoded.info.createdAt, decoded.info.createdMicroseconds);
    const QString rows = QString::number(decoded.info.totalRows);
    const QString message = ZeltoI18n::pick(
        QStringLiteral("بیزنس: ") + name + QStringLiteral("\nبەروار: ") + when + QStringLiteral("\nتۆمار: ") + rows
            + QStringLiteral("\n\nداتای ئێستا دەگۆڕدرێت بە داتای Backup. دڵنیایت؟"),
        QStringLiteral("المشروع: ") + name + QStringLiteral("\nالتاريخ: ") + when + QStringLiteral("\nالسجلات: ") + rows
            + QStringLiteral("\n\nسيتم استبدال البيانات الحالية ببيانات النسخة. هل أنت متأكد؟"),
        QStringLiteral("کسب‌وکار: ") + name + QStringLiteral("\nتاریخ: ") + when + QStringLiteral("\nرکوردها: ") + rows
            + QStringLiteral("\n\nداده‌های فعلی با داده‌های پشتیبان جایگزین می‌شود. ادامه می‌دهید؟"),
        QStringLiteral("Business: ") + name + QStringLiteral("\nDate: ") + when + QStringLiteral("\nRecords: ") + rows
            + QStringLiteral("\n\nCurrent business data will be replaced by this backup. Continue?"), QStringLiteral("İşletme: ") + name + QStringLiteral("\nTarih: ") + when + QStringLiteral("\nKayıtlar: ") + rows + QStringLiteral("\n\nMevcut işletme verileri bu yedekle değiştirilecek. Devam edilsin mi?"), m_state.appLanguage);
    return confirm(t(QStringLiteral("گەڕاندنەوەی Backup"), QStringLiteral("استعادة النسخة الاحتياطية"), QStringLiteral("Restore backup")),
                   message, t(QStringLiteral("Restore"), QStringLiteral("استعادة"), QStringLiteral("Restore")));
}

// Restores without destination settings; the restore itself resets the delta state so that the
// next live-sync pass publishes the business as one snapshot. The caller reloads the state.
bool BackupCenterScreen::restoreDecoded(const DecodedBusinessBackup &decoded)
{
    // Asked after the person has agreed to this backup and before the write. Without an approval
    // the function returns false, and its callers end without a message, as for a refused
    // question; a failure of the restore itself is an exception.
    const auto approval = invoice_ui::askManagerApproval(this, m_state);
    if (!approval)
        return false;
    BackupService(m_state.database).restoreDecoded(decoded, {}, *approval);
    return true;
}

// The restore went through: the message says so, and a reload that failed after it follows as
// "saved, but …".
QString BackupCenterScreen::afterRestore(const QString &done, const QString &reloadFailed)
{
    return reloadFailed.isEmpty() ? done : done + QLatin1Char('\n') + reloadFailed;
}

void BackupCenterScreen::_exportFileOrDrive()
{
    // An empty or short password is refused before any other work. The password cannot be
    // recovered from the file, and the same one has to be typed again for the import.
    _run([this] {
        if (m_backupPassword.size() < 8)
            throw StateError(t(QStringLiteral("پاسۆردێکی 8 پیت یان زیاتر بۆ Backup بنووسە."),
                               QStringLiteral("اكتب كلمة مرور للنسخة من 8 أحرف أو أكثر."),
                               QStringLiteral("Enter a backup password of at least 8 characters.")));
        // Comes before the export so that the file is not made from amounts that fail the money
        // check. If the repair does not succeed it throws, and no file is written.
        _repairMoneyIntegrity();
        QPointer<BackupCenterScreen> guard(this);
        // False means that nothing was saved, and the job ends without a message. The guard is
        // tested second because saving can take as long as the person needs to choose a place.
        if (BackupService(m_state.database).exportEncryptedFile(m_backupPassword) && guard)
            say(t(QStringLiteral("Backup ـی پارێزراو پاشەکەوت کرا. ئەگەر Drive/iCloud هەڵبژێردرابێت، لەسەر ئینتەرنێتیش هەڵگیراوە."),
                   QStringLiteral("تم حفظ النسخة المشفرة. إذا تم اختيار Drive/iCloud فهي محفوظة على الإنترنت أيضاً."),
                   QStringLiteral("Encrypted backup saved. If Drive/iCloud was selected, it is also stored online.")));
    });
}

void BackupCenterScreen::_importFileOrDrive()
{
    // The steps run in the order of what they cost: choose, decode, ask, approve, write, reload.
    // Up to the write each one can end the job with the present data untouched, and the guard is
    // tested wherever a dialog may have outlived the page.
    _run([this] {
        if (m_backupPassword.size() < 8)
            throw StateError(t(QStringLiteral("پاسۆردی Backup بنووسە."), QStringLiteral("أدخل كلمة مرور النسخة."),
                               QStringLiteral("Enter the backup password.")));
        BackupService backups(m_state.database);
        // No value means that no file was chosen, which ends the job silently; a file that cannot
        // be opened is an exception and is shown.
        const std::optional<QByteArray> bytes = backups.pickEncryptedFile();
        if (!bytes)
            return;
        const DecodedBusinessBackup decoded = backups.decodeEncryptedBytes(*bytes, m_backupPassword);
        QPointer<BackupCenterScreen> guard(this);
        if (!confirmRestore(decoded) || !guard)
            return;
        if (!restoreDecoded(decoded) || !guard)
            return;
        // The restore changed the database underneath AppState, which has to read it again before
        // the page takes the shop's name or the owner from it. A failure comes back as text,
        // because the restore itself stands.
        const QString reloadFailed = after_write::reload(m_state);
        if (!guard)
            return;
        // The page's own reload may fail, for example at the server, without saying anything about
        // the restore. Letting the exception through would show an error in place of the success.
        try {
            _load();
        } catch (const std::exception &) {
        }
        if (guard)
            say(afterRestore(t(QStringLiteral("Backup ـی فایل/Drive گەڕێندرایەوە."), QStringLiteral("تمت استعادة النسخة من الملف/Drive."),
                               QStringLiteral("File/Drive backup restored.")),
                             reloadFailed));
    });
}

// ---- Normal mode: layout ----

QPushButton *BackupCenterScreen::actionButton(const QString &label, const char *name, char16_t icon, QWidget *parent,
                                              const std::function<void()> &action, bool danger)
{
    auto *button = new QPushButton(label, parent);
    icons::setButtonIcon(button, icon, danger ? kRed : kGold, 20);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(42);
    // The button is registered in m_actions and also takes the present state. Both are needed: a
    // page rebuilt during a job gets its buttons disabled, and the end of the job enables them
    // through the list.
    button->setEnabled(!m_busy);
    if (danger)
        button->setStyleSheet(QStringLiteral("color: %1;").arg(kRed.name()));
    // The action is connected as given and not wrapped in _run(). Each caller does that itself or
    // passes a function that does; wrapping here as well would make the inner _run() find the page
    // busy and do nothing.
    connect(button, &QPushButton::clicked, this, action);
    m_actions << button;
    return button;
}

// The body may be created under any parent, since adding it to the frame's layout hands it over to
// the frame. The border rule names the object, so labels inside do not get a border of their own.
QWidget *BackupCenterScreen::section(char16_t icon, const QString &title, QWidget *body)
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("backupSection"));
    frame->setStyleSheet(QStringLiteral("QFrame#backupSection { border: 1px solid %1; border-radius: 18px; }")
                             .arg(tinted(kGold, 0.35).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(icons::label(icon, kGold, 24, frame));
    head->addWidget(shown(title, frame, 1.1, true), 1);
    column->addLayout(head);
    column->addWidget(body);
    return frame;
}

// Throws the page away and builds it again from the members, which makes one path for loading,
// language changes and unfolding. What was typed survives because each field writes its text into
// a member and is filled from it again; a new field needs the same, or a redraw empties it.
void BackupCenterScreen::buildNormalPage()
{
    setLayoutDirection(ZeltoI18n::isRtlLanguage(m_state.appLanguage) ? Qt::RightToLeft : Qt::LeftToRight);
    // The list is emptied with the widgets it refers to; the sections below register their new
    // controls while they are built.
    m_actions.clear();
    clearLayout(m_body);
    if (!m_loaded) {
        // Until the first load is in, the page is a turning ring and nothing else.
        auto *progress = new ProgressRing(kGold, 36, this);
        progress->setObjectName(QStringLiteral("backupLoading"));
        m_body->addStretch(1);
        m_body->addWidget(progress, 0, Qt::AlignCenter);
        m_body->addStretch(1);
        return;
    }
    m_body->addWidget(hero());
    m_body->addWidget(noServerCard());
    m_body->addWidget(healthCard());
    m_body->addWidget(fileSection());
    m_body->addWidget(cloudSection());
    m_body->addStretch(1);
}

// Shared by both modes, which differ in icon and words only; on the recovery page it is built
// once, on the everyday page with each redraw.
QWidget *BackupCenterScreen::hero()
{
    QFrame *card = tintedCard(kGold, this, QStringLiteral("backupHero"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(18, 16, 18, 16);
    row->addWidget(icons::label(m_recoveryMode ? glyph::phoneLock : glyph::cloudSync, kGold, 34, card));
    auto *titles = new QVBoxLayout;
    QLabel *title = shown(m_recoveryMode ? t(QStringLiteral("گەڕاندنەوەی پارێزراوی هەژمار"), QStringLiteral("استعادة آمنة للحساب"),
                                             QStringLiteral("Secure business recovery"))
                                         : t(QStringLiteral("Backup / Offline + Live Sync"),
                                             QStringLiteral("النسخ الاحتياطي • دون إنترنت + مزامنة مباشرة"),
                                             QStringLiteral("Backup • Offline + Live Sync")),
                          card, 1.3, true);
    title->setObjectName(QStringLiteral("backupHeroTitle"));
    titles->addWidget(title);
    QLabel *subtitle = shown(m_recoveryMode ? t(QStringLiteral("Cloud یان فایلی پارێزراوی .zeltobackup • گەڕاندنەوەی سەلامەت و یەکجاری"),
                                                QStringLiteral("سحابة أو ملف .zeltobackup مشفر • استعادة ذرية آمنة"),
                                                QStringLiteral("Cloud or encrypted .zeltobackup • safe atomic restore"))
                                            : t(QStringLiteral("پارێزراو • بێ پێویستی بە سێرڤەر • ئامادە بۆ Drive/iCloud"),
                                                QStringLiteral("مشفر • لا يحتاج خادماً • جاهز لـ Drive/iCloud"),
                                                QStringLiteral("Encrypted • No server required • Drive/iCloud ready")),
                             card, 0.92, false, kGrey);
    subtitle->setObjectName(QStringLiteral("backupHeroSubtitle"));
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    return card;
}

QWidget *BackupCenterScreen::noServerCard()
{
    QFrame *card = tintedCard(kGreen, this, QStringLiteral("backupNoServer"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->addWidget(icons::label(glyph::checkCircle, kGreen, 26, card), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->addWidget(shown(t(QStringLiteral("پێویست بە دۆمەین یان VPS نییە"), QStringLiteral("لا حاجة إلى نطاق أو VPS"),
                              QStringLiteral("No domain or VPS required")),
                            card, 1.0, true));
    column->addWidget(shown(t(QStringLiteral("ئەپەکە بە تەواوی بێ ئینتەرنێت کار دەکات. بۆ Backup ـی ئۆنلاین Google Drive، iCloud Drive یان OneDrive لە پەنجەرەی Save/Restore هەڵبژێرە. سێرڤەری تایبەت تەنها هەڵبژاردەیە."),
                              QStringLiteral("يعمل التطبيق بالكامل دون إنترنت. للنسخ عبر الإنترنت اختر Google Drive أو iCloud Drive أو OneDrive من نافذة الحفظ/الاستعادة. الخادم الخاص اختياري فقط."),
                              QStringLiteral("The app works fully offline. For online backup choose Google Drive, iCloud Drive or OneDrive from the phone Save/Restore picker. A private server is optional only.")),
                            card, 0.92, false, kGrey));
    row->addLayout(column, 1);
    return card;
}

// Draws what the last load or repair left in m_moneyIssues and does no checking of its own, so
// redrawing costs no database work. An empty list is what counts as healthy.
QWidget *BackupCenterScreen::healthCard()
{
    const bool healthy = m_moneyIssues.isEmpty();
    const QColor color = healthy ? kGreen : kOrange;
    QFrame *card = tintedCard(color, this, QStringLiteral("backupHealth"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    auto *head = new QHBoxLayout;
    head->addWidget(icons::label(healthy ? glyph::verified : glyph::healing, color, 26, card));
    const QString count = QString::number(m_moneyIssues.size());
    QLabel *title = shown(healthy ? t(QStringLiteral("Backup ئامادە و تەندروستە"), QStringLiteral("النسخ الاحتياطي جاهز وسليم"),
                                      QStringLiteral("Backup is healthy and ready"), QStringLiteral("پشتیبانگیری سالم و آماده است"))
                                  : ZeltoI18n::pick(count + QStringLiteral(" کێشە پێش Backup دۆزرایەوە"),
                                                    QStringLiteral("تم العثور على ") + count + QStringLiteral(" مشكلة قبل النسخ"),
                                                    count + QStringLiteral(" مشکل پیش از پشتیبانگیری یافت شد"),
                                                    count + QStringLiteral(" issue(s) found before backup"), count + QStringLiteral(" sorun yedekten önce bulundu"), m_state.appLanguage),
                          card, 1.0, true, color);
    title->setObjectName(QStringLiteral("backupHealthTitle"));
    head->addWidget(title, 1);
    column->addLayout(head);
    // Shown only after a repair has set its time, so a page that merely found nothing wrong does
    // not speak of a control that was carried out.
    if (healthy && !m_lastRepairAt.isEmpty())
        column->addWidget(shown(t(QStringLiteral("کۆنترۆڵی خۆکار سەرکەوتوو بوو؛ داتا و audit trail پارێزراون."),
                                  QStringLiteral("نجح الفحص التلقائي؛ البيانات وسجل التدقيق محفوظان."),
                                  QStringLiteral("Automatic control passed; data and audit trail are preserved."),
                                  QStringLiteral("کنترل خودکار موفق بود؛ داده و سابقه حسابرسی محفوظ است.")),
                                card, 0.92));
    if (!healthy) {
        // Lists at most six issues, while the title gives the full number: with nine issues the
        // title says 9 and six lines follow. The repair button works on all of them.
        for (const QString &issue : m_moneyIssues.mid(0, 6))
            column->addWidget(shown(QStringLiteral("• ") + _friendlyMoneyIssue(issue, m_state.appLanguage), card, 0.9, false, kGrey));
        column->addWidget(actionButton(t(QStringLiteral("چاککردنەوە و پشکنین"), QStringLiteral("إصلاح وتحقق"), QStringLiteral("Repair & verify"),
                                         QStringLiteral("تعمیر و بررسی"), QStringLiteral("Onar ve doğrula")),
                                       "repairMoneyButton", glyph::healing, card, [this] { _run([this] { _repairMoneyIntegrity(); }); }));
    }
    return card;
}

// One password field serves both buttons: it encrypts the file being saved and opens the one being
// restored.
QWidget *BackupCenterScreen::fileSection()
{
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(shown(t(QStringLiteral("پاسۆردی Backup"), QStringLiteral("كلمة مرور النسخة"), QStringLiteral("Backup password")),
                            body, 0.92, false, kGrey));
    QLineEdit *password = lineEdit(body, "backupPasswordInput", m_backupPassword, true);
    password->addAction(icons::readableIcon(glyph::key, kGold, 18), QLineEdit::LeadingPosition);
    // Keeps the password in a member, from which the export and import read it and a redraw fills
    // the field again. It lives in memory; nothing here writes it to the settings.
    connect(password, &QLineEdit::textChanged, this, [this](const QString &value) { m_backupPassword = value; });
    column->addWidget(password);
    column->addWidget(shown(t(QStringLiteral("ئەم پاسۆردە لەبیر مەکە؛ بۆ گەڕاندنەوە پێویستە."),
                              QStringLiteral("لا تنسَ كلمة المرور هذه؛ إنها مطلوبة للاستعادة."),
                              QStringLiteral("Do not forget this password; it is required for restore.")),
                            body, 0.85, false, kGrey));
    column->addWidget(actionButton(t(QStringLiteral("Save Backup • Phone / Drive / iCloud"), QStringLiteral("حفظ النسخة • الهاتف / Drive / iCloud"),
                                     QStringLiteral("Save backup • Phone / Drive / iCloud")),
                                   "saveBackupButton", glyph::upload, body, [this] { _exportFileOrDrive(); }));
    column->addWidget(actionButton(t(QStringLiteral("Restore from Phone / Drive / iCloud"), QStringLiteral("استعادة من الهاتف / Drive / iCloud"),
                                     QStringLiteral("Restore from Phone / Drive / iCloud")),
                                   "restoreBackupButton", glyph::restore, body, [this] { _importFileOrDrive(); }));
    return section(glyph::shield,
                   t(QStringLiteral("Encrypted Backup File • Phone / Drive / iCloud"), QStringLiteral("ملف نسخة مشفرة • الهاتف / Drive / iCloud"),
                     QStringLiteral("Encrypted backup file • Phone / Drive / iCloud")),
                   body);
}

// The section opens step by step and returns early at each stage: folded it shows its head,
// without an answering server the address field, without an account the sign-in, and only then the
// passphrase, conflicts, switches and backups. All stages read m_cloud from the last load, so
// typing an address does not open the next one.
QWidget *BackupCenterScreen::cloudSection()
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("cloudSection"));
    frame->setStyleSheet(QStringLiteral("QFrame#cloudSection { border: 1px solid %1; border-radius: 18px; }")
                             .arg(tinted(m_cloud.reachable ? kGreen : kOrange, 0.4).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);

    auto *toggle = new QToolButton(frame);
    toggle->setObjectName(QStringLiteral("cloudSectionToggle"));
    toggle->setAutoRaise(true);
    icons::setButtonIcon(toggle, m_cloudExpanded ? glyph::expandLess : glyph::expandMore, kGrey, 22);
    // The arrow and the hidden part are drawn from m_cloudExpanded, so the toggle flips the flag
    // and redraws the page; the texts typed so far come back from their members.
    connect(toggle, &QToolButton::clicked, this, [this] {
        m_cloudExpanded = !m_cloudExpanded;
        buildNormalPage();
    });
    auto *head = new QHBoxLayout;
    head->addWidget(icons::label(m_cloud.reachable ? glyph::cloud : glyph::cloudOutline, m_cloud.reachable ? kGreen : kOrange, 26, frame));
    auto *titles = new QVBoxLayout;
    titles->addWidget(shown(t(QStringLiteral("Private Cloud Server • Optional"), QStringLiteral("خادم سحابي خاص • اختياري"),
                              QStringLiteral("Private cloud server • Optional")),
                            frame, 1.05, true));
    QLabel *state = m_cloud.configured
                        ? (m_cloud.reachable ? shown(t(QStringLiteral("Online"), QStringLiteral("متصل"), QStringLiteral("Online")), frame, 0.9, true, kGreen)
                                             : shown(t(QStringLiteral("Offline"), QStringLiteral("غير متصل"), QStringLiteral("Offline")), frame, 0.9, true, kGrey))
                        : shown(t(QStringLiteral("ئەگەر دۆمەین/VPS ـت نییە ئەمە بەتاڵ بهێڵەوە."),
                                  QStringLiteral("اترك هذا فارغاً إذا لم يكن لديك نطاق/VPS."),
                                  QStringLiteral("Leave this empty when you do not have a domain/VPS.")),
                                frame, 0.9, false, kGrey);
    state->setObjectName(QStringLiteral("cloudServerState"));
    titles->addWidget(state);
    head->addLayout(titles, 1);
    head->addWidget(toggle);
    column->addLayout(head);
    if (!m_cloudExpanded)
        return frame;

    column->addWidget(shown(t(QStringLiteral("Server URL • Optional"), QStringLiteral("رابط الخادم • اختياري"), QStringLiteral("Server URL • Optional")),
                            frame, 0.92, false, kGrey));
    QLineEdit *server = lineEdit(frame, "serverUrlInput", m_serverText);
    server->setPlaceholderText(QStringLiteral("https://cloud.example.com"));
    server->setLayoutDirection(Qt::LeftToRight);
    server->addAction(icons::readableIcon(glyph::link, kGold, 18), QLineEdit::LeadingPosition);
    server->addAction(icons::readableIcon(m_cloud.reachable ? glyph::cloudDone : glyph::cloudOff, m_cloud.reachable ? kGreen : kGrey, 18),
                      QLineEdit::TrailingPosition);
    column->addWidget(server);
    QPushButton *save = actionButton(server->text().trimmed().isEmpty()
                                         ? t(QStringLiteral("Private Cloud ناچالاک بهێڵە"), QStringLiteral("اترك السحابة الخاصة معطلة"),
                                             QStringLiteral("Keep private cloud disabled"))
                                         : t(QStringLiteral("پشکنین و پەیوەستکردن"), QStringLiteral("فحص واتصال"), QStringLiteral("Test & connect")),
                                     "serverSaveButton", glyph::link, frame, [this] { _run([this] { saveServer(); }); });
    // The button speaks of what a press will do: an empty field switches the private cloud off, a
    // filled one tests the address. Typing changes the words but stores nothing in the database;
    // saveServer() does that when the button is pressed.
    connect(server, &QLineEdit::textChanged, this, [this, save](const QString &value) {
        m_serverText = value;
        save->setText(value.trimmed().isEmpty()
                          ? t(QStringLiteral("Private Cloud ناچالاک بهێڵە"), QStringLiteral("اترك السحابة الخاصة معطلة"),
                              QStringLiteral("Keep private cloud disabled"))
                          : t(QStringLiteral("پشکنین و پەیوەستکردن"), QStringLiteral("فحص واتصال"), QStringLiteral("Test & connect")));
    });
    column->addWidget(save);
    // Everything below needs a server that answers. The values are those of the last load, so a
    // server that came back is noticed after a new test or a reload.
    if (!m_cloud.configured || !m_cloud.reachable)
        return frame;

    if (!m_cloud.connected) {
        column->addWidget(shown(t(QStringLiteral("ئیمەیڵ"), QStringLiteral("البريد الإلكتروني"), QStringLiteral("Email")), frame, 0.92, false, kGrey));
        QLineEdit *email = lineEdit(frame, "cloudEmailInput", m_cloudEmail);
        email->setLayoutDirection(Qt::LeftToRight);
        // The two sign-in fields are copied into members as they are typed; signIn() reads the
        // members and not the widgets, which a redraw replaces.
        connect(email, &QLineEdit::textChanged, this, [this](const QString &value) { m_cloudEmail = value; });
        column->addWidget(email);
        column->addWidget(shown(t(QStringLiteral("پاسۆرد"), QStringLiteral("كلمة المرور"), QStringLiteral("Password"), {}, QStringLiteral("Parola")), frame, 0.92, false, kGrey));
        QLineEdit *password = lineEdit(frame, "cloudPasswordInput", m_cloudPassword, true);
        connect(password, &QLineEdit::textChanged, this, [this](const QString &value) { m_cloudPassword = value; });
        column->addWidget(password);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(actionButton(t(QStringLiteral("Login"), QStringLiteral("دخول"), QStringLiteral("Login")), "cloudLoginButton",
                                        glyph::lock, frame, [this] { _run([this] { signIn(false); }); }));
        buttons->addWidget(actionButton(t(QStringLiteral("Create Account"), QStringLiteral("إنشاء حساب"), QStringLiteral("Create account")),
                                        "cloudRegisterButton", glyph::cloud, frame, [this] { _run([this] { signIn(true); }); }));
        column->addLayout(buttons);
        return frame;
    }

    auto *status = new QHBoxLayout;
    status->addWidget(icons::label(glyph::cloudDone, kGreen, 24, frame));
    auto *statusText = new QVBoxLayout;
    statusText->addWidget(shown(m_cloud.accountEmail, frame, 1.0, true));
    statusText->addWidget(shown(t(QStringLiteral("Private Cloud Account پەیوەستە"), QStringLiteral("الحساب السحابي الخاص متصل"),
                                  QStringLiteral("Private cloud account connected")),
                                frame, 0.9, false, kGrey));
    status->addLayout(statusText, 1);
    column->addLayout(status);

    // What keeps the data from the server's eyes, said as it is.
    QLabel *protection = shown(m_cloud.passphrase
                                   ? t(QStringLiteral("داتاکان بە دەستەواژەی نهێنی ئامێرەکانت قفڵ دەکرێن؛ سێرڤەر ناتوانێت بیانخوێنێتەوە."),
                                       QStringLiteral("تُقفل البيانات بعبارة المرور الخاصة بأجهزتك؛ لا يستطيع الخادم قراءتها."),
                                       QStringLiteral("Data is locked with your devices' passphrase; the server cannot read it."), {}, QStringLiteral("Veriler cihazlarınızın parolası ile kilitlenir; sunucu bunları okuyamaz."))
                                   : t(QStringLiteral("داتاکان بە کلیلێک قفڵ دەکرێن کە لە پاسۆردی هەژمارەوە دێت، سێرڤەریش ئەو پاسۆردە لە کاتی چوونەژوورەوەدا وەردەگرێت. بۆ ئەوەی سێرڤەر نەتوانێت بیانخوێنێتەوە، دەستەواژەیەکی نهێنی دابنێ."),
                                       QStringLiteral("تُقفل البيانات بمفتاح مشتق من كلمة مرور الحساب، ويستلم الخادم هذه الكلمة عند الدخول. عيّن عبارة مرور كي لا يستطيع الخادم قراءتها."),
                                       QStringLiteral("Data is locked with a key made from the account password, which the server receives at sign-in. Set a passphrase so that the server cannot read it."), {}, QStringLiteral("Veriler, sunucunun oturum açarken aldığı hesap parolasından üretilen bir anahtarla kilitlenir. Sunucunun okuyamaması için bir parola belirleyin.")),
                               frame, 0.9, false, m_cloud.passphrase ? kGreen : kOrange);
    protection->setObjectName(QStringLiteral("cloudProtection"));
    column->addWidget(protection);
    auto *phraseRow = new QHBoxLayout;
    QLineEdit *phrase = lineEdit(frame, "passphraseInput", m_passphrase, true);
    phrase->setPlaceholderText(t(QStringLiteral("دەستەواژەی نهێنی (هەمان دەستەواژە لە هەموو ئامێرەکان)"),
                                 QStringLiteral("عبارة المرور (نفسها على كل الأجهزة)"),
                                 QStringLiteral("Passphrase (the same on every device)"), {}, QStringLiteral("Parola (her cihazda aynı)")));
    connect(phrase, &QLineEdit::textChanged, this, [this](const QString &value) { m_passphrase = value; });
    phraseRow->addWidget(phrase, 1);
    phraseRow->addWidget(actionButton(t(QStringLiteral("دانانی دەستەواژە"), QStringLiteral("تعيين العبارة"), QStringLiteral("Set passphrase")),
                                      "passphraseButton", glyph::key, frame, [this] {
                                          _run([this] {
                                              // Comes before the field is emptied: if it throws,
                                              // the passphrase stays typed and can be corrected.
                                              // The reload afterwards changes the protection text
                                              // above from orange to green once the passphrase is
                                              // stored.
                                              CloudBackupService::instance().setEndToEndPassphrase(m_state.database, m_passphrase);
                                              m_passphrase.clear();
                                              _load();
                                          });
                                      }));
    column->addLayout(phraseRow);

    if (m_cloud.openConflicts > 0) {
        QFrame *box = tintedCard(kOrange, frame, QStringLiteral("cloudConflicts"));
        auto *boxColumn = new QVBoxLayout(box);
        const QString count = QString::number(m_cloud.openConflicts);
        QLabel *line = shown(ZeltoI18n::pick(count + QStringLiteral(" ململانێی هاوکاتکردنەوە پێویستی بە بڕیاری تۆیە."),
                                             count + QStringLiteral(" تعارض مزامنة يحتاج إلى قرارك."),
                                             count + QStringLiteral(" تعارض همگام‌سازی به تصمیم شما نیاز دارد."),
                                             count + QStringLiteral(" sync conflict(s) require your decision."), count + QStringLiteral(" senkron çakışması kararınızı bekliyor."), m_state.appLanguage),
                             box, 0.95, true, kOrange);
        line->setObjectName(QStringLiteral("cloudConflictsText"));
        boxColumn->addWidget(line);
        auto *buttons = new QHBoxLayout;
        // These two buttons call resolveConflicts() directly because it starts _run() itself;
        // wrapping it here would make its own _run() return without doing anything.
        buttons->addWidget(actionButton(t(QStringLiteral("هەڵگرتنی داتای سێرڤەر"), QStringLiteral("الاحتفاظ بالسحابة"), QStringLiteral("Keep cloud")),
                                        "keepCloudButton", glyph::cloud, box, [this] { resolveConflicts(false); }));
        buttons->addWidget(actionButton(t(QStringLiteral("هەڵگرتنی ئەم ئامێرە"), QStringLiteral("الاحتفاظ بهذا الجهاز"), QStringLiteral("Keep this device")),
                                        "keepDeviceButton", glyph::phoneLock, box, [this] { resolveConflicts(true); }));
        boxColumn->addLayout(buttons);
        column->addWidget(box);
    }

    // Builds a switch that saves at once when toggled. followBusy says whether it is locked during
    // a job: live sync is, automatic backup is not. The setter is copied into the handler because
    // the switch outlives this function.
    const auto switchRow = [&](const QString &title, const QString &hint, const char *name, bool value, bool followBusy,
                               const std::function<void(bool)> &set) {
        auto *check = new QCheckBox(title, frame);
        check->setObjectName(QString::fromLatin1(name));
        check->setChecked(value);
        check->setEnabled(!followBusy || !m_busy);
        if (followBusy)
            m_actions << check;
        connect(check, &QCheckBox::toggled, this, [this, check, set](bool on) {
            // A change that arrives while the switch is locked is ignored and not saved.
            if (!check->isEnabled())
                return;
            try {
                set(on);
            } catch (const std::exception &error) {
                // Not saved: the switch goes back to what is stored.
                say(_friendly(error, m_state.appLanguage));
                // Without the blocker, setting the switch back would send toggled again, and the
                // handler would try to save the opposite value. The blocker ends with this scope,
                // so later clicks work as before.
                const QSignalBlocker quiet(check);
                check->setChecked(!on);
                return;
            }
            // Both values are read back from the service and not taken from the click, so the next
            // redraw shows what is stored, even if saving one switch had touched the other.
            m_cloud.liveSync = CloudBackupService::instance().getLiveSync(m_state.database);
            m_cloud.autoBackup = CloudBackupService::instance().getAutoBackup(m_state.database);
        });
        column->addWidget(check);
        column->addWidget(shown(hint, frame, 0.85, false, kGrey));
    };
    switchRow(t(QStringLiteral("Live Sync"), QStringLiteral("مزامنة مباشرة"), QStringLiteral("Live sync")),
              t(QStringLiteral("یەک هەژمار بۆ مۆبایل و کۆمپیوتەر؛ گۆڕانکارییەکان خۆکارانە هاوکات دەکرێن کاتێک ئامێرەکەی تر دەکرێتەوە."),
                QStringLiteral("حساب واحد للهاتف والحاسوب؛ تتم مزامنة التغييرات تلقائياً عند فتح الجهاز الآخر."),
                QStringLiteral("One account across phone and computer; changes sync automatically when the other device opens."), {}, QStringLiteral("Telefon ve bilgisayarda tek hesap; diğer cihaz açıldığında değişiklikler otomatik olarak senkronlanır.")),
              "liveSyncSwitch", m_cloud.liveSync, true,
              [this](bool on) { CloudBackupService::instance().setLiveSync(m_state.database, on); });
    switchRow(t(QStringLiteral("Auto Backup"), QStringLiteral("نسخ تلقائي"), QStringLiteral("Auto backup")),
              t(QStringLiteral("تەنها سێرڤەری تایبەت؛ دۆخی بێ ئینتەرنێت بەردەوام کار دەکات."),
                QStringLiteral("الخادم الخاص فقط؛ يستمر العمل دون إنترنت."),
                QStringLiteral("Private server only; offline mode continues to work."), {}, QStringLiteral("Yalnızca özel sunucu; çevrimdışı mod çalışmaya devam eder.")),
              "autoBackupSwitch", m_cloud.autoBackup, false,
              [this](bool on) { CloudBackupService::instance().setAutoBackup(m_state.database, on); });

    column->addWidget(actionButton(t(QStringLiteral("Backup Now to Private Cloud"), QStringLiteral("نسخ الآن إلى السحابة الخاصة"),
                                     QStringLiteral("Backup now to private cloud")),
                                   "cloudUploadButton", glyph::upload, frame, [this] {
                                       _run([this] {
                                           // An exception here skips the success message and the
                                           // reload. After a successful upload _load() brings the
                                           // new record and the time of the last backup onto the
                                           // page.
                                           CloudBackupService::instance().uploadBackup(m_state.shopName, m_state.database);
                                           say(t(QStringLiteral("Backup ـی پارێزراو بۆ Private Cloud نێردرا."),
                                                  QStringLiteral("تم رفع النسخة المشفرة إلى السحابة الخاصة."),
                                                  QStringLiteral("Encrypted backup uploaded to private cloud.")));
                                           _load();
                                       });
                                   }));
    auto *lastRow = new QHBoxLayout;
    // U+2066 and U+2069 enclose the time as a left-to-right unit. On a right-to-left page its
    // date, time and punctuation would otherwise change places. The dash stands for no backup yet.
    QLabel *last = shown(t(QStringLiteral("دوایین Backup: "), QStringLiteral("آخر نسخة: "), QStringLiteral("Last backup: "))
                             + QChar(0x2066) + (m_cloud.lastBackupAt.isEmpty() ? QStringLiteral("—") : m_cloud.lastBackupAt) + QChar(0x2069),
                         frame, 0.9, false, kGrey);
    last->setObjectName(QStringLiteral("cloudLastBackup"));
    lastRow->addWidget(last, 1);
    auto *refresh = new QToolButton(frame);
    refresh->setObjectName(QStringLiteral("cloudRefresh"));
    icons::setButtonIcon(refresh, glyph::refresh, kGold, 20);
    refresh->setToolTip(t(QStringLiteral("نوێکردنەوە"), QStringLiteral("تحديث"), QStringLiteral("Refresh")));
    refresh->setEnabled(!m_busy);
    m_actions << refresh;
    // loadQuietly() sets the busy state itself and returns at once if a job is running. Put inside
    // _run() it would find the page busy and load nothing.
    connect(refresh, &QToolButton::clicked, this, &BackupCenterScreen::loadQuietly);
    lastRow->addWidget(refresh);
    column->addLayout(lastRow);

    if (m_cloud.backups.isEmpty())
        column->addWidget(shown(t(QStringLiteral("هیچ Private Cloud Backup ـێک نییە."), QStringLiteral("لا توجد نسخ سحابية خاصة."),
                                  QStringLiteral("No private cloud backups yet.")),
                                frame, 0.9, false, kGrey));
    for (const CloudBackupRecord &record : std::as_const(m_cloud.backups)) {
        QFrame *tile = tintedCard(kGreen, frame, QStringLiteral("cloudBackupTile"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 8, 8, 8);
        row->addWidget(icons::label(glyph::cloudDone, kGreen, 22, tile));
        auto *lines = new QVBoxLayout;
        // One line, cut with an ellipsis; the whole name is the tooltip.
        const QString businessName = record.businessName.isEmpty() ? m_state.shopName : record.businessName;
        auto *name = new Text([businessName] { return businessName; }, tile);
        name->setObjectName(QStringLiteral("cloudBackupName_%1").arg(record.id));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        name->setElided(true);
        // Width zero and the Ignored policy let the layout shrink the name below its natural
        // width. Without them a long business name would push the two buttons out or widen the
        // whole page.
        name->setMinimumWidth(0);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        lines->addWidget(name);
        lines->addWidget(shown(QChar(0x2066) + timeText(record.createdAt, record.createdMicroseconds) + QStringLiteral(" • ") + sizeText(record.sizeBytes)
                                   + QStringLiteral(" • v") + record.appVersion + QChar(0x2069),
                               tile, 0.85, false, kGrey));
        row->addLayout(lines, 1);
        // Copied because the handlers outlive this loop, and each reload replaces the list that
        // the record belongs to.
        const qint64 id = record.id;
        auto *restore = new QPushButton(QString(), tile);
        icons::setButtonIcon(restore, glyph::restore, kGold, 20);
        restore->setObjectName(QStringLiteral("cloudRestore_%1").arg(id));
        restore->setToolTip(t(QStringLiteral("Restore"), QStringLiteral("استعادة"), QStringLiteral("Restore")));
        restore->setEnabled(!m_busy);
        connect(restore, &QPushButton::clicked, this, [this, id] {
            _run([this, id] {
                CloudBackupService &cloud = CloudBackupService::instance();
                // Download and decoding come before the question, because the question shows the
                // name, date and number of records found inside the backup. A failure here leaves
                // the data as it is.
                const DecodedBusinessBackup decoded = cloud.decodeCloudBackup(m_state.database, cloud.downloadBackup(m_state.database, id));
                QPointer<BackupCenterScreen> guard(this);
                // The order is that of the file import: question, guard, approval with the write.
                // Any false ends the job without a message.
                if (!confirmRestore(decoded) || !guard || !restoreDecoded(decoded))
                    return;
                // From here the business is the backup's: nothing below reports the restore as failed.
                QString reloadFailed;
                // The time of the restore is a note on the side. If it cannot be saved, the
                // failure is kept as a "saved, but" text and the reload still goes ahead.
                try {
                    m_state.database.saveSetting(QStringLiteral("cloud_last_restore_at"),
                                                 core::Clock::nowUtc().toString(Qt::ISODateWithMs));
                } catch (const std::exception &error) {
                    reloadFailed = after_write::savedBut(ZeltoServiceMessages::forPerson(error, m_state.appLanguage));
                }
                // Runs whether or not the time was saved, since AppState must read the restored
                // data in any case. Only one of the two failures is shown: the earlier one has
                // precedence.
                const QString reloaded = after_write::reload(m_state);
                if (reloadFailed.isEmpty())
                    reloadFailed = reloaded;
                if (!guard)
                    return;
                try {
                    _load();
                } catch (const std::exception &) {
                }
                if (guard)
                    say(afterRestore(t(QStringLiteral("Backup بە سەرکەوتوویی گەڕێندرایەوە."), QStringLiteral("تمت استعادة النسخة بنجاح."),
                                       QStringLiteral("Backup restored successfully.")),
                                     reloadFailed));
            });
        });
        // The buttons on the tiles are made without actionButton(), so they are registered here by
        // hand; left out, they would stay usable during a job, or stay disabled after a redraw
        // made during one.
        m_actions << restore;
        row->addWidget(restore);
        auto *remove = new QPushButton(QString(), tile);
        icons::setButtonIcon(remove, glyph::remove, kRed, 20);
        remove->setObjectName(QStringLiteral("cloudDelete_%1").arg(id));
        remove->setToolTip(t(QStringLiteral("سڕینەوە"), QStringLiteral("حذف"), QStringLiteral("Delete")));
        remove->setEnabled(!m_busy);
        connect(remove, &QPushButton::clicked, this, [this, id] {
            _run([this, id] {
                // A deletion cannot be taken back, so the question is marked as dangerous. It runs
                // inside the job, which keeps other actions locked while it is open.
                if (!confirm(t(QStringLiteral("سڕینەوەی Private Cloud Backup"), QStringLiteral("حذف النسخة السحابية الخاصة"),
                               QStringLiteral("Delete private cloud backup")),
                             t(QStringLiteral("ئەم کارە ناگەڕێتەوە."), QStringLiteral("لا يمكن التراجع عن هذا الإجراء."),
                               QStringLiteral("This action cannot be undone."), {}, QStringLiteral("Bu işlem geri alınamaz.")),
                             t(QStringLiteral("سڕینەوە"), QStringLiteral("حذف"), QStringLiteral("Delete")), true,
                             t(QStringLiteral("نەخێر"), QStringLiteral("لا"), QStringLiteral("No"), QStringLiteral("خیر"), QStringLiteral("Hayır"))))
                    return;
                // The id is the one copied when the tile was built. The tile disappears through
                // the reload that follows and is not removed by hand; if the deletion throws, the
                // tile stays.
                CloudBackupService::instance().deleteBackup(m_state.database, id);
                _load();
            });
        });
        m_actions << remove;
        row->addWidget(remove);
        column->addWidget(tile);
    }
    column->addWidget(actionButton(t(QStringLiteral("Disconnect Private Cloud"), QStringLiteral("فصل السحابة الخاصة"),
                                     QStringLiteral("Disconnect private cloud")),
                                   "cloudDisconnectButton", glyph::cloudOff, frame, [this] {
                                       // The red colour set by the last argument is just a look:
                                       // no question is asked before the account is disconnected.
                                       // The reload then brings the sign-in fields back if the
                                       // server still answers.
                                       _run([this] {
                                           CloudBackupService::instance().disconnect(m_state.database);
                                           _load();
                                       });
                                   }, true));
    return frame;
}

// Stores, tests and reloads, in that order. An empty field is a valid choice: it switches the
// private cloud off and leaves the file backup in use. It runs inside _run(), so a refusal is
// thrown and shown there.
void BackupCenterScreen::saveServer()
{
    CloudBackupService &cloud = CloudBackupService::instance();
    const QString address = m_serverText.trimmed();
    if (address.isEmpty()) {
        cloud.setServerUrl(m_state.database, QString());
        m_cloud.configured = false;
        m_cloud.reachable = false;
        say(t(QStringLiteral("Private Cloud ناچالاک کرا. Backup ـی فایل/Drive هەر کار دەکات."),
               QStringLiteral("تم تعطيل السحابة الخاصة. نسخ الملف/Drive ما زال يعمل."),
               QStringLiteral("Private cloud disabled. File/Drive backup still works.")));
        _load();
        return;
    }
    // Strict mode refuses an address with characters that do not belong in a URL and does not
    // repair it. A missing scheme leaves scheme() empty and is refused too, so "cloud.example.com"
    // alone does not pass; capitals in the scheme do, because QUrl lower-cases it.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        throw StateError(t(QStringLiteral("ناونیشانی سێرڤەر دەبێت بە https:// یان http:// دەست پێبکات"),
                           QStringLiteral("يجب أن يبدأ رابط الخادم بـ https:// أو http://"),
                           QStringLiteral("Server URL must start with https:// or http://"), {}, QStringLiteral("Sunucu adresi https:// veya http:// ile başlamalıdır")));
    // testServer() reads the address from the database, so it must be stored first. If the server
    // does not answer, the address stays stored and can be tested again without being retyped.
    cloud.setServerUrl(m_state.database, address);
    m_cloud.configured = true;
    if (!cloud.testServer(m_state.database))
        throw StateError(t(QStringLiteral("Server وەڵام نادات. هیچ کێشە نییە؛ Offline/Drive Backup بەردەوامە."),
                           QStringLiteral("الخادم لا يستجيب. لا مشكلة؛ النسخ المحلي/Drive ما زال متاحاً."),
                           QStringLiteral("Server is not responding. Offline/Drive backup remains available.")));
    say(t(QStringLiteral("Private Cloud Server پەیوەست کرا."), QStringLiteral("تم توصيل خادم السحابة الخاصة."),
           QStringLiteral("Private cloud server connected.")));
    _load();
}

// Signs in or creates an account with the fields held in members. Must run inside _run(), which
// shows the refusals thrown here and those of the server.
void BackupCenterScreen::signIn(bool newAccount)
{
    // Relies on the last load and does not ask the server again; one that has stopped answering
    // since then is reported by the call further down.
    if (!m_cloud.configured || !m_cloud.reachable)
        throw StateError(t(QStringLiteral("سەرەتا Private Cloud Server پەیوەست بکە."), QStringLiteral("قم أولاً بتوصيل خادم السحابة الخاصة."),
                           QStringLiteral("Connect a private cloud server first.")));
    const QString email = m_cloudEmail.trimmed().toLower();
    // A coarse check to spare a pointless request: an @ and at least six characters. The recovery
    // form asks for eight, so the two limits must not be taken for one another.
    if (!email.contains(QLatin1Char('@')) || m_cloudPassword.size() < 6)
        throw StateError(t(QStringLiteral("ئیمەیڵ و پاسۆردی دروست بنووسە."), QStringLiteral("أدخل بريداً وكلمة مرور صحيحة."),
                           QStringLiteral("Enter a valid email and password."), {}, QStringLiteral("Geçerli bir e-posta ve parola girin.")));
    CloudBackupService &cloud = CloudBackupService::instance();
    if (newAccount) {
        // The account needs an owner's name; when AppState has none, a general English one is
        // sent.
        const QString owner = m_state.ownerName.trimmed();
        cloud.registerAccount(m_state.shopName, m_state.database, email, owner.isEmpty() ? QStringLiteral("Business Owner") : owner,
                              m_cloudPassword);
    } else {
        cloud.login(m_state.database, email, m_cloudPassword);
    }
    // Reached only after success: a refused sign-in leaves the password in its field for another
    // try, while an accepted one does not stay in memory or reappear after the redraw.
    m_cloudPassword.clear();
    say(newAccount ? t(QStringLiteral("Private Cloud Account دروست کرا."), QStringLiteral("تم إنشاء الحساب السحابي الخاص."),
                        QStringLiteral("Private cloud account created."))
                    : t(QStringLiteral("Private Cloud Account پەیوەستە"), QStringLiteral("الحساب السحابي الخاص متصل"),
                        QStringLiteral("Private cloud account connected.")));
    _load();
}

// Settles all open conflicts in one direction: true keeps this device's data, false takes the
// cloud's. It starts its own job, so it is called directly and not from inside another one.
void BackupCenterScreen::resolveConflicts(bool keepLocal)
{
    _run([this, keepLocal] {
        QPointer<BackupCenterScreen> guard(this);
        // The two directions overwrite opposite sides, so each has a question that names what is
        // replaced. Nothing has been changed until it is answered.
        const QString message = keepLocal
                                    ? t(QStringLiteral("ئەم ئامێرە دەبێتە وەشانی سەرەکی Cloud. بەردەوام دەبیت؟"),
                                        QStringLiteral("سيصبح هذا الجهاز النسخة المعتمدة في السحابة. متابعة؟"),
                                        QStringLiteral("This device becomes the authoritative cloud version. Continue?"), {}, QStringLiteral("Bu cihaz yetkili bulut sürümü olur. Devam edilsin mi?"))
                                    : t(QStringLiteral("داتای Cloud جێگەی ئەم ئامێرە دەگرێتەوە. پێشتر Backup ـێکی داتای ئەم ئامێرە بۆ Cloud دەنێردرێت. بەردەوام دەبیت؟"),
                                        QStringLiteral("ستحل بيانات السحابة محل هذا الجهاز. ستُرفع أولاً نسخة من بيانات هذا الجهاز إلى السحابة. متابعة؟"),
                                        QStringLiteral("Cloud data will replace this device. A backup of this device is uploaded to the cloud first. Continue?"), {}, QStringLiteral("Bulut verileri bu cihazın yerini alacak. Önce bu cihazın bir yedeği buluta yüklenir. Devam edilsin mi?"));
        if (!confirm(t(QStringLiteral("چارەسەری ململانێکی هاوکاتکردنەوە"), QStringLiteral("حل تعارض المزامنة"), QStringLiteral("Resolve sync conflict")),
                     message, t(QStringLiteral("پشتڕاستکردنەوە"), QStringLiteral("تأكيد"), QStringLiteral("Confirm")))
            || !guard)
            return;
        CloudBackupService::instance().resolveLiveSyncConflict(m_state.shopName, m_state.database, keepLocal);
        // If the cloud's data was taken, AppState still holds the old values, so it is read again
        // in both directions. This comes before the guard is tested because AppState outlives the
        // page.
        const QString reloadFailed = after_write::reload(m_state);
        if (!guard)
            return;
        try {
            _load();
        } catch (const std::exception &) {
        }
        // Success has no message of its own: the reload redraws the page, and the conflict box is
        // gone when no conflict is left. Only a failed reload of AppState is put into words.
        if (guard && !reloadFailed.isEmpty())
            say(reloadFailed);
    });
}
