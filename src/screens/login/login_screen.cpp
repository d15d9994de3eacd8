/*
 * Shows the sign-in page and opens the home shell once a PIN is accepted, either typed or read
 * from the secure store after a biometric confirmation. Both ways go through
 * credential_checks::checkSecurityPin(), whose answer comes back later, and m_busy keeps a second
 * check from starting meanwhile. The widgets are disposable: rebuild() replaces the whole content
 * when layoutKey() no longer matches the key it was built for. What has to outlast a rebuild, such
 * as the typed PIN, its visibility and the biometric flags, is therefore kept in members, and
 * refreshSignInControls() carries the flags over to the current buttons.
 */
#include "screens/login/login_screen.h"

#include "widgets/common.h"
#include "state/app_state.h"
#include "state/credential_checks.h"
#include "core/i18n/service_messages.h"
#include "core/fonts.h"
#include "core/i18n/zelto_i18n.h"
#include "platform/biometric.h"
#include "platform/secure_store.h"
#include "widgets/page_stack.h"
#include "screens/access/access_kit.h"
#include "screens/access/showcase_kit.h"
#include "screens/backup/system_catalog_screen.h"
#include "widgets/icon.h"
#include "screens/shell/home_shell.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace access_kit;

// The PIN for biometric sign-in is written, read and removed under this one key. With a different
// key, entries already stored are no longer found, and the biometric button stays disabled until
// the next sign-in by PIN.
const QString LoginScreen::kBiometricPinKey = QStringLiteral("zelto_vizivoro.biometric_pin.v1");

namespace {

// A PIN check that could not answer says why, as a sentence of the interface language.
void showCheckFailure(QWidget *page, const std::exception_ptr &error)
{
    // An exception_ptr can be read only by throwing it again. It must not be null here; both
    // callers test it first.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        showMessage(page, ZeltoServiceMessages::forPerson(failure), 5000);
    }
}

// Keeps the app's language only if normalizeLanguage() gives the trimmed, lower-case code back
// unchanged. A code that it maps to something else starts the page in "ku", not in the language it
// was mapped to.
QString initialLanguage(const QString &appLanguage)
{
    const QString code = appLanguage.trimmed().toLower();
    return ZeltoI18n::normalizeLanguage(code) == code ? code : QStringLiteral("ku");
}

// The language buttons and the theme toggle beside them stand at one height: the tallest language
// button's, which the toggle's symbol, drawn from a fallback face, would otherwise exceed.
void evenLanguageBar(QWidget *content)
{
    // The buttons are found by object name, so renaming them where they are made would quietly end
    // the levelling. A language without a button is passed over.
    QList<QPushButton *> row;
    for (const char *code : {"ku", "ar", "fa", "en", "tr"}) {
        if (auto *button = content->findChild<QPushButton *>(QStringLiteral("languageButton_") + QLatin1String(code)))
            row << button;
    }
    auto *theme = content->findChild<QPushButton *>(QStringLiteral("themeToggle"));
    if (row.isEmpty() || !theme)
        return;
    int height = 0;
    for (QPushButton *button : row)
        height = std::max(height, button->sizeHint().height());
    // The toggle joins the row after the measuring, so its own size hint does not count. With
    // language buttons of 30, 32 and 31 px, all of them and the toggle become 32 px high, even if
    // the toggle asked for 40.
    row << theme;
    for (QPushButton *button : row)
        button->setFixedHeight(height);
}

} // namespace

