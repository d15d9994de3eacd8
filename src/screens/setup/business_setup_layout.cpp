// The page of the business setup: the sections in their order, and the two form panels.

#include "state/app_state.h"
#include "core/fonts.h"
#include "core/theme/contrast.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/access/access_kit.h"
#include "screens/setup/business_setup_kit.h"
#include "screens/setup/business_setup_screen.h"
#include "services/images/safe_image_upload_service.h"
#include "widgets/icon.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/zelto_brand.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace access_kit;

namespace {
// The form panels are always dark.
const QColor kPanelInk{0xF4, 0xF7, 0xFA};
// The leading icons of the identity inputs.
constexpr char16_t kPhoneGlyph = 0xe0cd;    // phone
constexpr char16_t kPlaceGlyph = 0xe0c8;    // location
constexpr char16_t kTaglineGlyph = 0xe261;  // short text
constexpr char16_t kServicesGlyph = 0xf10a; // design services
constexpr char16_t kEmailGlyph = 0xe0be;    // e-mail
constexpr char16_t kWebsiteGlyph = 0xe894;  // language
constexpr char16_t kSocialGlyph = 0xe80d;   // share
constexpr char16_t kShieldGlyph = 0xe9e0;   // shield
} // namespace

// Makes a whole new page widget from the current language, width and field values, then swaps it
// into the scroll area in place of the old one. What the user typed survives because the inputs
// write straight into the screen's members and are filled from them again. The sections are handed
// to m_sections as functions in page order, and some may run after this method has returned.
void BusinessSetupScreen::rebuild()
{
    m_builtKey = layoutKey();
    m_live.clear();
    // These lists hold plain pointers to widgets of the page being replaced. They are emptied
    // before any section is made, since the account and identity panels append their new widgets
    // to them.
    m_passwordFields.clear();
    m_removeLogoButtons.clear();
    // Read once and copied into the section functions, so a section made on a later turn uses the
    // same layout as those made before it.
    const bool isWide = wide();
    auto *content = new QWidget;
    // The sheet below selects the page by this name, so its transparent background stays off the
    // widgets inside, while the line edit rules reach every input on the page.
    content->setObjectName(QStringLiteral("setupContent"));
    content->setLayoutDirection(ZeltoI18n::isRtlLanguage(m_language) ? Qt::RightToLeft : Qt::LeftToRight);
    QFont font = content->font();
    font.setFamilies(fonts::resolvedFamilies(fontFamilyFor(m_language)));
    // Persian text is set 14% larger: a 10 point font becomes 11.4. The font is set on the page
    // widget, and its children inherit it.
    if (m_language == QLatin1String("fa"))
        font.setPointSizeF(font.pointSizeF() * 1.14);
    content->setFont(font);
    content->setAutoFillBackground(false);
    // The scroll area makes the page as tall as its width needs; without a minimum of its own the
    // page would take the height its panels need at their narrowest and end in empty space.
    content->setMinimumHeight(1);
    // The page lies on the dark backdrop in both themes.
    setGround(content, QColor(0x07, 0x0A, 0x10));
    // Character 8226 is the round bullet, drawn in place of each hidden character in masked
    // fields.
    content->setStyleSheet(QStringLiteral("QWidget#setupContent { background: transparent; color: #F4F7FA; }"
                                          " QLineEdit, QPlainTextEdit { background: #0B141D; color: #F4F7FA; border: 1px solid #2A3544;"
                                          " border-radius: 10px; padding: 8px; lineedit-password-character: 8226; }"
                                          " QLineEdit:focus { border: 1px solid #D8A33E; }"));
    // Read before the swap, because putting another widget into the scroll area can move the bar.
    // It is set back once the new page is in place.
    const int scroll = m_scroll->verticalScrollBar()->value();
    const auto putInPlace = [this, content] {
        // Later: the page may be rebuilt from a signal of one of its own controls.
        if (QWidget *old = m_scroll->takeWidget())
            old->deleteLater();
        // The old page was taken out first because setWidget() deletes at once whatever widget the
        // area still holds, and that could destroy a button whose click is still being handled.
        // From here on the scroll area owns the new page.
        m_scroll->setWidget(content);
        content->setAttribute(Qt::WA_TranslucentBackground);
    };
    // A page not yet shown takes its place before its sections are made, so that they are styled
    // and laid out once, in their place (a widget put into another parent is polished again with
    // everything below it). A page on screen is put in place once whole: its sections show with it.
    const bool inPlaceFirst = !isVisible();
    // Exactly one of the two calls to putInPlace() runs in a rebuild: this one for a hidden
    // screen, the one after the sections for a visible screen.
    if (inPlaceFirst)
        putInPlace();
    auto *column = new QVBoxLayout(content);
    column->setSpacing(0);
    m_column = column;
    // The old form layout goes away with the old page, and the new one exists only once the form
    // section has been made. Until then null tells applyMargins() to leave the form alone.
    m_formLayout = nullptr;
    // The first four sections fill the first screen; until the page has been whole once, the
    // others follow on later turns.
    m_sections->start(column, m_build, 4);
    // Sections made on later turns miss the pass over the whole page at the end of rebuild(), so
    // each one is marked as it is made.
    m_sections->onMade([this, content](QWidget *section) {
        if (content->layoutDirection() == Qt::RightToLeft)
            markRightToLeftParagraphs(section);
    });
    // The order of these calls is the order of the sections on the page. Everything the functions
    // need beyond the screen itself is captured by value, since they may outlive this call and its
    // local variables.
    m_sections->add(14, [this, isWide] { return _languageGateway(isWide); });
    m_sections->add(10, [this, isWide] { return _premiumCommandBar(isWide); });
    m_sections->add(12, [this, isWide] { return _hero(isWide); });
    m_sections->add(14, [this, isWide] { return _enterpriseControlRail(isWide); });
    m_sections->add(14, [this] { return _signupTrustStrip(); });
    m_sections->add(12, [this] { return _setupReadinessBar(); });
    m_sections->add(22, [this, isWide] { return _platformStory(isWide); });
    m_sections->add(18, [this] { return _professionalCatalogShowcase(); });
    m_sections->add(16, [this] { return _premiumManifesto(); });
    m_sections->add(16, [this] { return _operatingArchitecture(); });
    m_sections->add(16, [this] { return _capabilityDeck(); });
    m_sections->add(16, [this] { return _onboardingJourney(); });
    m_sections->add(22, [this] { return _registrationHeader(); });
    // The form holds both panels, side by side on a wide screen and one above the other otherwise.
    // It is made inside the page from the start, so it need not be given another parent later.
    m_sections->add(12, [this, content, isWide] {
        auto *form = new QWidget(content);
        form->setObjectName(QStringLiteral("setupForm"));
        // The casts are needed because the two branches of the conditional have different pointer
        // types, neither of which converts to the other. QBoxLayout is the base both share.
        QBoxLayout *formLayout = isWide ? static_cast<QBoxLayout *>(new QHBoxLayout(form))
                                        : static_cast<QBoxLayout *>(new QVBoxLayout(form));
        formLayout->setContentsMargins(0, 0, 0, 0);
        // Kept so that applyMargins() can centre the form separately from the wider sections.
        m_formLayout = formLayout;
        formLayout->setSpacing(isWide ? 14 : 12);
        // Side by side, the stretch factors share the width 5 to 6. With 1180 available and a gap
        // of 14, the remaining 1166 gives about 530 to the identity panel and 636 to the account
        // panel, as long as their minimum widths allow it. The top alignment keeps the shorter
        // panel at its own height instead of stretching it to match the other.
        formLayout->addWidget(_identityPanel(), 5, Qt::AlignTop);
        formLayout->addWidget(_accountPanel(), 6, Qt::AlignTop);
        form->setProperty("sideBySide", isWide);
        return form;
    });
    // Asked before the list is closed and captured by value, so the closing function still knows
    // how this page was made when it runs.
    const bool inTurns = m_sections->due();
    m_sections->close([this, inTurns] {
        // Whole once: a later rebuild (a language or layout switch) makes the page at once.
        m_build = PageBuild::Whole;
        // When sections came in on later turns, the calls at the end of rebuild() ran before the
        // page was whole, so the margins and the live state are applied again. Otherwise those
        // calls are enough.
        if (inTurns) {
            applyMargins();
            refreshLive();
        }
    });

    if (!inPlaceFirst)
        putInPlace();
    // The scroll bar limits the value to its range, so an old position beyond the end of a shorter
    // page does no harm.
    m_scroll->verticalScrollBar()->setValue(scroll);
    // The screen takes the direction of the new page, so that both agree after a language switch.
    setLayoutDirection(content->layoutDirection());
    // Covers everything made so far. Sections already marked when they were made pass through here
    // again unchanged, because a text that starts with the mark is returned as it is.
    if (content->layoutDirection() == Qt::RightToLeft)
        markRightToLeftParagraphs(content);
    // These come last because they work on the widgets and layouts the sections have just set up.
    applyMargins();
    refreshLive();
}

