/*
 * Edits the business identity printed on invoices and estimates, with a preview that follows the
 * fields and a wall of up to 24 partner logos. The constructor copies the logos out of the
 * application state; picking and removing change only these copies, and a save hands them back
 * together with the fields. refreshPreview, refreshWall and refreshControls redraw from the
 * fields, the copies and the busy flags, so a change of any of these has to be followed by the
 * matching refresh. Picks and saves set a flag, do their work and clear it, checking in between
 * that the screen still exists.
 */
#include "screens/branding/invoice_branding_screen.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/access/access_kit.h"
#include "screens/branding/branding_rules.h"
#include "screens/customers/sheet_kit.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_refresh.h"
#include "widgets/progress_ring.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/scroll_column.h"
#include "widgets/text.h"
#include "widgets/zelto_brand.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace sheet_kit;
using namespace branding_rules;

// The three panels are built before anything arranges or refreshes them, because the refresh
// methods reach into widgets of several panels. arrange(false) gives the panels their first place
// in the layout; resizeEvent changes it once the real width is known.
InvoiceBrandingScreen::InvoiceBrandingScreen(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_logoData(state.businessLogoData), m_partnerLogos(state.partnerLogos)
{
    setObjectName(QStringLiteral("invoiceBrandingScreen"));
    setLayoutDirection(ZeltoI18n::isRtl(state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    QVBoxLayout *column = scrollColumnIn(this, {16, 16, 16, 40}, 12);
    QWidget *page = column->parentWidget();
    m_banner = banner();
    column->addWidget(m_banner);
    m_editor = editorPanel();
    m_preview = previewPanel();
    m_wallPanel = wallPanel();
    m_columns = new QBoxLayout(QBoxLayout::TopToBottom);
    column->addLayout(m_columns);
    m_save = iconButton(ZELTO_I18N("پاشەکەوتکردنی ناسنامەی وەسڵ"), glyph::save, page, true);
    m_save->setObjectName(QStringLiteral("saveIdentityButton"));
    m_save->setMinimumHeight(52);
    connect(m_save, &QPushButton::clicked, this, &InvoiceBrandingScreen::_save);
    column->addWidget(m_save);
    column->addStretch(1);
    arrange(false);
    refreshPreview();
    refreshWall();
    refreshControls();
    alignToReadingSide(page);
    // What the fields hold stays; the direction and the texts drawn once are made anew.
    m_redraw = new PageRefresh(this, [this] {
        setLayoutDirection(ZeltoI18n::isRtl(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
        // Puts a fresh widget into the old one's place. replaceWidget also searches nested
        // layouts, which is how it finds the caption inside the preview card. It returns the
        // layout item of the old widget, which then belongs to the caller and is deleted here; the
        // widget itself is retired separately, and the member is pointed at the new one.
        const auto swap = [](auto *&old, auto *fresh) {
            delete old->parentWidget()->layout()->replaceWidget(old, fresh);
            retireWidget(old);
            old = fresh;
        };
        swap(m_banner, banner());
        swap(m_sampleCaption, access_kit::captionLabel(tr_(QStringLiteral("INVOICE")), m_sampleCaption->parentWidget(), 12, true, kGold));
        refreshPreview(); // the sample name and tagline are in the language
        // refreshWall ends in refreshControls, so the button texts that depend on the busy flags
        // are translated again too.
        refreshWall();
        alignToReadingSide(this);
    });
}

bool InvoiceBrandingScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The logo is no button and emits no click, so the release of the left button is caught here.
    // refreshControls disables the logo while a pick runs, and the test of isEnabled keeps a tap
    // from starting another. Returning true ends the handling of the event.
    if (watched == m_editorLogo && event->type() == QEvent::MouseButtonRelease && m_editorLogo->isEnabled()
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        _pickMainLogo();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void InvoiceBrandingScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // m_redraw is the last thing the constructor creates, so a language change that arrives
    // earlier finds nothing to redraw.
    if (event->type() == QEvent::LanguageChange && m_redraw)
        m_redraw->request();
}

// Called again for each language change, so the banner must not hold anything that has to outlive
// a rebuild.
QWidget *InvoiceBrandingScreen::banner()
{
    QFrame *box = card(this, "studioBanner", kGold, true, 20);
    auto *row = new QHBoxLayout(box);
    auto *texts = new QVBoxLayout;
    texts->addWidget(access_kit::captionLabel(tr_(QStringLiteral("INVOICE IDENTITY STUDIO")), box, 11, true, kGold));
    texts->addWidget(text(ZELTO_I18N("یەکجار ناسنامەکەت دروست بکە؛ Invoice و Estimate بە خۆکار هەمان Header، Footer، Contact و Partner Logo ـەکان بەکار دەهێنن."),
                          box, 9, false, QColor(0xC9, 0xD1, 0xDB)));
    row->addLayout(texts, 1);
    row->addWidget(access_kit::pill(tr_(QStringLiteral("AUTO PDF")), kGold, box, ZeltoI18n::isLeftToRight()), 0, Qt::AlignTop);
    return box;
}

namespace {

// The four social fields: two to a row, each (width − 10) / 2, while their box is at least 560
// wide; one to a row below that.
class SocialFields : public QWidget
{
public:
    // Takes over the finished cells and listens to the surrounding box, whose width decides the
    // number of columns. m_columns starts at 0, so the first arrange(2) takes effect and places
    // the cells; the next resize of the box corrects the number if needed.
    SocialFields(const QList<QWidget *> &cells, QWidget *box) : QWidget(box), m_cells(cells), m_box(box)
    {
        setObjectName(QStringLiteral("socialFields"));
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(10);
        for (QWidget *cell : m_cells)
            cell->setParent(this);
        arrange(2);
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The width of the box counts, not that of this widget: 560 gives two columns, 559 gives
        // one.
        if (watched == m_box && event->type() == QEvent::Resize)
            arrange(m_box->width() >= 560 ? 2 : 1);
        return QWidget::eventFilter(watched, event);
    }

private:
    void arrange(int columns)
    {
        if (columns == m_columns)
            return;
        m_columns = columns;
        // Takes the cells out of the grid only. They remain children of this widget and keep their
        // fields and typed text.
        for (QWidget *cell : m_cells)
            m_grid->removeWidget(cell);
        // The fourth cell, i = 3, goes to row 1, column 1 with two columns, and to row 3, column 0
        // with one.
        for (int i = 0; i < m_cells.size(); ++i)
            m_grid->addWidget(m_cells[i], i / columns, i % columns);
        // Both columns are set each time, because an emptied column that kept its stretch would
        // still take its share of the width.
        for (int c = 0; c < 2; ++c)
            m_grid->setColumnStretch(c, c < columns ? 1 : 0);
        setProperty("columns", columns);
    }

    QList<QWidget *> m_cells;
    QWidget *m_box;
    QGridLayout *m_grid;
    int m_columns = 0;
};

// Builds the frame with its icon, title and description, and hands back the frame's own column
// through body, so what the caller adds there lands below the heading.
QFrame *studioPanel(QWidget *parent, const char *name, char16_t glyphCode, const QString &title, const QString &description,
                    QVBoxLayout **body)
{
    QFrame *frame = card(parent, name, kGold, false, 16);
    auto *column = new QVBoxLayout(frame);
    auto *head = new QHBoxLayout;
    head->addWidget(icons::label(glyphCode, kGold, 24, frame), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(title, frame, 11, true));
    titles->addWidget(text(description, frame, 8, false, kGrey));
    head->addLayout(titles, 1);
    column->addLayout(head);
    *body = column;
    return frame;
}

} // namespace

// Fills the fields from the application state once, when the screen is built. From then on the
// widgets hold the edited values, and nothing reaches the state before _save.
QWidget *InvoiceBrandingScreen::editorPanel()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = studioPanel(this, "profileEditorPanel", icons::glyph::business, ZELTO_I18N("زانیاری Header و Footer"),
                                ZELTO_I18N("ئەم داتایانە لە هەموو Invoice / Estimate ـە نوێکاندا دەردەکەون."), &body);
    auto *logoRow = new QHBoxLayout;
    m_editorLogo = new ZeltoBrandLogo(78, false, m_logoData, m_state.shopName, frame);
    m_editorLogo->setObjectName(QStringLiteral("editorLogo"));
    // A tap on the logo picks one, as the button does.
    m_editorLogo->setCursor(Qt::PointingHandCursor);
    m_editorLogo->installEventFilter(this);
    logoRow->addWidget(m_editorLogo);
    auto *logoTexts = new QVBoxLayout;
    logoTexts->addWidget(text(ZELTO_I18N("لۆگۆی سەرەکی"), frame, 10, true));
    logoTexts->addWidget(text(ZELTO_I18N("JPG / PNG • لە هیدەری وەسڵدا پیشان دەدرێت"), frame, 8, false, kGrey));
    m_logoButton = new TextButton(ZELTO_I18N("گۆڕینی لۆگۆ"), frame);
    m_logoButton->setObjectName(QStringLiteral("changeLogoButton"));
    connect(m_logoButton, &QPushButton::clicked, this, &InvoiceBrandingScreen::_pickMainLogo);
    logoTexts->addWidget(m_logoButton, 0, Qt::AlignLeading);
    logoRow->addLayout(logoTexts, 1);
    body->addLayout(logoRow);

    // Connected after a field has received its starting text, so filling the editor does not set
    // off a refresh for each field.
    const auto follow = [this](QLineEdit *edit) { connect(edit, &QLineEdit::textChanged, this, &InvoiceBrandingScreen::refreshPreview); };
    m_business = lineField(body, frame, "businessNameField", ZELTO_I18N("ناوی بیزنس / پڕۆژە"), m_state.shopName);
    follow(m_business);
    m_tagline = lineField(body, frame, "taglineField", ZELTO_I18N("Tagline / ناساندنی کورت"), m_state.businessTagline);
    follow(m_tagline);
    note(body, frame, ZELTO_I18N("لە ڕیکلامی جوڵاوی داشبۆرد و وەسڵەکاندا بەکار دێت."));
    m_services = multiLineField(body, frame, "servicesField", ZELTO_I18N("خزمەتگوزاری / دەربارە"), m_state.businessServices, 2);
    connect(m_services, &QPlainTextEdit::textChanged, this, &InvoiceBrandingScreen::refreshPreview);
    m_phone = lineField(body, frame, "businessPhoneField", ZELTO_I18N("ژمارەی تەلەفۆن"), m_state.businessPhone);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    follow(m_phone);
    m_email = lineField(body, frame, "businessEmailField", ZELTO_I18N("ئیمەیڵی بیزنس"), m_state.businessPublicEmail);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    follow(m_email);
    m_website = lineField(body, frame, "websiteField", ZELTO_I18N("Website / مالبەر"), m_state.businessWebsite);
    follow(m_website);
    m_address = multiLineField(body, frame, "addressField", ZELTO_I18N("ناونیشان"), m_state.businessAddress, 2);
    connect(m_address, &QPlainTextEdit::textChanged, this, &InvoiceBrandingScreen::refreshPreview);

    QFrame *social = card(frame, "socialBox", kBlue, false, 12);
    auto *socialColumn = new QVBoxLayout(social);
    socialColumn->addWidget(text(ZELTO_I18N("Social Identity & Clickable PDF Links"), social, 10, true));
    socialColumn->addWidget(text(ZELTO_I18N("Full URL یان @handle بنووسە. بۆ WhatsApp باشترە ژمارە بە country code ـەوە بێت، وەک +964750...؛ PDF خۆکارانە link و QR دروست دەکات."),
                                 social, 8, false, kGrey));
    // The state keeps the four networks in one line, split here by network. A network that the
    // line does not hold gives an empty field.
    const QMap<QString, QString> saved = parseSavedSocial(m_state.businessSocialLine);
    // The last element points to the member that receives the new field, so one loop can create
    // all four. The second has to equal a key of parseSavedSocial, as it looks up the saved value;
    // it also forms the object name, such as "facebookField".
    const std::tuple<const char *, const char *, const char *, QLineEdit **> networks[] = {
        {"Facebook", "facebook", "facebook.com/yourpage", &m_facebook},
        {"Instagram", "instagram", "@yourbrand", &m_instagram},
        {"TikTok", "tiktok", "@yourbrand", &m_tiktok},
        {"WhatsApp", "whatsapp", "+964750...", &m_whatsapp},
    };
    QList<QWidget *> cells;
    // Handles, addresses and phone numbers are read from left to right, so these fields keep that
    // direction on a right-to-left page as well.
    for (const auto &[label, key, hint, field] : networks) {
        auto *cell = new QWidget(social);
        cell->setObjectName(QStringLiteral("socialCell"));
        auto *cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->addWidget(access_kit::latinLabel(QString::fromLatin1(label), cell, 8.5, true, kGrey));
        *field = new QLineEdit(saved.value(QString::fromLatin1(key)), cell);
        (*field)->setObjectName(QString::fromLatin1(key) + QStringLiteral("Field"));
        (*field)->setLayoutDirection(Qt::LeftToRight);
        (*field)->setPlaceholderText(QString::fromLatin1(hint));
        follow(*field);
        cellColumn->addWidget(*field);
        cells << cell;
    }
    // Two fields to a row while the box is at least 560 wide, each (width − 10) / 2; else one.
    socialColumn->addWidget(new SocialFields(cells, social));
    body->addWidget(social);
    return frame;
}

// Creates the labels empty and the badge row without badges; refreshPreview fills them from the
// editor's fields.
QWidget *InvoiceBrandingScreen::previewPanel()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = studioPanel(this, "livePreviewPanel", 0xe8f4, ZELTO_I18N("Live Preview"),
                                ZELTO_I18N("پێشبینینی هیدەری PDF بە داتای ئێستا."), &body);
    QFrame *header = card(frame, "previewCard", kGold, false, 12);
    auto *row = new QHBoxLayout(header);
    m_previewLogo = new ZeltoBrandLogo(50, false, m_logoData, m_state.shopName, header);
    row->addWidget(m_previewLogo, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    // Each call appends its label to the text column, so the order of the calls below is the order
    // of the lines in the card.
    const auto line = [&](const char *name, double size, bool bold, const QColor &color) {
        QLabel *label = access_kit::label(QString(), header, size, bold, color);
        label->setObjectName(QString::fromLatin1(name));
        texts->addWidget(label);
        return label;
    };
    m_previewName = line("previewName", 12, true, {});
    m_previewTagline = line("previewTagline", 8.5, false, kGold);
    m_previewServices = line("previewServices", 8, false, kGrey);
    m_previewContact = line("previewContact", 8, false, kGrey);
    m_previewAddress = line("previewAddress", 8, false, kGrey);
    m_previewSocial = new QWidget(header);
    m_previewSocial->setObjectName(QStringLiteral("previewSocial"));
    auto *badges = new QHBoxLayout(m_previewSocial);
    badges->setContentsMargins(0, 2, 0, 0);
    badges->setSpacing(6);
    // This stretch stays the last item of the row for good. It pushes the badges to the leading
    // side, and refreshPreview relies on it when it empties the row and inserts new badges.
    badges->addStretch(1);
    texts->addWidget(m_previewSocial);
    row->addLayout(texts, 1);
    auto *sample = new QVBoxLayout;
    m_sampleCaption = access_kit::captionLabel(tr_(QStringLiteral("INVOICE")), header, 12, true, kGold);
    sample->addWidget(m_sampleCaption);
    sample->addWidget(access_kit::latinLabel(QStringLiteral("#INV-000001"), header, 8, false, kGrey));
    sample->addStretch(1);
    row->addLayout(sample);
    body->addWidget(header);
    return frame;
}

// Sets up the buttons, the progress bar and an empty container. refreshWall fills the container,
// and refreshControls decides what is visible, enabled and written on the upload button.
QWidget *InvoiceBrandingScreen::wallPanel()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = studioPanel(this, "partnerWallPanel", 0xe3b6, ZELTO_I18N("Partner Brand Wall"),
                                ZELTO_I18N("تا 24 لوگۆ • Safe Upload • لە premium footer ـی کۆتایی PDF بە compact strip."), &body);
    auto *buttons = new QHBoxLayout;
    m_uploadPartners = new QPushButton(tr_(QStringLiteral("Upload Partner Logos")), frame);
    m_uploadPartners->setObjectName(QStringLiteral("uploadPartnersButton"));
    connect(m_uploadPartners, &QPushButton::clicked, this, &InvoiceBrandingScreen::_pickPartnerLogos);
    buttons->addWidget(m_uploadPartners, 1);
    m_clearPartners = new QPushButton(frame);
    m_clearPartners->setObjectName(QStringLiteral("clearPartnersButton"));
    icons::setButtonIcon(m_clearPartners, 0xe872, kRed, 20);
    m_clearPartners->setToolTip(tr_(QStringLiteral("سڕینەوەی هەموو لوگۆکان")));
    connect(m_clearPartners, &QPushButton::clicked, this, &InvoiceBrandingScreen::_clearPartnerLogos);
    buttons->addWidget(m_clearPartners);
    body->addLayout(buttons);
    m_progress = new QProgressBar(frame);
    m_progress->setObjectName(QStringLiteral("partnerProgress"));
    m_progress->setTextVisible(false);
    body->addWidget(m_progress);
    note(body, frame, ZELTO_I18N("Safe Upload: وێنەکان پێش پاشەکەوتکردن بچووک و پشکنین دەکرێن؛ فایلێکی گەورە یان تێکشکاو ناتوانێت ئەپ یان PDF ڕابگرێت."));
    auto *wall = new QWidget(frame);
    m_wall = new QVBoxLayout(wall);
    m_wall->setContentsMargins(0, 0, 0, 0);
    body->addWidget(wall);
    return frame;
}

// Moves the same three panels between one column and two. Only layout items are thrown away and
// made anew, never the panels, so the typed text and the preview survive a resize.
void InvoiceBrandingScreen::arrange(bool wide)
{
    if (m_wide == wide)
        return;
    m_wide = wide;
    // takeAt hands over the item, and deleting an item leaves its widget alive. The nested column
    // of the wide arrangement is emptied first, then deleted itself as an item of m_columns.
    while (QLayoutItem *item = m_columns->takeAt(0)) {
        if (QLayout *inner = item->layout()) {
            while (QLayoutItem *child = inner->takeAt(0))
                delete child;
        }
        delete item;
    }
    if (wide) {
        m_columns->setDirection(QBoxLayout::LeftToRight);
        auto *right = new QVBoxLayout;
        right->addWidget(m_preview);
        right->addWidget(m_wallPanel);
        right->addStretch(1);
        // The stretch factors 6 and 5 share the width: of 1100 pixels the editor gets about 600
        // and the right column about 500, as far as the panels' minimum widths allow.
        m_columns->addWidget(m_editor, 6, Qt::AlignTop);
        m_columns->addLayout(right, 5);
    } else {
        m_columns->setDirection(QBoxLayout::TopToBottom);
        m_columns->addWidget(m_preview);
        m_columns->addWidget(m_editor);
        m_columns->addWidget(m_wallPanel);
    }
}

void InvoiceBrandingScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width of the whole screen decides: 1050 gives two columns, 1049 one. arrange returns at
    // once while the answer stays the same, so dragging a window edge does not rebuild the layout
    // at each step.
    arrange(event->size().width() >= 1050);
}

QString InvoiceBrandingScreen::socialLine() const
{
    return socialPayload(m_facebook->text(), m_instagram->text(), m_tiktok->text(), m_whatsapp->text());
}

void InvoiceBrandingScreen::refreshPreview()
{
    // editorPanel creates m_whatsapp last of its fields, and previewPanel creates m_previewSocial
    // after the labels and the logo. Once both exist, so do all the widgets used below. A new
    // widget used here has to be created before these two, or be tested as well.
    if (!m_previewSocial || !m_whatsapp)
        return;
    const QString name = m_business->text().trimmed();
    m_editorLogo->setBusiness(m_logoData, m_business->text());
    m_previewLogo->setBusiness(m_logoData, m_business->text());
    m_previewName->setText(name.isEmpty() ? tr_(QStringLiteral("BUSINESS NAME"))
                                          : name);
    const QString tagline = m_tagline->text().trimmed();
    m_previewTagline->setText(tagline.isEmpty() ? tr_(QStringLiteral("Davazerovovu Business Identity"))
                                                : tagline);
    const QString services = m_services->toPlainText().trimmed();
    m_previewServices->setText(services);
    // Services, contact and address disappear when empty, so they leave no blank line in the card;
    // the name and the tagline show a placeholder instead.
    m_previewServices->setVisible(!services.isEmpty());
    const QString contact = contactLine(m_phone->text(), m_email->text(), m_website->text());
    m_previewContact->setText(contact);
    m_previewContact->setVisible(!contact.isEmpty());
    const QString address = m_address->toPlainText().trimmed();
    m_previewAddress->setText(address);
    m_previewAddress->setVisible(!address.isEmpty());
    auto *badges = static_cast<QHBoxLayout *>(m_previewSocial->layout());
    // Takes badges from the front until only the closing stretch is left. The widget is retired
    // before its item is deleted, since the item is what leads to it.
    while (badges->count() > 1)
        if (QLayoutItem *item = badges->takeAt(0)) {
            retireWidget(item->widget());
            delete item;
        }
    const std::tuple<const char *, const char *, QLineEdit *> marks[] = {
        {"f", "Facebook", m_facebook}, {"ig", "Instagram", m_instagram}, {"tt", "TikTok", m_tiktok}, {"wa", "WhatsApp", m_whatsapp}};
    // Counts the badges and serves as the insert position, which keeps them in network order and
    // ahead of the stretch. With only Instagram and WhatsApp filled they go to 0 and 1, and the
    // stretch moves to 2.
    int shown = 0;
    for (const auto &[mark, network, field] : marks)
        if (!field->text().trimmed().isEmpty())
            badges->insertWidget(shown++, socialBadge(QString::fromLatin1(mark), QString::fromLatin1(network), m_previewSocial));
    // Shown while the social line built from the fields holds something.
    m_previewSocial->setVisible(!socialLine().isEmpty());
}

QWidget *InvoiceBrandingScreen::socialBadge(const QString &mark, const QString &label, QWidget *parent)
{
    auto *chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("socialPreviewBadge"));
    // HexArgb writes the alpha channel into the style sheet as well; the default form of name()
    // would drop it.
    chip->setStyleSheet(QStringLiteral("QFrame#socialPreviewBadge { border: 1px solid %1; border-radius: 10px; }")
                            .arg(tinted(kBlue, 0.35).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(4, 2, 8, 2);
    row->setSpacing(5);
    // The mark in tiny heavy type inside a small grey circle.
    auto *circle = new QLabel(mark, chip);
    circle->setObjectName(QStringLiteral("socialBadgeMark"));
    circle->setAlignment(Qt::AlignCenter);
    // The corner radius of 9px in the style below is half of this size, which makes the square a
    // circle; change both together.
    circle->setFixedSize(18, 18);
    QFont tiny = circle->font();
    tiny.setPointSizeF(6.5);
    tiny.setWeight(QFont::Black);
    circle->setFont(tiny);
    circle->setStyleSheet(QStringLiteral("QLabel#socialBadgeMark { background: #4B5563; color: white; border-radius: 9px; }"));
    // The same grey as #4B5563 in the style sheet above, given as a colour value; the two have to
    // stay equal.
    access_kit::setGround(circle, QColor(0x4B, 0x55, 0x63));
    row->addWidget(circle);
    QLabel *name = access_kit::label(label, chip, 8, true, kBlue);
    name->setObjectName(QStringLiteral("socialBadgeLabel"));
    row->addWidget(name);
    return chip;
}

// Throws the wall away and builds it from m_partnerLogos. Each remove button remembers the
// position its logo had at that moment, so a change to the list has to be followed by a rebuild.
// refreshControls comes last because the clear button shows only while there are logos.
void InvoiceBrandingScreen::refreshWall()
{
    access_kit::clearLayout(m_wall);
    if (m_partnerLogos.isEmpty()) {
        m_wall->addWidget(text(ZELTO_I18N("لوگۆی زیادکراو نییە. لە PDF ـدا تەنها ئەو لوگۆیانە پیشان دەدرێن کە لێرە upload دەکرێن."), nullptr, 8.5,
                               false, kGrey));
    } else {
        auto *grid = new QGridLayout;
        for (int i = 0; i < m_partnerLogos.size(); ++i) {
            // Tiles start without a parent. They get one when the finished grid is added to
            // m_wall, whose widget then owns them.
            auto *tile = new QFrame;
            tile->setObjectName(QStringLiteral("partnerTile"));
            tile->setFixedSize(84, 84);
            tile->setStyleSheet(QStringLiteral("QFrame#partnerTile { background: white; border: 1px solid #E3E7EC; border-radius: 10px; }"));
            auto *stack = new QVBoxLayout(tile);
            stack->setContentsMargins(4, 4, 4, 4);
            auto *remove = new QPushButton(QStringLiteral("×"), tile);
            remove->setObjectName(QStringLiteral("removePartnerButton"));
            remove->setFixedSize(20, 20);
            // Set only while the wall is built; refreshControls does not reach these buttons. That
            // is why a partner pick calls refreshWall at its start and at its end.
            remove->setEnabled(!m_pickingPartners);
            connect(remove, &QPushButton::clicked, this, [this, i] { removePartnerLogoAt(i); });
            stack->addWidget(remove, 0, Qt::AlignRight);
            stack->addWidget(new SafeDataUriImage(m_partnerLogos[i], SafeDataUriImage::Fit::contain, 160, std::nullopt,
                                                  SafeImageUploadService::partnerLogoBytes,
                                                  icons::label(icons::glyph::imageNotSupported, kGrey, 24), tile),
                             1);
            // Six tiles to a row: the eighth logo, i = 7, stands in row 1, column 1.
            grid->addWidget(tile, i / 6, i % 6);
        }
        m_wall->addLayout(grid);
    }
    refreshControls();
}

// Derives the state of the controls afresh from the busy flags, the counters and the logo list,
// without remembering what was shown before. It can therefore be called at any time, and has to be
// called after each change to one of these.
void InvoiceBrandingScreen::refreshControls()
{
    const bool picking = m_pickingLogo || m_pickingPartners;
    m_logoButton->setEnabled(!picking);
    m_editorLogo->setEnabled(!picking);
    m_logoButton->setText(m_pickingLogo ? tr_(QStringLiteral("وێنە ئامادە دەکرێت...")) : tr_(QStringLiteral("گۆڕینی لۆگۆ")));
    ProgressRing::setInButton(m_logoButton, m_pickingLogo, kGold);
    m_uploadPartners->setEnabled(!picking);
    if (m_pickingPartners)
        m_uploadPartners->setText(m_total == 0 ? tr_(QStringLiteral("Preparing images..."))
                                               : format::isolateNumbers(tr_(QStringLiteral("Processing")) + QLatin1Char(' ')
                                                                        + QStringLiteral("%1/%2").arg(m_done).arg(m_total)));
    else
        m_uploadPartners->setText(tr_(QStringLiteral("Upload Partner Logos")));
    m_clearPartners->setVisible(!m_partnerLogos.isEmpty());
    m_clearPartners->setEnabled(!m_pickingPartners);
    m_progress->setVisible(m_pickingPartners);
    // A range of 0 to 0 makes QProgressBar show a moving busy bar, which covers the time before
    // the first progress report. Once the total is known, 3 of 10 fills the bar to 30 percent.
    m_progress->setRange(0, m_total > 0 ? m_total : 0);
    // std::clamp needs an upper bound that is not below the lower one, hence the inner max.
    m_progress->setValue(std::clamp(m_done, 0, std::max(m_total, 0)));
    m_save->setEnabled(!m_saving && !picking);
    m_save->setText(m_saving ? tr_(QStringLiteral("پاشەکەوت دەکرێت...")) : tr_(QStringLiteral("پاشەکەوتکردنی ناسنامەی وەسڵ")));
    // While saving, a ring stands where the save icon stood.
    if (m_saving)
        m_save->setIcon(QIcon());
    else if (m_save->icon().isNull())
        icons::setButtonIcon(m_save, glyph::save, kGold, 18);
    ProgressRing::setInButton(m_save, m_saving, QColor(0x07, 0x10, 0x19));
}

// For texts that still have to be translated. A message that is already translated or put together
// goes to snackText directly, so that it is not looked up a second time.
void InvoiceBrandingScreen::snack(const QString &kurdish)
{
    snackText(tr_(kurdish));
}

void InvoiceBrandingScreen::snackText(const QString &text)
{
    // A pick or a save may end after the user has moved to another page; its message is then
    // dropped.
    if (isVisible())
        access_kit::showMessage(this, text, 4000);
}

void InvoiceBrandingScreen::_pickMainLogo()
{
    if (m_pickingLogo || m_pickingPartners)
        return;
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    m_pickingLogo = true;
    refreshControls();
    // Becomes null when the screen is destroyed, which can happen before the pick returns. From
    // there on members may be touched only after a test of it, in the error branch as well.
    QPointer<InvoiceBrandingScreen> guard(this);
    try {
        const SafeImageResult result = pickMainLogo();
        if (!guard)
            return;
        if (!result.cancelled) {
            // A cancelled pick changes nothing and says nothing. A result without an image shows
            // its own message, or a general one if it has none. A picked image replaces only the
            // screen's copy and the preview; the state gets it with the next save.
            if (!result.dataUri) {
                snackText(result.message ? *result.message : tr_(QStringLiteral("وێنەکە نەتوانرا ئامادە بکرێت.")));
            } else {
                m_logoData = *result.dataUri;
                refreshPreview();
                snack(ZELTO_I18N("لۆگۆکە بە قەبارەی پارێزراو ئامادە کرا؛ PDF و ئەپ ڕاناوەستێن."));
            }
        }
    } catch (const std::exception &) {
        if (guard)
            snack(ZELTO_I18N("کێشەیەک لە upload ـی لۆگۆ ڕوویدا، بەڵام بەرنامەکە پارێزراوە."));
    }
    if (!guard)
        return;
    // Reached after success, cancelling and an exception alike. A return before this point with
    // the screen still alive would leave the buttons disabled.
    m_pickingLogo = false;
    refreshControls();
}

void InvoiceBrandingScreen::_pickPartnerLogos()
{
    if (m_pickingLogo || m_pickingPartners)
        return;
    // Tested before the flag is set, so a full wall returns with nothing to reset. The limit is
    // the 24 that freePartnerPlaces counts from, and the two numbers have to agree.
    if (m_partnerLogos.size() >= 24) {
        snack(ZELTO_I18N("سنووری 24 لوگۆ پڕ بووە. یەکێک بسڕەوە و دووبارە زیاد بکە."));
        return;
    }
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    m_pickingPartners = true;
    m_done = m_total = 0;
    // Not refreshControls alone, because the remove buttons on the tiles have to be disabled too.
    refreshWall();
    QPointer<InvoiceBrandingScreen> guard(this);
    try {
        // Passes on only the places still free: 4 when 20 logos are there. The progress callback
        // carries its own copy of the guard, since it too may run when the screen is gone.
        const SafeImageBatchResult batch = pickPartnerLogos(freePartnerPlaces(int(m_partnerLogos.size())), [this, guard](int done, int total) {
            if (!guard)
                return;
            m_done = done;
            m_total = total;
            refreshControls();
        });
        if (!guard)
            return;
        if (!batch.cancelled) {
            const qsizetype before = m_partnerLogos.size();
            if (!batch.dataUris.isEmpty())
                m_partnerLogos = SafeImageUploadService::sanitizePartnerLogos(m_partnerLogos + batch.dataUris);
            // Counted from the list after sanitizePartnerLogos, not from the number of files
            // picked: when 20 logos become 23, the message says 3, even if four images came in.
            const qsizetype added = m_partnerLogos.size() - before;
            // A message from the batch goes before the count of added logos. The last case is for
            // images that came in without making the list longer; a batch with neither images nor
            // a message stays silent.
            if (batch.message)
                snackText(*batch.message);
            else if (added > 0)
                snackText(QString::number(added) + QLatin1Char(' ')
                          + tr_(QStringLiteral("لوگۆ بە سەرکەوتوویی و بە قەبارەی پارێزراو زیاد کرا.")));
            else if (!batch.dataUris.isEmpty())
                snack(ZELTO_I18N("لوگۆکان دووبارە بوون یان سنووری قەبارەی پارێزراو پڕ بووە."));
        }
    } catch (const std::exception &) {
        if (guard)
            snack(ZELTO_I18N("Upload ـی لوگۆکان تەواو نەبوو، بەڵام بەرنامەکە ڕاناوەستێت. دووبارە هەوڵ بدە."));
    }
    if (!guard)
        return;
    // Cleared before refreshWall, since the new remove buttons take their enabled state from this
    // flag.
    m_pickingPartners = false;
    m_done = m_total = 0;
    refreshWall();
}

void InvoiceBrandingScreen::removePartnerLogoAt(int index)
{
    // The index dates from the time the wall was built, so it is checked against the list as it is
    // now.
    if (m_pickingPartners || index < 0 || index >= m_partnerLogos.size())
        return;
    m_partnerLogos.removeAt(index);
    // The remove button goes with the wall: rebuild after this turn.
    QMetaObject::invokeMethod(this, &InvoiceBrandingScreen::refreshWall, Qt::QueuedConnection);
}

void InvoiceBrandingScreen::_clearPartnerLogos()
{
    if (m_partnerLogos.isEmpty() || m_pickingPartners)
        return;
    common::ConfirmOptions options;
    options.cancelText = ZELTO_I18N("پاشگەزبوونەوە");
    options.confirmText = ZELTO_I18N("سڕینەوە");
    options.danger = true;
    // The dialog waits for an answer, and the screen may be destroyed meanwhile. The condition
    // below reads the guard after the dialog has returned, so the order of its two parts matters.
    QPointer<InvoiceBrandingScreen> guard(this);
    if (!common::confirmDialog(this, ZELTO_I18N("سڕینەوەی لوگۆکان"), ZELTO_I18N("هەموو لوگۆی مارکە زیادکراوەکان بسڕدرێنەوە؟"), options) || !guard)
        return;
    m_partnerLogos.clear();
    // Can run directly, unlike after a single removal: the clear button stands outside the wall
    // and is not destroyed by the rebuild. The stored logos stay as they are until the next save.
    refreshWall();
}

void InvoiceBrandingScreen::_save()
{
    if (m_saving || m_pickingLogo || m_pickingPartners)
        return;
    // Checked before m_saving is set, so a refused save can return without resetting anything.
    if (const std::optional<QString> refused = refusal(m_business->text(), m_phone->text())) {
        snack(*refused);
        return;
    }
    m_saving = true;
    refreshControls();
    QPointer<InvoiceBrandingScreen> guard(this);
    try {
        // The profile is handed over as a whole. The owner's name and e-mail have no field on this
        // screen, so their present values are passed back unchanged; the other texts go without
        // surrounding blanks, and the four social fields as one line.
        m_state.updateBusinessProfile(m_state.ownerName, m_state.ownerEmail, m_business->text().trimmed(), m_phone->text().trimmed(),
                                      m_address->toPlainText().trimmed(), m_logoData, m_email->text().trimmed(),
                                      m_website->text().trimmed(), m_tagline->text().trimmed(), m_services->toPlainText().trimmed(),
                                      socialLine(), SafeImageUploadService::sanitizePartnerLogos(m_partnerLogos));
    } catch (const std::exception &error) {
        if (!guard)
            return;
        // Only the flag is reset after a failure. The fields and the logo copies keep what the
        // user entered, so the save can be tried again at once.
        m_saving = false;
        refreshControls();
        snackText(ZeltoServiceMessages::shown(error));
        return;
    }
    if (!guard)
        return;
    m_saving = false;
    refreshControls();
    snack(ZELTO_I18N("ناسنامەی Invoice و Estimate بە سەرکەوتوویی پاشەکەوت کرا."));
}