// Sets up what outlives a rebuild (scroll area, connections, section builder) and then makes the
// first content. The scroll area has to exist before anything asks for layoutKey(), because
// bodyWidth() reads its scroll bar.
LoginScreen::LoginScreen(AppState &state, QWidget *parent, PageBuild build)
    : QWidget(parent), m_state(state), m_language(initialLanguage(state.language())), m_build(build)
    , m_sections(new SectionsInTurns(this))
{
    setObjectName(QStringLiteral("loginScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // bodyWidth() subtracts the bar's width whatever the height of the content, which agrees with
    // the space really left only while the bar is permanently shown.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    useDarkScrollBars(m_scroll);
    outer->addWidget(m_scroll);
    connect(this, &LoginScreen::handbookRequested, this, [this] {
        PageStack *navigator = PageStack::of(this);
        if (!navigator)
            return;
        // Standing on the navigator, the handbook brings its own title bar.
        navigator->push(new SystemCatalogScreen(m_state));
    });
    // Made inside the page stack that shows it, the screen is built at the stack's size.
    if (QWidget *holder = parentWidget())
        resize(holder->size());
    // Comes after the resize, because the build picks its layout from the page's width. Built
    // earlier, the page would be made for a default width and made again at the first resize
    // event.
    rebuild();
    // The signal does not say what changed, so the key decides: a change that the page does not
    // show costs one comparison. Changes during loading are passed over.
    connect(&m_state, &AppState::changed, this, [this] {
        // The theme toggle's symbol and the live values follow the state.
        if (!m_state.loading && layoutKey() != m_builtKey)
            rebuild();
    });
    // Put off until the event loop runs, so that asking the device and the secure store does not
    // hold up the construction. Until then the biometric button is hidden, as m_biometricAvailable
    // is not yet set.
    QTimer::singleShot(0, this, [this] { _prepareBiometricLogin(); });
}

LoginScreen::~LoginScreen() = default;

// Picks the text for the page's own language, m_language. Arabic and English are returned as
// given, even when empty. Missing Persian is translated from the Kurdish text; missing Turkish
// likewise, with English in its place if the translation is blank. Any other code gets the Kurdish
// text.
QString LoginScreen::t(const QString &ku, const QString &ar, const QString &en, const QString &fa, const QString &tr) const
{
    const QString code = m_language.toLower();
    if (code == QLatin1String("ar"))
        return ar;
    if (code == QLatin1String("fa"))
        return fa.isEmpty() ? ZeltoI18n::translateTo(ku, QStringLiteral("fa")) : fa;
    if (code == QLatin1String("en"))
        return en;
    if (code == QLatin1String("tr")) {
        if (!tr.isEmpty())
            return tr;
        const QString translated = ZeltoI18n::translateTo(ku, QStringLiteral("tr"));
        return translated.trimmed().isEmpty() ? en : translated;
    }
    return ku;
}

QString LoginScreen::shown(const QString &ku, const QString &ar, const QString &en, const QString &fa, const QString &tr) const
{
    return ZeltoI18n::translate(t(ku, ar, en, fa, tr));
}

bool LoginScreen::isRtl() const
{
    return ZeltoI18n::isRtl(m_language);
}

// The usable width that all layout thresholds are measured against. A page of 936 px with a 16 px
// bar gives 920, the narrowest width that counts as wide.
int LoginScreen::bodyWidth() const
{
    // From the page's own width: the scroll area's viewport is resized only after the page's
    // resize event, and not at all while the page waits hidden behind another one.
    return width() - m_scroll->verticalScrollBar()->sizeHint().width();
}

// Sums up what the built page depends on: language, theme, shop and owner name, the width classes
// and the logo. A section that starts to show another value needs that value in here too, or it
// goes stale until something else changes the key. Widths 1000 and 1100 both give wide, three
// columns and 1 for the 780 px step, so no rebuild happens between them; 1200 gives four columns
// and a new key.
QString LoginScreen::layoutKey() const
{
    const int w = bodyWidth();
    const int columns = w >= 1180 ? 4 : w >= 860 ? 3 : w >= 560 ? 2 : 1;
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(m_language, m_state.themeMode, m_state.shopName, m_state.ownerName)
        .arg(w >= 920)
        .arg(columns)
        .arg(w >= 780 ? 1 : 0)
        .arg(qHash(m_state.businessLogoData));
}

// While a window is being dragged, the page is made anew only when the width crosses one of the
// thresholds in layoutKey(). In between, the layouts stretch the widgets that are there.
void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (layoutKey() != m_builtKey)
        rebuild();
}

// Replaces the whole content by a newly built one for the present language, theme and width. The
// typed PIN and the scroll position are taken from the old content before it goes and given to the
// new one. The members that point to sign-in widgets are set again by _loginPanel(), after which
// refreshSignInControls() has to run, since the new buttons start without text.
void LoginScreen::rebuild()
{
    // The field is about to be destroyed with the old content; _loginPanel() fills the new one
    // from m_pinText.
    if (m_pinField)
        m_pinText = m_pinField->text();
    // Recorded before anything is built, so that a check of the key made while the build is under
    // way finds the page up to date and does not start another one.
    m_builtKey = layoutKey();
    const bool dark = m_state.themeMode == QLatin1String("dark");
    const int w = bodyWidth();
    const bool wide = w >= 920;
    const int margin = wide ? 34 : 16;

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("loginContent"));
    content->setLayoutDirection(isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    QFont font = content->font();
    font.setFamilies(fonts::resolvedFamilies(fontFamilyFor(m_language)));
    content->setFont(font);
    content->setStyleSheet(dark ? QStringLiteral("QWidget#loginContent { background: qlineargradient(x1:0,y1:0,x2:0,y2:1,"
                                                 " stop:0 #050A0F, stop:0.5 #111C27, stop:1 #050A0F); color: #F4F7FA; }")
                                : QStringLiteral("QWidget#loginContent { background: qlineargradient(x1:0,y1:0,x2:0,y2:1,"
                                                 " stop:0 #FFFFFF, stop:0.5 #F5F7FA, stop:1 #FFFFFF); color: #111111; }"));
    const int scroll = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // takeWidget() gives up ownership of the old content, so it is deleted here; on the first
    // build there is none, and deleting null does nothing. setWidget() then makes the scroll area
    // the owner of the new content.
    const auto putInPlace = [this, content] {
        delete m_scroll->takeWidget();
        m_scroll->setWidget(content);
    };
    // A page not yet shown takes its place before its sections are made, so that they are styled
    // and laid out once, in their place (a widget put into another parent is polished again with
    // everything below it). A page on screen is put in place once whole: its sections show with it.
    const bool inPlaceFirst = !isVisible();
    if (inPlaceFirst)
        putInPlace();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(margin, 16, margin, 32);
    column->setSpacing(0);
    // The first screen ends with the sign-in row; until the page has been whole once, the
    // sections below it follow on later turns.
    m_sections->start(column, m_build, 5);
    // The sections are made in the page (a widget with a style sheet of its own that is put into
    // another parent later is polished again with every widget below it).
    m_sections->add(0, [this, content, wide] { return _luxuryBrandBar(wide, content); });
    // The handlers capture content and wide by value because a section can be made on a later
    // turn, when the locals of this function are gone.
    m_sections->add(10, [this, content, wide] { return _hero(wide, content); });
    m_sections->add(12, [this, content] { return _premiumAccessRail(content); });
    m_sections->add(14, [this, content, wide] { return _accessCommandDeck(wide, content); });
    // The fifth section, and the last of the five that start() is told belong to the first screen.
    // A section inserted above this one needs that number raised, or the sign-in row would be put
    // off to a later turn.
    m_sections->add(14, [this, content, wide] {
        auto *signIn = new QWidget(content);
        // The casts are needed because the two branches of the conditional have different pointer
        // types, and the compiler does not look for their common base class.
        QBoxLayout *signInLayout = wide ? static_cast<QBoxLayout *>(new QHBoxLayout(signIn))
                                        : static_cast<QBoxLayout *>(new QVBoxLayout(signIn));
        signInLayout->setContentsMargins(0, 0, 0, 0);
        signInLayout->setSpacing(14);
        // Side by side, the intro gets 7 of 12 parts of the width and the sign-in panel 5.
        // Stacked, the sign-in panel comes first, so that the PIN field does not end up below the
        // whole intro.
        if (wide) {
            signInLayout->addWidget(_introPanel(signIn), 7, Qt::AlignTop);
            signInLayout->addWidget(_loginPanel(signIn), 5, Qt::AlignTop);
        } else {
            signInLayout->addWidget(_loginPanel(signIn));
            signInLayout->addWidget(_introPanel(signIn));
        }
        return signIn;
    });
    m_sections->add(20, [this] { return _catalogExecutiveHeader(int(_modules().size())); });
    m_sections->add(8, [this] { return _catalogGrid(); });
    m_sections->add(26, [this] {
        // No Persian or Turkish text is passed for these headings, so t() has them translated from
        // the Kurdish sentence.
        return _sectionHeading(shown(QStringLiteral("لە دامەزراندنەوە تا فرۆشتن، قەرز، ضمان و ڕاپۆرت."),
                                     QStringLiteral("من الإعداد إلى البيع والديون والضمان والتقارير."),
                                     QStringLiteral("From setup to sales, debt, warranty and reporting.")),
                               shown(QStringLiteral("ڕێگای کارکردنی پێشنیارکراو"), QStringLiteral("طريقة العمل المقترحة"),
                                     QStringLiteral("Recommended workflow")));
    });
    m_sections->add(10, [this] { return _workflowPanel(); });
    m_sections->add(14, [this] { return _securityPanel(); });
    m_sections->add(22, [this] { return _ownershipFooter(); });
    // Whole once: a later rebuild (a language, theme or layout switch) makes the page at once.
    m_sections->close([this] { m_build = PageBuild::Whole; });

    // The counterpart of the earlier call: exactly one of the two runs in each rebuild. For a
    // visible page the old content stays on screen until this point.
    if (!inPlaceFirst)
        putInPlace();
    // Keeps a reader at the same height after a switch of language or theme. The bar limits the
    // value to its range at this moment, and on the first build the value is 0.
    m_scroll->verticalScrollBar()->setValue(scroll);
    setLayoutDirection(isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    // Has to follow the brand bar's section, because it looks for the buttons inside the new
    // content and does nothing if they are not there yet.
    evenLanguageBar(content);
    refreshSignInControls();
}

// Scrolls to the sign-in panel the first time the page is shown. The flag is set at once, so a
// page that is hidden and shown again, as behind the handbook, keeps the position its reader left
// it at.
void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_signInBroughtIntoView)
        return;
    m_signInBroughtIntoView = true;
    // The blocks above the sign-in panel fill a screen of 1000 px: the page opens where the owner
    // types the PIN, and the blocks above stay a scroll away.
    QTimer::singleShot(0, this, [this] { bringSignInIntoView(); });
}