namespace {

// A right-to-left text that starts with a Latin word ("Backup ـم هەیە ...") would otherwise be
// laid out as a left-to-right paragraph.
QString rightToLeftParagraph(const QString &text)
{
    // The empty test must come first, as front() may not be called on an empty string. A text that
    // already starts with U+200F, the right-to-left mark, is left alone so that repeated passes
    // don't pile up marks. A purely Latin text such as "SECURE" keeps its own direction.
    if (text.isEmpty() || text.front() == QChar(0x200F) || !ZeltoI18n::containsArabicScript(text))
        return text;
    // The first letter with a strong direction decides. Digits, spaces and punctuation are
    // skipped: in "4 ژمارە" the 4 and the space are passed over, the third character is Arabic
    // script, and the text is returned unchanged.
    for (const QChar c : text) {
        if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return text;
        // A Latin letter came first, as the B in "Backup ـم هەیە", so the invisible mark is put in
        // front and the paragraph is laid out from the right.
        if (c.direction() == QChar::DirL)
            return QChar(0x200F) + text;
    }
    // No letter with a strong direction was found, so nothing here would force the paragraph to
    // the left.
    return text;
}

} // namespace

// Rewrites the texts of the labels and buttons at any depth below the root, but not of the root
// itself. Running it twice over the same widgets gives the same texts. Line edits are not touched,
// so no mark gets into what the user typed.
void BusinessSetupScreen::markRightToLeftParagraphs(QWidget *root)
{
    // The direction is checked on each label, so one set to left-to-right inside a right-to-left
    // page keeps its text.
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->layoutDirection() == Qt::RightToLeft)
            label->setText(rightToLeftParagraph(label->text()));
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->layoutDirection() == Qt::RightToLeft)
            button->setText(rightToLeftParagraph(button->text()));
}