// Does nothing unless the content, the PIN field and the sign-in button all exist, since the
// scrolling needs the position of each.
void LoginScreen::bringSignInIntoView()
{
    if (!m_scroll || !m_scroll->widget() || !m_signInButton || !m_pinField)
        return;
    // Widgets get their final positions when the layout is applied. Applying it now keeps the
    // scrolling below from working with outdated coordinates.
    if (QLayout *layout = m_scroll->widget()->layout())
        layout->activate();
    // The button comes second on purpose: in a window too low for both, the later call decides,
    // and the button is what stays visible.
    m_scroll->ensureWidgetVisible(m_pinField, 0, 16);
    m_scroll->ensureWidgetVisible(m_signInButton, 0, 24);
}

// An empty symbol leaves no leading space: "✓" with "SECURE" gives "✓ SECURE", and "" with
// "SECURE" gives "SECURE".
QWidget *LoginScreen::_statusBadge(const QString &symbol, const QString &word, const QColor &color, QWidget *parent)
{
    return pill(symbol.isEmpty() ? word : symbol + QLatin1Char(' ') + word, color, parent, true);
}

// Builds the sign-in card and points m_pinField, m_eyeButton, m_signInButton, m_biometricButton
// and m_recoveryButton at its new widgets, so the other methods reach the current card through
// them. The sign-in and biometric buttons are left without text here: their wording depends on the
// state and comes from refreshSignInControls().
QWidget *LoginScreen::_loginPanel(QWidget *parent)
{
    const bool dark = m_state.themeMode == QLatin1String("dark");
    QFrame *panel = card(parent, kGold, dark, 22);
    panel->setObjectName(QStringLiteral("accessCard"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(18, 0, 18, 18);
    layout->setSpacing(12);

    auto *accent = new QFrame(panel);
    accent->setFixedHeight(3);
    accent->setStyleSheet(QStringLiteral("background: #D8A33E; border: none;"));
    layout->addWidget(accent);

    // Private access seal.
    auto *seal = new QHBoxLayout;
    seal->addWidget(label(QStringLiteral("☝"), panel, 16, false, kGold, false));
    auto *sealText = new QVBoxLayout;
    QLabel *sealLine = latinLabel(QStringLiteral("ZELTO PRIVATE ACCESS"), panel, 9, true, kGold);
    sealLine->setObjectName(QStringLiteral("privateAccessLine"));
    sealText->addWidget(sealLine);
    sealText->addWidget(label(shown(QStringLiteral("ناسنامە • پشتڕاستکردنەوە • دەستگەیشتنی پارێزراو"),
                                    QStringLiteral("هوية • تحقق • وصول آمن"),
                                    QStringLiteral("Identity • verification • protected access"),
                                    QStringLiteral("هویت • تأیید • دسترسی محافظتشده"),
                                    QStringLiteral("Kimlik • doğrulama • korumalı erişim")),
                              panel, 8, false, kGrey));
    seal->addLayout(sealText, 1);
    // The arrow points in the reading direction, so it is chosen by hand; a character in a label
    // is not mirrored with the layout.
    seal->addWidget(label(isRtl() ? QStringLiteral("←") : QStringLiteral("→"), panel, 12, false, kGold, false));
    layout->addLayout(seal);

    // Heading row.
    auto *heading = new QHBoxLayout;
    heading->addWidget(label(QStringLiteral("🔒"), panel, 14, false, kGold, false));
    auto *headingText = new QVBoxLayout;
    QLabel *title = label(shown(QStringLiteral("چوونەژوورەوەی پارێزراو"), QStringLiteral("الدخول الآمن"),
                                QStringLiteral("Secure access"), QStringLiteral("ورود امن"), QStringLiteral("Güvenli erişim")),
                          panel, 14, true);
    title->setObjectName(QStringLiteral("loginTitle"));
    headingText->addWidget(title);
    headingText->addWidget(label(shown(QStringLiteral("داتای کاروبار تەنها دوای پشتڕاستکردنەوە دەکرێتەوە."),
                                       QStringLiteral("لا يتم فتح بيانات العمل إلا بعد التحقق من الهوية."),
                                       QStringLiteral("Business data opens only after secure verification."),
                                       QStringLiteral("اطلاعات کسبوکار فقط پس از احراز هویت امن در دسترس قرار میگیرد."),
                                       QStringLiteral("İşletme verileri yalnızca güvenli doğrulamadan sonra açılır.")),
                                 panel, 8.5, false, kGrey));
    heading->addLayout(headingText, 1);
    heading->addWidget(_statusBadge(QStringLiteral("✓"), QStringLiteral("SECURE"), kGreen, panel), 0, Qt::AlignTop);
    layout->addLayout(heading);

    layout->addWidget(label(QStringLiteral("🛡 ") + shown(QStringLiteral("پاراستنی PIN • Offline-first • داتای ناوخۆیی"),
                                                        QStringLiteral("حماية PIN • يعمل دون إنترنت • بيانات محلية"),
                                                        QStringLiteral("PIN protected • Offline-first • Local data"),
                                                        QStringLiteral("محافظت با PIN • آفلاینمحور • دادههای محلی"),
                                                        QStringLiteral("PIN korumalı • Çevrimdışı öncelikli • Yerel veri")),
                            panel, 8.5, false, kGreen));

    // PIN field.
    layout->addWidget(label(shown(QStringLiteral("PIN / پاسۆرد"), QStringLiteral("رمز PIN"), QStringLiteral("PIN / Password"),
                                  QStringLiteral("PIN / رمز عبور"), QStringLiteral("PIN / Şifre")),
                            panel, 8.5, false, kGrey));
    auto *fieldRow = new QHBoxLayout;
    auto *pin = new QLineEdit(panel);
    pin->setObjectName(QStringLiteral("pinField"));
    // Digits are entered from left to right in all the languages, so the field does not follow a
    // right-to-left page.
    pin->setLayoutDirection(Qt::LeftToRight);
    pin->setAlignment(Qt::AlignLeft);
    // A hint for on-screen keyboards only: the field itself accepts any character, and the check
    // decides about the text.
    pin->setInputMethodHints(Qt::ImhDigitsOnly);
    pin->setEchoMode(m_pinHidden ? QLineEdit::Password : QLineEdit::Normal);
    pin->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; padding: 10px; border-radius: 12px;"
                                      " border: 1px solid #7C8799; } QLineEdit:focus { border: 1px solid #D8A33E; }"));
    // Restores what was typed before a rebuild. The text is set before textChanged is connected;
    // from then on m_pinText follows each keystroke, and _login() reads the member, not the field.
    pin->setText(m_pinText);
    connect(pin, &QLineEdit::textChanged, this, [this](const QString &text) { m_pinText = text; });
    // Enter still works while the sign-in button is disabled, so _login() itself has to turn away
    // a second call during a check.
    connect(pin, &QLineEdit::returnPressed, this, [this] { _login(); });
    m_pinField = pin;
    auto *eye = new QPushButton(m_pinHidden ? QStringLiteral("👁") : QStringLiteral("◌"), panel);
    eye->setObjectName(QStringLiteral("pinEyeButton"));
    eye->setFlat(true);
    eye->setToolTip(m_pinHidden ? shown(QStringLiteral("پیشاندان"), QStringLiteral("إظهار"), QStringLiteral("Show"), QStringLiteral("نمایش"))
                                : shown(QStringLiteral("شاردنەوە"), QStringLiteral("إخفاء"), QStringLiteral("Hide"), QStringLiteral("پنهان کردن")));
    // Changes the existing widgets instead of rebuilding, so the text being typed and its cursor
    // stay as they are. The choice is kept in m_pinHidden, from which _loginPanel() sets up the
    // next field.
    connect(eye, &QPushButton::clicked, this, [this] {
        m_pinHidden = !m_pinHidden;
        if (m_pinField)
            m_pinField->setEchoMode(m_pinHidden ? QLineEdit::Password : QLineEdit::Normal);
        if (m_eyeButton) {
            m_eyeButton->setText(m_pinHidden ? QStringLiteral("👁") : QStringLiteral("◌"));
            m_eyeButton->setToolTip(m_pinHidden ? shown(QStringLiteral("پیشاندان"), QStringLiteral("إظهار"), QStringLiteral("Show"), QStringLiteral("نمایش"))
                                                : shown(QStringLiteral("شاردنەوە"), QStringLiteral("إخفاء"), QStringLiteral("Hide"), QStringLiteral("پنهان کردن")));
        }
    });
    m_eyeButton = eye;
    fieldRow->addWidget(label(QStringLiteral("#"), panel, 12, true, kGold, false));
    fieldRow->addWidget(pin, 1);
    fieldRow->addWidget(eye);
    layout->addLayout(fieldRow);

    auto *signIn = new QPushButton(panel);
    signIn->setObjectName(QStringLiteral("signInButton"));
    signIn->setMinimumHeight(52);
    signIn->setStyleSheet(QStringLiteral("QPushButton { background: #D8A33E; color: #071019; border-radius: 14px; font-weight: bold; }"
                                         " QPushButton:disabled { background: #7C8799; }"));
    connect(signIn, &QPushButton::clicked, this, [this] { _login(); });
    m_signInButton = signIn;
    layout->addWidget(signIn);

    auto *biometric = new QPushButton(panel);
    biometric->setObjectName(QStringLiteral("biometricButton"));
    biometric->setMinimumHeight(50);
    biometric->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #D8A33E; border-radius: 14px; background: transparent; }"));
    // The button may be clicked only in the state that refreshSignInControls() gives it;
    // _loginWithBiometrics() tests the same flags again.
    connect(biometric, &QPushButton::clicked, this, [this] { _loginWithBiometrics(); });
    m_biometricButton = biometric;
    layout->addWidget(biometric);

    auto *account = new QHBoxLayout;
    QLabel *person = icons::label(icons::glyph::person, kGold, 18, panel);
    inkIcon(person, kGold);
    account->addWidget(person);
    // The owner's name on one line, cut with an ellipsis where the row is too narrow for it.
    auto *owner = new showcase::ElidedLabel(m_state.ownerName, panel);
    QFont ownerFont = owner->font();
    ownerFont.setPointSizeF(10);
    ownerFont.setBold(true);
    owner->setFont(ownerFont);
    owner->setObjectName(QStringLiteral("accountOwner"));
    account->addWidget(owner, 1);
    auto *recovery = new QPushButton(QStringLiteral("⚿ ") + shown(QStringLiteral("Recovery"), QStringLiteral("استعادة"),
                                                                  QStringLiteral("Recovery"), QStringLiteral("بازیابی"),
                                                                  QStringLiteral("Kurtarma")),
                                     panel);
    recovery->setObjectName(QStringLiteral("recoveryButton"));
    recovery->setFlat(true);
    connect(recovery, &QPushButton::clicked, this, [this] { _recoverPin(); });
    m_recoveryButton = recovery;
    account->addWidget(recovery);
    layout->addLayout(account);

    layout->addWidget(label(QStringLiteral("⚿ ") + shown(QStringLiteral("PIN ـە پارێزراوەکەت بنووسە"),
                                                        QStringLiteral("أدخل رمز PIN الآمن"), QStringLiteral("Enter your secure PIN"),
                                                        QStringLiteral("PIN امن خود را وارد کنید"),
                                                        QStringLiteral("Güvenli PIN kodunuzu girin")),
                            panel, 8.5, false, kGrey));
    return panel;
}

// The one place where the flags become visible. It has to be called after each change of m_busy,
// m_biometricAvailable or m_biometricPinStored, and after each rebuild. The null tests let it run
// before the sign-in card has been made.
void LoginScreen::refreshSignInControls()
{
    if (m_signInButton) {
        m_signInButton->setEnabled(!m_busy);
        m_signInButton->setText(m_busy ? QStringLiteral("◌ ") + shown(QStringLiteral("پشکنین دەکرێت..."), QStringLiteral("جارٍ التحقق..."),
                                                                    QStringLiteral("Verifying..."), QStringLiteral("در حال بررسی..."))
                                       : QStringLiteral("➜ ") + shown(QStringLiteral("چوونە ناو سیستەم"), QStringLiteral("الدخول إلى النظام"),
                                                                    QStringLiteral("Enter system"), QStringLiteral("ورود به سیستم"),
                                                                    QStringLiteral("Sisteme gir")));
    }
    if (m_biometricButton) {
        // Three cases: without biometrics the button is hidden; with biometrics but no stored PIN
        // it is shown disabled and asks for one sign-in by PIN; with a stored PIN it can be
        // pressed unless a check is running.
        m_biometricButton->setVisible(m_biometricAvailable);
        m_biometricButton->setEnabled(m_biometricPinStored && !m_busy);
        m_biometricButton->setText(
            m_biometricPinStored
                ? QStringLiteral("☺ ") + shown(QStringLiteral("چوونەژوورەوە بە Face ID / Windows Hello"),
                                              QStringLiteral("الدخول بالوجه / Windows Hello"),
                                              QStringLiteral("Sign in with Face ID / Windows Hello"),
                                              QStringLiteral("ورود با چهره / Windows Hello"),
                                              QStringLiteral("Face ID / Windows Hello ile giriş"))
                : QStringLiteral("☺ ") + shown(QStringLiteral("یەک جار بە PIN بچۆ ژوورەوە بۆ چالاککردن"),
                                              QStringLiteral("ادخل مرة واحدة بـ PIN للتفعيل"),
                                              QStringLiteral("Sign in once with PIN to enable"),
                                              QStringLiteral("برای فعالسازی یکبار با PIN وارد شوید"),
                                              QStringLiteral("Etkinleştirmek için bir kez PIN ile girin")));
    }
}