// The sections are at most 1480 wide and the form at most 1180, both centred.
void BusinessSetupScreen::applyMargins()
{
    // Without a page column there is nothing to set margins on.
    if (!m_column)
        return;
    const int available = availableWidth();
    const int margin = wide() ? 34 : 16;
    // At 1920 wide the side margin is (1920 - 1480) / 2 = 220, which leaves the sections 1480. At
    // 1500 the half difference is only 10, so a wide layout falls back to 34. Below 1480 the
    // difference is negative and the minimum margin wins as well.
    const int side = std::max(margin, (available - 1480) / 2);
    m_column->setContentsMargins(side, 0, side, 14);
    if (m_formLayout) {
        // The form lies inside the column, so its margin is counted from what the side margins
        // leave. At 1920 that is 1480, and (1480 - 1180) / 2 = 150 on each side. Where less than
        // 1180 is left, the result is held at 0 and the form takes the full width.
        const int formSide = std::max(0, (available - 2 * side - 1180) / 2);
        m_formLayout->setContentsMargins(formSide, 0, formSide, 0);
    }
}

// Makes the shell both form panels share: a header with icon, title, subtitle and pill, then a
// divider. The caller adds its controls below by casting the panel's layout() to QVBoxLayout
// without a check, so the layout made here must stay of that type.
QWidget *BusinessSetupScreen::_panel(char16_t icon, const QString &title, const QString &subtitle)
{
    // A dark card under a soft shadow, its rounded frame topped by a gold line 3 high.
    QFrame *panel = card(nullptr, kGold, true, 30);
    // Styled by a property: the panels are named after they are made, and a name in the selector
    // would no longer match then.
    panel->setProperty("formPanel", true);
    // The property also keeps the rule off the frames inside. A plain QFrame selector would reach
    // the divider, the boxes and even the labels, since QLabel is a QFrame too.
    panel->setStyleSheet(QStringLiteral("QFrame[formPanel=\"true\"] { background: qlineargradient(x1:0,y1:0,x2:1,y2:1, stop:0 #0E1824, stop:1 #080E15);"
                                        " border: 1px solid rgba(216,163,62,110); border-top: 3px solid #D8A33E; border-radius: 30px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 10);
    shadow->setColor(QColor(0, 0, 0, 110));
    // The panel takes ownership of the effect. A widget can have one graphics effect at a time, so
    // setting another here would delete the shadow.
    panel->setGraphicsEffect(shadow);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(18, 18, 18, 20);
    auto *header = new QHBoxLayout;
    header->addWidget(showcase::iconSquare(icon, kGold, 46, panel), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(label(title, panel, 14.2, true, kPanelInk));
    texts->addWidget(label(subtitle, panel, 8.9, false, kGrey));
    // The stretch gives the texts all the spare width, which pushes the pill to the far edge of
    // the header.
    header->addLayout(texts, 1);
    header->addWidget(showcase::statusPill(setup_kit::glyph::checkCircle, shown(QStringLiteral("پارێزراو"), QStringLiteral("آمن"), QStringLiteral("SECURE")), kGreen),
                      0, Qt::AlignTop);
    layout->addLayout(header);
    auto *divider = new QFrame(panel);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(216,163,62,80);"));
    layout->addWidget(divider);
    return panel;
}

// Adds a caption and a line edit bound to a string of the screen. The field pointer is kept for as
// long as the edit lives, so it must point to a member and never to a local variable. With redraw
// set, every change also runs refreshLive(). The panels pass true for the fields starred as
// required and false for the optional ones.
QLineEdit *BusinessSetupScreen::input(QWidget *parent, QVBoxLayout *layout, const char *name, const QString &labelText, QString *field,
                                      bool redraw, char16_t icon)
{
    layout->addWidget(label(labelText, parent, 8.5, false, kGrey));
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Filled before the signal is connected, so building the page neither writes the field back
    // nor sets off a refresh.
    edit->setText(*field);
    // Zero means no icon.
    if (icon)
        edit->addAction(icons::icon(icon, kGold, 18), QLineEdit::LeadingPosition);
    connect(edit, &QLineEdit::textChanged, this, [this, field, redraw](const QString &text) {
        *field = text;
        if (redraw)
            refreshLive();
    });
    layout->addWidget(edit);
    return edit;
}

// The counterpart of input() for longer texts, with the same binding and the same rule for the
// field pointer. The icon is set without a test for zero, so callers pass one.
QWidget *BusinessSetupScreen::twoLineInput(QWidget *parent, QVBoxLayout *layout, const char *name, const QString &labelText,
                                           QString *field, bool redraw, char16_t icon)
{
    layout->addWidget(label(labelText, parent, 8.5, false, kGrey));
    auto *edit = new TwoLineEdit(*field, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setLeadingIcon(icon, kGold);
    // This signal carries no text, unlike the one of QLineEdit, so the handler reads it from the
    // edit.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field, redraw] {
        *field = edit->text();
        if (redraw)
            refreshLive();
    });
    layout->addWidget(edit);
    return edit;
}

// Builds the left or upper form panel: logo picker, business details and partner logos. Texts are
// bound to members by the input helpers, while picking and removing images is left to methods of
// the screen. The buttons whose state may change later are kept in members.
QWidget *BusinessSetupScreen::_identityPanel()
{
    QWidget *panel = _panel(setup_kit::glyph::storefront, shown(QStringLiteral("ناسنامەی بیزنس"), QStringLiteral("هوية المشروع"), QStringLiteral("Business identity")),
                            shown(QStringLiteral("ئەم زانیارییانە لە ناو ئەپ و بەڵگەکانت بەکار دێن."), QStringLiteral("تظهر هذه البيانات داخل التطبيق والمستندات."),
                                  QStringLiteral("This information becomes the identity shown throughout the app and documents.")));
    panel->setObjectName(QStringLiteral("identityPanel"));
    auto *layout = static_cast<QVBoxLayout *>(panel->layout());
    // The brand mark shows the picked logo (else the built-in artwork); the badge says it is tappable.
    auto *logo = new QPushButton(panel);
    logo->setObjectName(QStringLiteral("logoPicker"));
    logo->setFixedSize(94, 94);
    logo->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 0; }"));
    // The mark is a child of the button and fills it exactly. It gets the logo and the trimmed
    // name as they are when the page is built.
    auto *mark = new ZeltoBrandLogo(94, false, _logoData, _businessName.trimmed(), logo);
    mark->setObjectName(QStringLiteral("logoPreview"));
    mark->setGeometry(0, 0, 94, 94);
    auto *badge = icons::label(0xe439, QColor(0x07, 0x10, 0x19), 16, logo); // add a photo
    badge->setObjectName(QStringLiteral("logoBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: #D8A33E; border-radius: 14px;"));
    // Placed by hand: 66 + 28 = 94, so the badge ends flush with the right and bottom edges of the
    // button, also on a right-to-left page. Its corner radius of 14 is half its side, which makes
    // it round.
    badge->setGeometry(66, 66, 28, 28);
    // The mark and the badge cover the button. Unless they let mouse events through, a click on
    // them might not reach it. This must run after both have been made.
    for (QWidget *child : logo->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(logo, &QPushButton::clicked, this, [this] { pickLogo(); });
    m_logoButton = logo;
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    QLabel *caption = label(shown(QStringLiteral("کلیک بۆ هەڵبژاردنی لۆگۆ"), QStringLiteral("اضغط لاختيار الشعار"), QStringLiteral("Tap to choose business logo")),
                            panel, 8, false, kGrey);
    caption->setObjectName(QStringLiteral("logoCaption"));
    // As wide as the panel, centred within it: a wrapped label placed by alignment gets the width
    // of its own hint and the height of one line, and a long caption is cut off.
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(caption);
    input(panel, layout, "businessNameInput", t(QStringLiteral("ناوی بیزنس / پڕۆژە *"), QStringLiteral("اسم المشروع / الشركة *"), QStringLiteral("Business / project name *")),
          &_businessName, true, icons::glyph::business);
    QLineEdit *phone = input(panel, layout, "phoneInput", t(QStringLiteral("ژمارەی تەلەفۆن *"), QStringLiteral("رقم الهاتف *"), QStringLiteral("Business phone *")),
                             &_phone, true, kPhoneGlyph);
    // A hint for on-screen keyboards to offer a dial pad. It does not filter what a hardware
    // keyboard types.
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    twoLineInput(panel, layout, "addressInput", t(QStringLiteral("ناونیشانی بیزنس *"), QStringLiteral("عنوان المشروع *"), QStringLiteral("Business address *")),
                 &_address, true, kPlaceGlyph);
    input(panel, layout, "taglineInput", t(QStringLiteral("تاگڵاین / ناساندنی کورت"), QStringLiteral("جملة تعريفية قصيرة"), QStringLiteral("Short business tagline")),
          &_tagline, false, kTaglineGlyph);
    twoLineInput(panel, layout, "servicesInput", t(QStringLiteral("خزمەتگوزاری و دەربارە"), QStringLiteral("الخدمات / الوصف"), QStringLiteral("Services / about")),
                 &_services, false, kServicesGlyph);
    input(panel, layout, "publicEmailInput", t(QStringLiteral("ئیمەیڵی بیزنس بۆ وەسڵ"), QStringLiteral("بريد العمل للفواتير"), QStringLiteral("Business email for invoices")),
          &_publicEmail, false, kEmailGlyph);
    input(panel, layout, "websiteInput", t(QStringLiteral("Website / مالبەر"), QStringLiteral("الموقع الإلكتروني"), QStringLiteral("Business website")),
          &_website, false, kWebsiteGlyph);
    twoLineInput(panel, layout, "socialInput",
                 t(QStringLiteral("Social / WhatsApp / Facebook / Instagram / TikTok"), QStringLiteral("السوشيال / واتساب / فيسبوك / إنستغرام / تيك توك"),
                   QStringLiteral("Social / WhatsApp / Facebook / Instagram / TikTok")),
                 &_socialLine, false, kSocialGlyph);
    auto *partnerRow = new QHBoxLayout;
    partnerRow->addWidget(label(shown(QStringLiteral("لوگۆی مارکە هاوبەشەکان"), QStringLiteral("شعارات العلامات الشريكة"), QStringLiteral("Partner brand logos")),
                                panel, 10, true, kPanelInk),
                          1);
    auto *add = new QPushButton(shown(QStringLiteral("زیادکردنی لوگۆ"), QStringLiteral("إضافة شعار"), QStringLiteral("Add logos")), panel);
    add->setObjectName(QStringLiteral("addLogosButton"));
    icons::setButtonIcon(add, 0xe43e, kGold, 18); // add photo
    add->setStyleSheet(QStringLiteral("QPushButton { color: #D8A33E; border: none; } QPushButton:disabled { color: #7C8799; }"));
    add->setFlat(true);
    connect(add, &QPushButton::clicked, this, [this] { pickPartnerLogos(); });
    m_addLogosButton = add;
    partnerRow->addWidget(add);
    layout->addLayout(partnerRow);
    // One tile per partner logo, showing the logo, with a small red cross at its top-right corner.
    if (!_partnerLogos.isEmpty()) {
        // Made only when there are logos, so an empty list leaves no blank widget and no extra gap
        // in the panel.
        auto *tiles = new QWidget(panel);
        tiles->setObjectName(QStringLiteral("partnerLogoTiles"));
        auto *flow = new showcase::FlowLayout(8, 8, tiles);
        flow->setContentsMargins(0, 0, 0, 0);
        const bool light = lightTheme();
        for (int i = 0; i < _partnerLogos.size(); ++i) {
            auto *tile = new QFrame(tiles);
            tile->setObjectName(QStringLiteral("partnerLogoTile"));
            tile->setFixedSize(84, 42);
            tile->setStyleSheet(QStringLiteral("QFrame#partnerLogoTile { background: %1; border: 1px solid %2; border-radius: 10px; }")
                                    .arg(light ? QStringLiteral("#FFFFFF") : QStringLiteral("#111C27"),
                                         light ? QStringLiteral("#E3E8EF") : QStringLiteral("#2A3544")));
            auto *fallback = icons::label(icons::glyph::imageNotSupported, kGrey, 20);
            fallback->setAlignment(Qt::AlignCenter);
            auto *image = new SafeDataUriImage(_partnerLogos.at(i), SafeDataUriImage::Fit::contain, 180, 90,
                                               SafeImageUploadService::mainLogoStoredBytes, fallback, tile);
            image->setObjectName(QStringLiteral("partnerLogoImage"));
            // An inset of 6 on each side of the 84 by 42 tile: 84 - 12 = 72 wide and 42 - 12 = 30
            // high.
            image->setGeometry(6, 6, 72, 30);
            auto *remove = new QPushButton(tile);
            remove->setObjectName(QStringLiteral("removePartnerLogo"));
            remove->setFixedSize(18, 18);
            remove->setIconSize(QSize(12, 12));
            remove->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 9px; border: none; padding: 0; }"
                                                 " QPushButton:disabled { background: #7C8799; }")
                                      .arg(ZeltoContrast::fillUnder(QColor(0xFF, 0x62, 0x6B)).name()));
            icons::setButtonIcon(remove, icons::glyph::close, Qt::white, 12);
            // The button's left edge is at 64, which leaves 2 to the right edge of the tile. It
            // was made after the image, so it lies above it and gets the clicks where they
            // overlap.
            remove->move(84 - 18 - 2, 2);
            // A page built while an image is being picked starts with these buttons disabled.
            remove->setEnabled(!_pickingImage);
            // The index is the logo's place in the list when the tiles were made. After the list
            // changes the tiles have to be made again, or the remaining buttons would point at the
            // wrong entries.
            connect(remove, &QPushButton::clicked, this, [this, i] { removePartnerLogoAt(i); });
            m_removeLogoButtons.append(remove);
            flow->addWidget(tile);
        }
        layout->addWidget(tiles);
    }
    return panel;
}