// Finds out whether biometric sign-in can be offered. All three questions are asked before a flag
// is set, and a failure in any of them clears both flags, so the page falls back to the PIN field
// without a message.
void LoginScreen::_prepareBiometricLogin()
{
    try {
        Biometric &biometric = Biometric::instance();
        const bool supported = biometric.isDeviceSupported();
        const bool canCheck = biometric.canCheckBiometrics();
        const std::optional<QString> stored = SecureStore::instance().read(kBiometricPinKey);
        // Either answer is enough to show the button. An empty stored entry counts as no PIN at
        // all.
        m_biometricAvailable = supported || canCheck;
        m_biometricPinStored = stored.has_value() && !stored->isEmpty();
    } catch (const std::exception &) {
        m_biometricAvailable = false;
        m_biometricPinStored = false;
    }
    refreshSignInControls();
}

// Starts the check of the typed PIN and returns at once; the rest happens in the handler when the
// answer arrives. The page is passed along with the handler, which works on its members.
void LoginScreen::_login()
{
    if (m_busy)
        return;
    if (m_pinField)
        m_pinField->clearFocus();
    m_busy = true;
    refreshSignInControls();
    // The handler gets its own copy. If the person types on during the check, the PIN kept for
    // biometric sign-in is still the one that was accepted, not the field's newer text.
    const QString pin = m_pinText.trimmed();
    // The hashing runs beside the window; the button shows the check until the answer is back.
    credential_checks::checkSecurityPin(m_state, pin, /*manager=*/false, this, [this, pin](bool accepted, std::exception_ptr error) {
        // Ended before the outcome is looked at, so that an error, a refusal and a success all
        // leave the controls usable.
        m_busy = false;
        refreshSignInControls();
        if (error) {
            // A stored PIN of an older version outside the accepted form: the check cannot answer.
            showCheckFailure(this, error);
            return;
        }
        if (!accepted) {
            showStrongMessage(this, shown(QStringLiteral("PIN ـەکە هەڵەیە. تکایە دووبارە هەوڵ بدە."),
                                    QStringLiteral("رمز PIN غير صحيح. يرجى المحاولة مرة أخرى."),
                                    QStringLiteral("Incorrect PIN. Please try again."),
                                    QStringLiteral("رمز PIN نادرست است. لطفاً دوباره تلاش کنید.")));
            return;
        }
        // The PIN is stored first because _openHomeShell() has this page replaced; nothing that
        // needs the page should follow that call.
        _saveBiometricCredential(pin);
        _openHomeShell();
    });
}

// Keeps an accepted PIN for the next biometric sign-in. It runs after each successful sign-in by
// PIN and overwrites the earlier entry, so a changed PIN is picked up the first time it is typed
// here. On a device without biometrics nothing is written.
void LoginScreen::_saveBiometricCredential(const QString &pin)
{
    if (!m_biometricAvailable || pin.isEmpty())
        return;
    // The PIN has been accepted: a store that fails must not keep the owner out.
    try {
        SecureStore::instance().write(kBiometricPinKey, pin);
        m_biometricPinStored = true;
    } catch (const std::exception &error) {
        qWarning().noquote() << "ZELTO biometric PIN not stored:" << QString::fromUtf8(error.what());
    }
}

// Signs in without typing: the device confirms the person, the stored PIN is read, and that PIN
// goes through the same check as a typed one. The confirmation alone therefore opens nothing if
// the PIN has changed since it was stored.
void LoginScreen::_loginWithBiometrics()
{
    if (m_busy || !m_biometricAvailable || !m_biometricPinStored)
        return;
    m_busy = true;
    refreshSignInControls();
    // The page may be gone by the time the person has answered the prompt. The guard is tested on
    // each path out of authenticate() before a member is used.
    QPointer<LoginScreen> guard(this);
    const QString failed = shown(QStringLiteral("Face ID / Windows Hello سەرکەوتوو نەبوو؛ بە PIN بچۆ ژوورەوە."),
                                 QStringLiteral("تعذر التحقق الحيوي؛ استخدم PIN."),
                                 QStringLiteral("Biometric verification failed; use your PIN."),
                                 QStringLiteral("احراز هویت ناموفق بود؛ از PIN استفاده کنید."),
                                 QStringLiteral("Biyometrik doğrulama başarısız; PIN kullanın."));
    // Ends the busy state on every way out that stays on this page. It uses the members, so it
    // must not be called before the guard has been tested.
    const auto idle = [this] {
        m_busy = false;
        refreshSignInControls();
    };
    std::optional<QString> stored;
    try {
        const bool confirmed = Biometric::instance().authenticate(
            shown(QStringLiteral("بۆ کردنەوەی ZELTO Zuzozuva ناسنامەت پشتڕاست بکەرەوە."),
                  QStringLiteral("تحقق من هويتك لفتح ZELTO Zuzozuva."),
                  QStringLiteral("Verify your identity to unlock ZELTO Zuzozuva."),
                  QStringLiteral("برای باز کردن ZELTO Zuzozuva هویت خود را تأیید کنید."),
                  QStringLiteral("ZELTO Zuzozuva kilidini açmak için kimliğinizi doğrulayın.")));
        if (confirmed) {
            try {
                stored = SecureStore::instance().read(kBiometricPinKey);
            } catch (const std::exception &error) {
                // Turned into a BiometricError so that a failed read ends in the first handler
                // below: the person sees the same advice to use the PIN as after a failed
                // confirmation.
                throw BiometricError(QStringLiteral("secure_store"), QString::fromUtf8(error.what()));
            }
        }
    } catch (const BiometricError &) {
        if (!guard)
            return;
        showMessage(this, failed);
        idle();
        return;
    } catch (const std::exception &error) {
        // The secure store failed: leave the busy state and say so.
        if (!guard)
            return;
        showMessage(this, ZeltoServiceMessages::forPerson(error), 5000);
        idle();
        return;
    }
    if (!guard)
        return;
    if (!stored || stored->isEmpty()) {
        // Not confirmed, or nothing stored: back to idle without a message.
        idle();
        return;
    }
    // The stored PIN is hashed beside the window, as a typed one is.
    credential_checks::checkSecurityPin(m_state, *stored, /*manager=*/false, this,
                                        [this, failed, idle](bool accepted, std::exception_ptr error) {
        idle();
        if (error) {
            showCheckFailure(this, error);
            return;
        }
        // This happens when the PIN was changed after it had been stored: _recoverPin(), for
        // example, sets a new one and leaves the entry in the secure store to be dealt with here.
        if (!accepted) {
            // The stored PIN no longer opens the system: it is deleted, and the PIN field is the way in.
            try {
                SecureStore::instance().remove(kBiometricPinKey);
            } catch (const std::exception &failure) {
                showMessage(this, ZeltoServiceMessages::forPerson(failure), 5000);
                return;
            }
            // Cleared only after the entry is really gone. If the removal throws, the flag stays
            // set and the button stays enabled, in step with the store.
            m_biometricPinStored = false;
            refreshSignInControls();
            showMessage(this, failed);
            return;
        }
        // Nothing is saved on this path, as the accepted PIN is the one already stored.
        _openHomeShell();
    });
}