// Builds the right or lower form panel: owner details, password and PIN, security note, opening
// cash step, status box, and the buttons that save or restore. The status widgets and both buttons
// are kept in members, so that they can be updated without building the page again.
QWidget *BusinessSetupScreen::_accountPanel()
{
    QWidget *panel = _panel(setup_kit::glyph::adminPanel, shown(QStringLiteral("هەژماری خاوەن بیزنس"), QStringLiteral("حساب مالك المشروع"), QStringLiteral("Business owner account")),
                            shown(QStringLiteral("ئیمەیڵ و پاسۆرد بۆ ناسنامە و Recovery ـە؛ چوونەژوورەوەی ڕۆژانە بە PIN ـە."),
                                  QStringLiteral("البريد وكلمة المرور للهوية والاسترداد؛ الدخول اليومي عبر PIN."),
                                  QStringLiteral("Email/password protect account recovery; daily access uses the PIN.")));
    panel->setObjectName(QStringLiteral("accountPanel"));
    auto *layout = static_cast<QVBoxLayout *>(panel->layout());
    input(panel, layout, "ownerNameInput", t(QStringLiteral("ناوی خاوەن بیزنس *"), QStringLiteral("اسم مالك المشروع *"), QStringLiteral("Owner full name *")),
          &_ownerName, true);
    QLineEdit *email = input(panel, layout, "emailInput", t(QStringLiteral("ئیمەیڵ *"), QStringLiteral("البريد الإلكتروني *"), QStringLiteral("Email address *")),
                             &_email, true);
    // An address is written from left to right, so this field does not follow a right-to-left
    // page.
    email->setLayoutDirection(Qt::LeftToRight);
    // The eye button stands at the end of the password field, on its row.
    auto *passwordRow = new QHBoxLayout;
    passwordRow->setSpacing(6);
    auto *passwordColumn = new QVBoxLayout;
    // A nested layout would otherwise bring its own spacing. Copying the panel's keeps the gap
    // between caption and field the same as for the other inputs.
    passwordColumn->setSpacing(layout->spacing());
    // The helper adds caption and field to this inner column instead of the panel's layout, so
    // that the eye button can stand beside them. The confirmation field below goes straight into
    // the panel.
    QLineEdit *password = input(panel, passwordColumn, "passwordInput",
                                t(QStringLiteral("پاسۆردی هەژمار *"), QStringLiteral("كلمة مرور الحساب *"), QStringLiteral("Account password *")), &_password, true);
    passwordRow->addLayout(passwordColumn, 1);
    // An open eye while the passwords are hidden, a crossed-out eye while they are shown.
    const auto eyeIcon = [](bool shownInClear) { return icons::icon(shownInClear ? 0xe8f5 : 0xe8f4, kGold, 20); };
    auto *eye = new QPushButton(panel);
    eye->setIcon(eyeIcon(_showPassword));
    eye->setObjectName(QStringLiteral("passwordEye"));
    eye->setFlat(true);
    eye->setCursor(Qt::PointingHandCursor);
    eye->setFixedSize(38, 38);
    // Flips the flag and the button's own icon, then leaves the rest to refreshLive(). The flag is
    // a member, so a rebuilt page starts with the matching icon.
    connect(eye, &QPushButton::clicked, this, [this, eye, eyeIcon] {
        _showPassword = !_showPassword;
        eye->setIcon(eyeIcon(_showPassword));
        refreshLive();
    });
    // The column is a caption above a field, so bottom alignment puts the button level with the
    // field and not halfway up to the caption.
    passwordRow->addWidget(eye, 0, Qt::AlignBottom);
    layout->addLayout(passwordRow);
    QLineEdit *confirm = input(panel, layout, "confirmPasswordInput",
                               t(QStringLiteral("دووبارە پاسۆرد *"), QStringLiteral("تأكيد كلمة المرور *"), QStringLiteral("Confirm password *")), &_confirmPassword, true);
    // Both password fields are kept together. The PIN fields are left out, as they get their
    // masking directly below.
    m_passwordFields << password << confirm;
    QLineEdit *pin = input(panel, layout, "pinInput",
                           t(QStringLiteral("PIN ـی پارێزراو (4 ژمارە) *"), QStringLiteral("رمز PIN آمن (4 أرقام) *"), QStringLiteral("Secure PIN (4 digits) *"),
                             QStringLiteral("PIN امن (۴ رقم) *")),
                           &_pin, true);
    QLineEdit *confirmPin = input(panel, layout, "confirmPinInput",
                                  t(QStringLiteral("دووبارە PIN *"), QStringLiteral("تأكيد رمز PIN *"), QStringLiteral("Confirm PIN *"), QStringLiteral("تأیید PIN *")),
                                  &_confirmPin, true);
    // Both PIN fields are masked, take at most 4 characters and run from left to right in every
    // language.
    for (QLineEdit *edit : {pin, confirmPin}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(4);
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        edit->setLayoutDirection(Qt::LeftToRight);
    }
    // Enter in the last PIN field does the same as the save button.
    connect(confirmPin, &QLineEdit::returnPressed, this, [this] { submit(); });
    // The security note: a green-tinted box with a shield.
    auto *note = new QFrame(panel);
    note->setObjectName(QStringLiteral("securityNote"));
    note->setStyleSheet(QStringLiteral("QFrame#securityNote { background: rgba(53,201,120,22); border: 1px solid rgba(53,201,120,90);"
                                       " border-radius: 14px; }"));
    setGround(note, QColor(0x0B, 0x1B, 0x17));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 10, 12, 10);
    noteRow->setSpacing(10);
    QLabel *shield = icons::label(kShieldGlyph, kGreen, 18, note);
    inkIcon(shield, kGreen);
    noteRow->addWidget(shield, 0, Qt::AlignTop);
    QLabel *noteText = label(shown(QStringLiteral("پاسۆرد و PIN بە plain text هەڵناگیرێن؛ تەنها hash + salt پارێزراوەکان هەڵدەگیرێن."),
                                   QStringLiteral("لا تُحفظ كلمة المرور أو PIN كنص صريح؛ تُحفظ فقط قيم hash + salt الآمنة."),
                                   QStringLiteral("Password and PIN are never stored as plain text; only protected salted hashes are stored."),
                                   QStringLiteral("رمز عبور و PIN بهصورت متن ساده ذخیره نمیشوند؛ فقط hash و salt امن نگهداری میشود.")),
                             note, 8, false, kGrey);
    noteText->setObjectName(QStringLiteral("securityNoteText"));
    noteRow->addWidget(noteText, 1);
    layout->addWidget(note);
    layout->addWidget(_openingCashStep(panel));
    // The status box: tinted and bordered in the state's colour, with its icon (refreshLive).
    auto *status = new QFrame(panel);
    status->setObjectName(QStringLiteral("statusBox"));
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setSpacing(10);
    QLabel *statusIcon = icons::label(icons::glyph::pending, kGold, 22, status);
    statusIcon->setObjectName(QStringLiteral("statusIcon"));
    statusRow->addWidget(statusIcon, 0, Qt::AlignTop);
    auto *statusLayout = new QVBoxLayout;
    // Title and line start empty, because their words depend on the state of the form.
    QLabel *statusTitle = label(QString(), status, 10, true, kPanelInk);
    statusTitle->setObjectName(QStringLiteral("statusTitle"));
    QLabel *statusLine = label(QString(), status, 8.5, false, kGrey);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    statusLayout->addWidget(statusTitle);
    statusLayout->addWidget(statusLine);
    statusRow->addLayout(statusLayout, 1);
    // Each rebuild points these members at the widgets of the new page, which must happen before
    // refreshLive() runs on it.
    m_statusIcon = statusIcon;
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
    // The Kurdish caption starts with the Latin word "Backup". On a right-to-left page
    // markRightToLeftParagraphs() puts the direction mark in front of it, so the text here stays
    // without one.
    auto *restore = new QPushButton(shown(QStringLiteral("Backup ـم هەیە • Restore from Phone / Drive"),
                                                                QStringLiteral("لدي نسخة • استعادة من الهاتف / Drive"),
                                                                QStringLiteral("I have a backup • Restore from Phone / Drive")),
                                    panel);
    restore->setObjectName(QStringLiteral("restoreButton"));
    icons::setButtonIcon(restore, 0xe2c0, kGold, 20); // cloud download
    restore->setMinimumHeight(50);
    // Outlined on the dark panel: the gold words stand on the panel, not on a gold fill.
    restore->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid #D8A33E; color: #D8A33E; border-radius: 16px; }"
                                          " QPushButton:disabled { border-color: #7C8799; color: #7C8799; }"));
    connect(restore, &QPushButton::clicked, this, [this] { restoreExistingBusiness(); });
    m_restoreButton = restore;
    layout->addWidget(restore);
    return panel;
}