// Hands the change to access_kit::switchLanguage(); the page's own language and content change in
// the callback. m_previousLanguage holds the old code only for the length of that call. The
// callback refers to code by reference, so it must run before the call returns. Choosing the
// current language does nothing.
void LoginScreen::_switchLanguage(const QString &code)
{
    if (code == m_language)
        return;
    m_previousLanguage = m_language;
    access_kit::switchLanguage(m_state, code, [&] {
        m_language = code;
        rebuild();
    });
    m_previousLanguage.clear();
}

// Each mode other than "dark" switches to "dark". A failure is only logged, and the page goes on
// with whatever mode the state then holds.
void LoginScreen::_toggleTheme()
{
    try {
        m_state.setAppThemeMode(m_state.themeMode == QLatin1String("dark") ? QStringLiteral("light")
                                                                           : QStringLiteral("dark"));
    } catch (const std::exception &error) {
        qWarning().noquote() << "ZELTO theme not stored:" << QString::fromUtf8(error.what());
    }
    // If the state's change signal has already led to a rebuild, the keys agree and the page is
    // not built a second time; the same holds if the mode did not change.
    if (layoutKey() != m_builtKey)
        rebuild();
}

// The last step of both ways in. signedIn goes out while this page is still in its place, and then
// the home shell takes that place in the stack, so going back does not lead to the sign-in page.
// Outside a page stack the signal is all that happens, and a listener has to carry on from there.
void LoginScreen::_openHomeShell()
{
    Q_EMIT signedIn();
    if (PageStack *navigator = PageStack::of(this))
        navigator->replace(new HomeShell(m_state), this);
}
