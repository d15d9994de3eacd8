/*
 * Makes the sections of the settings page once and afterwards draws new values, language and theme
 * into the same widgets. buildPage() calls one builder after another, and each adds its widgets to
 * a single column, giving live_part a function for the parts whose words or state can change.
 * showPage() runs those functions again, so it needs the content that buildPage() made. Typed text
 * travels the other way, through textChanged into the page's member fields, while the save and
 * expense buttons hand over to saveSettings() and addExpense(). The partner logos and the wallet
 * card remember what they last drew and are remade only when that differs.
 */
#include "screens/settings/settings_screen.h"

#include "state/app_state.h"
#include "core/app_version.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/fixed_names.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "models/cash_records.h"
#include "screens/access/access_kit.h"
#include "screens/access/showcase_kit.h"
#include "screens/backup/backup_center_screen.h"
#include "screens/branding/invoice_branding_screen.h"
#include "screens/common/live_part.h"
#include "screens/maintenance/app_update_screen.h"
#include "screens/settings/settings_panels.h"
#include "screens/sold_sales/sold_sales_screen.h"
#include "screens/suppliers/supplier_invoices_screen.h"
#include "services/images/safe_image_upload_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/theme_apply.h"
#include "widgets/zelto_brand.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <optional>

// The page's sections, made once by buildPage() and shown anew in place from the page's values.

using namespace access_kit;
namespace panels = settings_panels;
namespace glyph = settings_panels::glyph;

namespace {

// A label takes its paragraph direction from its first letters, so a Kurdish line that starts with
// "PIN" would sit on the left: pin every leading-aligned label to the page's own leading edge.
void alignToLeadingEdge(QWidget *content, bool rtl)
{
    // The mark is kept as a dynamic property on the label itself, because after the first pass the
    // label's alignment no longer shows that it began as leading-aligned.
    static const char *const leadingEdge = "alignedToLeadingEdge";
    // Without AlignAbsolute Qt mirrors left and right inside a right-to-left widget, so AlignRight
    // would end up on the left there. With the flag the side is literal and rtl alone decides it.
    const Qt::Alignment leading = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    // The search goes down through all levels of nested panels but finds only labels that exist by
    // now, so this has to run after the sections are built or their live parts have made new
    // labels.
    for (QLabel *label : content->findChildren<QLabel *>()) {
        const Qt::Alignment alignment = label->alignment();
        // Example: a default label has AlignLeft and passes the first test, and on a Kurdish page
        // it becomes absolute right. When the page turns to English it no longer reads as
        // AlignLeft, and only the mark lets it move back to the left. Centred labels fail both
        // tests and stay as they are.
        if ((alignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft || label->property(leadingEdge).toBool()) {
            label->setProperty(leadingEdge, true);
            // The horizontal mask includes AlignAbsolute, so side and flag are compared together.
            // A label already in place is left alone, and otherwise its vertical alignment is
            // carried over.
            if ((alignment & Qt::AlignHorizontal_Mask) != leading)
                label->setAlignment((alignment & Qt::AlignVertical_Mask) | leading);
        }
    }
}

// A label of the page (access_kit::label) whose words are worked out each time the page is shown.
QLabel *liveLabel(const settings_panels::Words &words, QWidget *parent, double pointSize = 10, bool bold = false,
                  const QColor &color = {})
{
    // The label starts empty because its text comes from the live function below, which sets the
    // words for the language in use each time it runs.
    QLabel *shown = label(QString(), parent, pointSize, bold, color);
    // The word function is copied into the closure, so callers may pass a temporary such as the
    // result of picked().
    live_part::add(shown, [shown, words] { shown->setText(format::isolateNumbers(words())); });
    return shown;
}

// A line edit showing the page's value: drawn anew when the value was loaded again.
void showValue(QLineEdit *edit, const QString *value)
{
    // setText() moves the cursor to the end and clears the selection and undo history, so it is
    // called only when the value really differs from what stands in the edit. When the user's own
    // typing has already reached the value, a redraw leaves the edit untouched.
    live_part::add(edit, [edit, value] {
        if (edit->text() != *value)
            edit->setText(*value);
    });
}

} // namespace

settings_panels::Words SettingsScreen::picked(const QString &ku, const QString &ar, const QString &en, const QString &fa) const
{
    // The four texts are copied into the returned function, which outlives this call, and the
    // language is looked up when it is called. It also holds this, so it must not be called after
    // the page is gone.
    return [this, ku, ar, en, fa] { return _t(ku, ar, en, fa); };
}

// Adds the label, the edit and the optional caption to the layout from top to bottom. It only
// shows the value: the caller has to join typed text back to the same field, with bindText() or a
// connection of its own, or it is lost at the next redraw. The value pointer is kept, so it must
// point to something that lives as long as the edit, such as a member of the page.
QLineEdit *SettingsScreen::editor(QWidget *parent, QVBoxLayout *layout, const char *name, const settings_panels::Words &labelText,
                                  QString *value, const settings_panels::Words &caption, const settings_panels::Words &suffix)
{
    layout->addWidget(liveLabel(labelText, parent, 8.5, false, kGrey));
    auto *edit = new QLineEdit(*value, parent);
    edit->setObjectName(QString::fromLatin1(name));
    showValue(edit, value);
    // An empty function means there is no unit, and the edit then takes the full width without a
    // row around it.
    if (!suffix) {
        layout->addWidget(edit);
    } else {
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        QLabel *unit = latinLabel(suffix(), parent, 9, true, kGold);
        // The unit's script can change with the page's language, so its direction is decided anew
        // along with its text. A unit in Arabic script drops its own direction and follows the
        // page again, while one in Latin letters is held left to right even on a right-to-left
        // page.
        live_part::add(unit, [unit, suffix] {
            const QString text = suffix();
            unit->setText(format::isolateNumbers(text));
            if (ZeltoI18n::containsArabicScript(text))
                unit->unsetLayoutDirection();
            else
                unit->setLayoutDirection(Qt::LeftToRight);
        });
        row->addWidget(unit);
        layout->addLayout(row);
    }
    if (caption)
        layout->addWidget(liveLabel(caption, parent, 7.5, false, kGrey));
    return edit;
}

// Unlike editor(), this joins both directions itself, so callers must not add a bindText() of
// their own. The value pointer is kept by both closures and has to outlive the edit.
TwoLineEdit *SettingsScreen::twoLineEditor(QWidget *parent, QVBoxLayout *layout, const char *name, const settings_panels::Words &labelText,
                                           QString *value, const settings_panels::Words &caption)
{
    layout->addWidget(liveLabel(labelText, parent, 8.5, false, kGrey));
    auto *edit = new TwoLineEdit(*value, parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Drawn anew when the value was loaded again; what is typed goes into the value.
    live_part::add(edit, [edit, value] { edit->setText(*value); });
    // textChanged of QPlainTextEdit carries no text, so the handler reads it from the edit. The
    // signal also fires when the live part sets the text, which writes the same value back.
    connect(edit, &QPlainTextEdit::textChanged, this, [edit, value] { *value = edit->text(); });
    layout->addWidget(edit);
    if (caption)
        layout->addWidget(liveLabel(caption, parent, 7.5, false, kGrey));
    return edit;
}

// Meant to run once per page: it adds a new scroll area to the page's layout and points m_content
// at it, so a second call would stack a second page under the first. Later changes go through
// showPage().
void SettingsScreen::buildPage()
{
    // The scroll area and its content are made once; showPage() draws the values, the language
    // and the theme into them.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = scroll;
    // The page's own layout must already be set when this runs, since it is used here without a
    // check.
    this->layout()->addWidget(scroll);

    // The content is a child of the viewport from the start, so widgets made below belong to a
    // tree that is destroyed with the scroll area.
    auto *content = new QWidget(scroll->viewport());
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 110);
    layout->setSpacing(8);
    auto *title = new SectionTitle(QStringLiteral("ئەکاونت و ڕێکخستن"), QStringLiteral("کۆنترۆڵی ناسنامە، پاراستن و داتای کاروبارەکەت"),
                                   nullptr, std::nullopt, content);
    title->setObjectName(QStringLiteral("settingsTitle"));
    layout->addWidget(title);

    // The order of these calls is the order of the sections on the page from top to bottom. The
    // save button follows the sections with stored values, and the quick expense below it has a
    // button of its own.
    buildHero(content, layout);
    buildSupplierReceipts(content, layout);
    buildBusinessIdentity(content, layout);
    buildInvoiceIdentity(content, layout);
    buildLanguage(content, layout);
    buildAppearance(content, layout);
    buildCurrency(content, layout);
    buildSecurity(content, layout);
    buildSaveButton(content, layout);
    buildQuickExpense(content, layout);
    buildSoldItems(content, layout);
    buildCreditNotes(content, layout);
    buildProgramUpdate(content, layout);
    buildDataProtection(content, layout);
    layout->addStretch(1);
    // QScrollArea needs the widget's layout to be in place before setWidget(), which is why the
    // content is handed over last. The call also makes the scroll area the owner of the content.
    scroll->setWidget(content);
    // Records what this first drawing used, so that showPage() can tell a change of theme alone
    // from one that touches the words as well.
    m_drawnLanguage = ZeltoI18n::language();
    m_drawnLightTheme = isLightTheme;
    // The direction follows the language chosen on the page. It is set on the content, from which
    // widgets without a direction of their own inherit it, and the labels are aligned last because
    // they must all exist by then.
    content->setLayoutDirection(ZeltoI18n::isRtl(m_selectedLanguage) ? Qt::RightToLeft : Qt::LeftToRight);
    alignToLeadingEdge(content, ZeltoI18n::isRtl(m_selectedLanguage));
}

// Draws the page again in place, by one of two routes. If nothing but the theme changed, only the
// appearance choice and the inks are redone. In other cases all live parts run, followed by the
// inks if the theme changed too, and then the label alignment.
void SettingsScreen::showPage()
{
    ++m_drawings;
    // m_content is a QPointer and becomes null when the scroll area is destroyed. Without content
    // there is nothing to draw, and the remembered language and theme are left as they were.
    QWidget *content = m_content ? m_content->widget() : nullptr;
    if (!content)
        return;
    // Both comparisons need the language and theme of the last drawing, so they must stay above
    // the two lines that overwrite them.
    const bool themeChanged = m_drawnLightTheme != isLightTheme;
    // Values loaded since the last drawing rule out the short route, because it would leave the
    // editors showing old text. A language change rules it out because all the words would stay in
    // the old language.
    const bool themeAlone = themeChanged && !m_valuesDue && m_drawnLanguage == ZeltoI18n::language();
    m_drawnLanguage = ZeltoI18n::language();
    m_drawnLightTheme = isLightTheme;
    if (themeAlone) {
        // The page's sheets hold the colours of both themes and the switch has styled them again:
        // only the theme choice and the inks are drawn anew.
        live_part::showAll(m_appearance);
        reapplyInk(content);
        return;
    }
    // Cleared only on the full route. On the short one it is already false, since that is one of
    // the conditions for taking it.
    m_valuesDue = false;
    const bool rtl = ZeltoI18n::isRtl(m_selectedLanguage);
    content->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Live parts can make new widgets here, such as the partner logo cells or the wallet card, so
    // the ink and alignment passes come after this call in order to reach them.
    live_part::showAll(content);
    if (themeChanged)
        reapplyInk(content);
    alignToLeadingEdge(content, rtl);
}

namespace {

// Writes the edit's text into the field on each change, whether typed or set by code. The second
// case does no harm, because showValue() sets the edit from the same field. The connection ends
// with the context or the edit, so the field should be a member of the context.
void bindText(QObject *context, QLineEdit *edit, QString *field)
{
    QObject::connect(edit, &QLineEdit::textChanged, context, [field](const QString &text) { *field = text; });
}

panels::Words kurdish(const QString &text)
{
    return panels::kurdish(text);
}

} // namespace

void SettingsScreen::buildHero(QWidget *content, QVBoxLayout *layout)
{
    // The hero reads the application state and not the page's fields, so a name being typed
    // further down does not appear here before it has reached the state. Functions are passed
    // instead of values so that the card can read them again.
    layout->addWidget(panels::ownerHero([this] { return m_state.shopName; }, [this] { return m_state.ownerName; },
                                        [this] { return m_state.businessLogoData; }, content));
}

void SettingsScreen::buildSupplierReceipts(QWidget *content, QVBoxLayout *layout)
{
    layout->addWidget(panels::settingsHeader(glyph::receipt, QStringLiteral("وەسڵەکانی فرۆشیاران"),
                                             QStringLiteral("Purchase • Stock • Supplier Debt • Wallet • Accounting"), content));
    // settingsPanel() returns the framed panel and sets column to the layout inside it. The widget
    // that layout sits on is then taken as the parent for the section's contents. The other
    // sections that use a panel follow the same pattern.
    QVBoxLayout *column = nullptr;
    layout->addWidget(panels::settingsPanel(content, &column));
    QWidget *panel = column->parentWidget();
    column->addWidget(panels::infoBanner(glyph::accountTree, kGreen, QStringLiteral("FULL ACCOUNTING LINK"),
                                         QStringLiteral("هەر وەسڵێکی فرۆشیار بە کڕین، کۆگا، قەرزی فرۆشیار، صندوق و حسابداری بەستراوەتەوە."), panel));
    column->addWidget(panels::divider(panel));
    // The page behind the tile is made by the inner function when it is opened and not while the
    // settings page is built. The flags after the title ask for a reload of the state on closing,
    // no sync of the business profile editors, and wrapping.
    auto *tile = panels::actionTile(
        glyph::receipt, kBlue, QStringLiteral("کردنەوەی وەسڵەکانی فرۆشیاران"),
        QStringLiteral("View • Edit • Delete • PDF • Share • Paid / Due • Supplier details"),
        [this] {
            _openAccountPage([this] { return new SupplierInvoicesScreen(m_state); }, QStringLiteral("وەسڵەکانی فرۆشیاران"), true,
                             false, true);
        },
        panel);
    tile->setObjectName(QStringLiteral("openSupplierReceipts"));
    column->addWidget(tile);
}

void SettingsScreen::buildBusinessIdentity(QWidget *content, QVBoxLayout *layout)
{
    layout->addWidget(panels::settingsHeader(glyph::badge, QStringLiteral("ناسنامەی بیزنس"),
                                             QStringLiteral("ناو، خاوەن، ئیمەیڵ، مۆبایل، ناونیشان و لۆگۆ"), content));
    QVBoxLayout *column = nullptr;
    layout->addWidget(panels::settingsPanel(content, &column));
    QWidget *panel = column->parentWidget();

    // Logo preview and its button.
    auto *preview = new panels::ClickableFrame(panel);
    preview->setObjectName(QStringLiteral("logoPreview"));
    auto *previewRow = new QHBoxLayout(preview);
    previewRow->setContentsMargins(0, 0, 0, 0);
    // The preview is built from the page's own logo and shop name, so a logo that has been picked
    // but not yet saved can be shown.
    m_logoPreview = new ZeltoBrandLogo(78, false, m_logoData, m_shop, preview);
    previewRow->addStretch(1);
    previewRow->addWidget(m_logoPreview);
    previewRow->addStretch(1);
    // The click area is locked while an image is being prepared or the page is being saved, and
    // the change button below follows the same condition, since both lead to pickBusinessLogo().
    // Setting the flags changes nothing on screen by itself; this part has to run again.
    live_part::add(preview, [this, preview] {
        preview->setEnabled(!m_processingImage && !m_saving);
        m_logoPreview->setBusiness(m_logoData, m_shop);
    });
    preview->onClick = [this] { pickBusinessLogo(); };
    column->addWidget(preview);
    auto *change = new QPushButton(panel);
    change->setObjectName(QStringLiteral("changeLogoButton"));
    change->setFlat(true);
    icons::setButtonIcon(change, glyph::addPhoto, kGold, 20);
    // Text, lock and icon are drawn from the flags in one place, so the button cannot show the
    // busy words with the resting icon. The resting icon is passed along as well, for when the
    // work is over.
    live_part::add(change, [this, change] {
        change->setText(m_processingImage ? _t(QStringLiteral("وێنە ئامادە دەکرێت..."), QStringLiteral("يتم تجهيز الصورة..."),
                                               QStringLiteral("Preparing image..."), QStringLiteral("در حال آمادهسازی تصویر..."))
                                          : _t(QStringLiteral("گۆڕینی لۆگۆ"), QStringLiteral("تغيير الشعار"),
                                               QStringLiteral("Change logo"), QStringLiteral("تغییر لوگو")));
        change->setEnabled(!m_processingImage && !m_saving);
        showBusyIcon(change, m_processingImage, glyph::addPhoto, kGold, 20);
    });
    connect(change, &QPushButton::clicked, this, [this] { pickBusinessLogo(); });
    column->addWidget(change, 0, Qt::AlignHCenter);

    // The PDF logo box.
    auto *box = new QFrame(panel);
    box->setObjectName(QStringLiteral("pdfLogoBox"));
    // The rule names the box by its object name because QLabel is a QFrame too: a plain QFrame
    // rule would draw the border around the labels inside the box.
    box->setStyleSheet(QStringLiteral("QFrame#pdfLogoBox { border: 1px solid rgba(216,163,62,90); border-radius: 14px; }"));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->addWidget(liveLabel(picked(QStringLiteral("قیاس و شێوازی لۆگۆ لە PDF"), QStringLiteral("حجم وطريقة الشعار في PDF"),
                                          QStringLiteral("PDF logo sizing and fit"), QStringLiteral("اندازه و حالت لوگو در PDF")),
                                   box, 9, true));
    auto *segments = new QHBoxLayout;
    auto *fitGroup = new QButtonGroup(box);
    // In an exclusive group Qt ignores unchecking the button that is checked; it is released when
    // the other one is checked. The two live parts below can therefore run in either order and
    // still end with one choice.
    fitGroup->setExclusive(true);
    const std::pair<QString, panels::Words> fits[] = {
        {QStringLiteral("contain"), picked(QStringLiteral("تەواوی وێنە"), QStringLiteral("كامل الصورة"), QStringLiteral("Fit"), QStringLiteral("کامل"))},
        {QStringLiteral("cover"), picked(QStringLiteral("پڕکردنەوە"), QStringLiteral("ملء الإطار"), QStringLiteral("Fill"), QStringLiteral("پرکردن"))},
    };
    for (const auto &[value, text] : fits) {
        auto *segment = new QPushButton(box);
        segment->setObjectName(QStringLiteral("logoFit_") + value);
        segment->setCheckable(true);
        fitGroup->addButton(segment);
        // A lambda cannot capture structured bindings directly before C++20, hence the value =
        // value form. The copies are needed anyway, as the fits array is gone once this method
        // returns.
        live_part::add(segment, [this, segment, value = value, text = text] {
            segment->setText(text());
            // Only the exact word cover counts as cover. An empty or unknown stored word shows
            // contain as the chosen one, without changing the field.
            segment->setChecked(value == (m_pdfLogoFit == QLatin1String("cover") ? QStringLiteral("cover") : QStringLiteral("contain")));
        });
        connect(segment, &QPushButton::clicked, this, [this, value = value] { m_pdfLogoFit = value; });
        segments->addWidget(segment, 1);
    }
    boxColumn->addLayout(segments);
    auto *scaleRow = new QHBoxLayout;
    auto *scale = new QSlider(Qt::Horizontal, box);
    scale->setObjectName(QStringLiteral("logoScaleSlider"));
    // Ten positions of 0.05 each, starting at 0.55: position 0 is 55%, position 5 is 80% and
    // position 9 is 100%. The two conversions below must keep to the same start and step as this
    // range.
    scale->setRange(0, 9);
    auto *scaleText = latinLabel(QString(), box, 9, true, kGold);
    scaleText->setObjectName(QStringLiteral("logoScaleText"));
    live_part::add(scale, [this, scale, scaleText] {
        // Turns the scale into the nearest position: 0.80 gives 5, and 0.92 gives 7.4, which
        // rounds to 7. Rounding matters even for exact steps, because the division may come out
        // just below a whole number and a plain cast would then lose a position. QSlider itself
        // keeps results outside 0 to 9 within its range.
        const int step = int(std::lround((m_pdfLogoScale - 0.55) / 0.05));
        if (scale->value() != step)
            scale->setValue(step);
        scaleText->setText(QString::number(std::lround(m_pdfLogoScale * 100)) + QLatin1Char('%'));
    });
    // While the slider is dragged the live part does not run, so the handler refreshes the
    // percentage itself. Position 7 becomes 0.90 and reads 90%.
    connect(scale, &QSlider::valueChanged, this, [this, scaleText](int step) {
        m_pdfLogoScale = 0.55 + 0.05 * step;
        scaleText->setText(QString::number(std::lround(m_pdfLogoScale * 100)) + QLatin1Char('%'));
    });
    scaleRow->addWidget(scale, 1);
    scaleRow->addWidget(scaleText);
    boxColumn->addLayout(scaleRow);
    boxColumn->addWidget(liveLabel(picked(QStringLiteral("«تەواوی وێنە» وێنەکە بە تەواوی لە چوارگۆشەکەدا دەگونجێنێت؛ هیچ بەشێک نابڕێت."),
                                          QStringLiteral("يضع «كامل الصورة» الصورة كاملة داخل الإطار دون قص."),
                                          QStringLiteral("Fit keeps the complete image inside the square without cropping."),
                                          QStringLiteral("حالت کامل، کل تصویر را بدون برش در کادر قرار میدهد.")),
                                   box, 8, false, kGrey));
    column->addWidget(box);

    QLineEdit *shop = editor(panel, column, "shopEditor", kurdish(QStringLiteral("ناوی بیزنس / پڕۆژە")), &m_shop);
    // The shop name has a connection of its own in place of bindText(), because the logo preview
    // has to follow the name as it is typed. The check is there because the connection belongs to
    // the page and not to the preview, which may be gone first.
    connect(shop, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_shop = text;
        if (m_logoPreview)
            m_logoPreview->setBusiness(m_logoData, text);
    });
    // The same field is passed twice, once to be shown and once to be written. The two must match,
    // or typing would land in one field while redraws show another.
    bindText(this, editor(panel, column, "ownerEditor", kurdish(QStringLiteral("ناوی خاوەن بیزنس")), &m_owner), &m_owner);
    bindText(this, editor(panel, column, "emailEditor", kurdish(QStringLiteral("ئیمەیڵ")), &m_email), &m_email);
    bindText(this, editor(panel, column, "phoneEditor", kurdish(QStringLiteral("ژمارەی تەلەفۆن")), &m_phone), &m_phone);
    twoLineEditor(panel, column, "addressEditor", kurdish(QStringLiteral("ناونیشان")), &m_address);
}

void SettingsScreen::buildInvoiceIdentity(QWidget *content, QVBoxLayout *layout)
{
    layout->addWidget(panels::settingsHeader(glyph::receipt, QStringLiteral("ستودیۆی ناسنامەی ئینفۆیس و وەسڵ"),
                                             QStringLiteral("Header • Footer • Description • Email • Website • Social • Partner Logos"), content));
    QVBoxLayout *column = nullptr;
    layout->addWidget(panels::settingsPanel(content, &column));
    QWidget *panel = column->parentWidget();
    column->addWidget(panels::infoBanner(
        glyph::sparkle, kBlue, QStringLiteral("AUTO INVOICE PROFILE"),
        QStringLiteral("ئەم داتایانە راستەوخۆ لە Invoice و Estimate و PDF ـەکاندا بەکار دەهێندرێن، بۆیە کاتێک یەکجار پاشەکەوتیان دەکەیت دواتر بە شێوەیەکی ئۆتۆماتیکی لەسەر وەسڵەکان دەردەکەون."),
        panel));
    // This is the one tile on the page that also asks for the business profile editors to be
    // synced after closing. The reload refreshes the state, and the sync brings the page's own
    // copies of those fields in line with it.
    auto *studio = panels::actionTile(
        glyph::watermark, kGold, QStringLiteral("کردنەوەی Invoice Identity Studio"),
        QStringLiteral("Live Preview • Header/Footer • Website/Social • Multi-logo upload • Auto PDF"),
        [this] {
            _openAccountPage([this] { return new InvoiceBrandingScreen(m_state); }, QStringLiteral("Invoice Identity Studio"), true,
                             true, true);
        },
        panel);
    studio->setObjectName(QStringLiteral("openInvoiceStudio"));
    column->addWidget(studio);
    column->addWidget(panels::divider(panel));

    bindText(this,
             editor(panel, column, "taglineEditor", kurdish(QStringLiteral("تاگڵاین / ناساندنی کورت")), &m_tagline,
                    kurdish(QStringLiteral("لە ڕیکلامی جوڵاوی داشبۆرد و ناسنامەی وەسڵدا پیشان دەدرێت."))),
             &m_tagline);
    twoLineEditor(panel, column, "servicesEditor", kurdish(QStringLiteral("دەربارە / خزمەتگوزارییەکان")), &m_services,
                  kurdish(QStringLiteral("نمونە: فرۆشتن • کڕین • کۆگا • خزمەتگوزاری")));
    bindText(this,
             editor(panel, column, "publicEmailEditor", kurdish(QStringLiteral("ئیمەیڵی بیزنس بۆ وەسڵ")), &m_publicEmail,
                    kurdish(QStringLiteral("ئەمە لە هیدەر/فوتەری PDF پیشان دەدرێت"))),
             &m_publicEmail);
    bindText(this,
             editor(panel, column, "websiteEditor", kurdish(QStringLiteral("مالبەر / Website")), &m_website,
                    panels::shown(QStringLiteral("www.example.com"))),
             &m_website);
    twoLineEditor(panel, column, "socialEditor", kurdish(QStringLiteral("Social / WhatsApp / Facebook / Instagram / TikTok")), &m_social,
                  kurdish(QStringLiteral("FB: zelto.shop • IG: @zelto.shop • TikTok: @zelto • WhatsApp: 0750 000 0000")));

    // Partner logos.
    auto *heading = new QHBoxLayout;
    heading->addWidget(liveLabel(kurdish(QStringLiteral("لوگۆی مارکە هاوبەشەکان")), panel, 10, true), 1);
    auto *add = new QPushButton(panel);
    add->setObjectName(QStringLiteral("addPartnerLogoButton"));
    add->setFlat(true);
    icons::setButtonIcon(add, glyph::addImage, kGold, 20);
    // The label is looked up on each drawing so that it follows the language, and the button is
    // locked during image work or saving just as the main logo's controls are.
    live_part::add(add, [this, add] {
        add->setText(tr_(QStringLiteral("زیادکردنی لوگۆ")));
        add->setEnabled(!m_processingImage && !m_saving);
    });
    connect(add, &QPushButton::clicked, this, [this] { pickPartnerLogos(); });
    heading->addWidget(add);
    column->addLayout(heading);
    // The logos are a list: its cells are made anew only when the logos themselves changed.
    auto *logos = new QWidget(panel);
    auto *logosLayout = new QVBoxLayout(logos);
    logosLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(logos);
    // The optional starts empty, which differs even from an empty list, so the first run always
    // fills the holder and shows the hint when there are no logos. It sits behind a shared pointer
    // so that what was drawn is remembered from one run to the next.
    auto drawn = std::make_shared<std::optional<QStringList>>();
    live_part::add(logos, [this, logos, drawn] {
        if (*drawn == m_partnerLogos)
            return;
        *drawn = m_partnerLogos;
        // The old cells must go before the new ones are added, since fillPartnerLogos() only
        // appends to the layout.
        clearLayout(logos->layout());
        fillPartnerLogos(logos);
    });
}

// Fills an empty holder with either a hint or one cell for each logo. The holder must already have
// the QVBoxLayout that buildInvoiceIdentity() gives it, as the cast below relies on that.
void SettingsScreen::fillPartnerLogos(QWidget *holder)
{
    auto *layout = static_cast<QVBoxLayout *>(holder->layout());
    if (m_partnerLogos.isEmpty()) {
        QLabel *none = liveLabel(kurdish(QStringLiteral("هیچ لوگۆیەکت زیاد نەکردووە. دەتوانیت یەک ڕیز یان دوو ڕیز لوگۆ بۆ footer ـی وەسڵەکان زیاد بکەیت.")),
                                 holder, 8.5, false, kGrey);
        none->setObjectName(QStringLiteral("noPartnerLogos"));
        layout->addWidget(none);
        return;
    }
    // The thumbnails in a row that wraps, 8 apart; each cell holds its 88 x 44 image under a strip
    // on which the remove button overhangs the image's top corner.
    auto *logos = new QWidget(holder);
    logos->setObjectName(QStringLiteral("partnerLogos"));
    auto *flow = new showcase::FlowLayout(8, 0, logos);
    flow->setContentsMargins(0, 0, 0, 0);
    // The index becomes part of the object names and of the remove handler. Two identical logos
    // can thus be told apart, but the cells must be made anew whenever the list changes, or a
    // button would remove its neighbour.
    for (int i = 0; i < m_partnerLogos.size(); ++i) {
        auto *cell = new QWidget(logos);
        cell->setObjectName(QStringLiteral("partnerLogo_%1").arg(i));
        // The cell is 52 high: 8 above the image and 44 for the image itself.
        cell->setFixedSize(88, 52);
        auto *fallback = icons::themedLabel(glyph::brokenImage, kGrey, 22);
        fallback->setAlignment(Qt::AlignCenter);
        auto *image = new SafeDataUriImage(m_partnerLogos.at(i), SafeDataUriImage::Fit::contain, 190, 100,
                                           SafeImageUploadService::mainLogoStoredBytes, fallback, cell);
        image->setGeometry(0, 8, 88, 44);
        // A filled button, so that its cross takes the ink that stands out of the red; the red is
        // deepened just enough for a white cross to read on it.
        auto *remove = new QPushButton(cell);
        remove->setObjectName(QStringLiteral("removePartnerLogo_%1").arg(i));
        // The radius of 9 in the style is half of this size, which makes the button a circle.
        // Change both together.
        remove->setFixedSize(18, 18);
        remove->setIconSize(QSize(12, 12));
        remove->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 9px; border: none; padding: 0; }")
                                  .arg(ZeltoContrast::fillUnder(QColor(0xFF, 0x62, 0x6B)).name()));
        icons::setButtonIcon(remove, glyph::close, Qt::white, 12);
        live_part::add(remove, [this, remove] {
            // On a left-to-right page the button starts at 70, so its 18 pixels end flush with the
            // 88 wide cell; on a right-to-left page it sits at 0. It is placed by hand because the
            // cell has no layout that would mirror it.
            remove->move(ZeltoI18n::isRtl(m_selectedLanguage) ? 0 : 70, 0);
            remove->setEnabled(!m_processingImage);
        });
        connect(remove, &QPushButton::clicked, this, [this, i] {
            // The button's enabled state dates from the last drawing, so the flag is checked again
            // at the moment of the click.
            if (m_processingImage)
                return;
            removePartnerLogoAt(i);
        });
        flow->addWidget(cell);
    }
    layout->addWidget(logos);
}

void SettingsScreen::buildLanguage(QWidget *content, QVBoxLayout *layout)
{
    layout->addWidget(panels::settingsHeader(glyph::translate, QStringLiteral("زمانی ئەپ"),
                                             QStringLiteral("زمانی پیشاندانی ڕووکار و لیستی تەنیشت هەڵبژێرە"), content));
    QVBoxLayout *column = nullptr;
    layout->addWidget(panels::settingsPanel(content, &column));
    QWidget *panel = column->parentWidget();
    // The selector gets a function for the current language and not the value, because the choice
    // can change while this widget stays in place. A click goes to selectLanguage(), which puts
    // the work off until the click has returned.
    column->addWidget(panels::languageSelector(
        [this] { return m_selectedLanguage; },
        [this](const QString &code) { selectLanguage(code); },
        panel));
    column->addWidget(panels::infoBanner(
        glyph::globe, kBlue, QStringLiteral("٤ زمان بە یەک ستاندارد"),
        QStringLiteral("کوردی، عەرەبی و فارسی بە RTL و ئینگلیزی بە LTR پیشان دەدرێن. فارسی بە فۆنتی تایبەتی Mj Farsi و ژمارەکان بە شێوەی ئینگلیزی دەمێنن."),
        panel));
}

void SettingsScreen::buildAppearance(QWidget *content, QVBoxLayout *layout)
{
    layout->addWidget(panels::settingsHeader(glyph::palette, QStringLiteral("ڕووکار و ڕەنگ"),
                                             QStringLiteral("ڕووکارێکی ڕووناک یان ڕەش بۆ تەواوی سیستەم هەڵبژێرە"), content));
    QVBoxLayout *column = nullptr;
    layout->addWidget(panels::settingsPanel(content, &column));
    QWidget *panel = column->parentWidget();
    // The selector is kept in a member because showPage() redraws it alone when only the theme has
    // changed.
    m_appearance = panels::appearanceSelector([this] { return m_selectedTheme; },
                                              [this](const QString &mode) { selectThemeMode(mode); }, panel);
    column->addWidget(m_appearance);
    column->addWidget(panels::infoBanner(
        glyph::sparkle, kGold, QStringLiteral("Davazerovovu Light & Dark Workspace"),
        QStringLiteral("دۆخی ڕووناک و ڕەش هەردووکیان لە Dashboard، POS، وەسڵ، Dialog، Drawer و Settings بە یەک ستاندارد جێبەجێ دەبن."), panel));
}

void SettingsScreen::buildCurrency(QWidget *content, QVBoxLayout *layout)
{
    layout->addWidget(panels::settingsHeader(glyph::briefcase, QStringLiteral("ناسنامەی کاروبار"),
                                             QStringLiteral("ناوی پیشاندراو، دراو و نرخی گۆڕین"), content));
    QVBoxLayout *column = nullptr;
    layout->addWidget(panels::settingsPanel(content, &column));
    QWidget *panel = column->parentWidget();
    QLineEdit *currency = editor(panel, column, "currencyEditor", kurdish(QStringLiteral("دراوی سەرەکی")), &m_currency,
                                 picked(QStringLiteral("دینار یان دولار"), QStringLiteral("دينار أو دولار"), QStringLiteral("IQD or USD"),
                                        QStringLiteral("تومان یا دلار")));
    // A direction set on the widget itself is not overridden by its parent, so codes and rates
    // stay left to right when showPage() turns the content right to left.
    currency->setLayoutDirection(Qt::LeftToRight);
    bindText(this, currency, &m_currency);
    QLineEdit *usd = editor(panel, column, "usdRateEditor",
                            picked(QStringLiteral("نرخی 1 دولار بە دیناری عێراقی"), QStringLiteral("سعر 1 دولار بالدينار العراقي"),
                                   QStringLiteral("1 USD in Iraqi dinar"), QStringLiteral("نرخ 1 دلار به دینار عراق")),
                            &m_usdRate, kurdish(QStringLiteral("نمونە: 1310 — لە وەسڵەکەدا وەک نرخێکی مێژوویی دەپارێزرێت")));
    // The hint only suggests a keyboard to input methods and rejects nothing, so the field may
    // hold any text. Whatever uses the rate must cope with unreadable input, as usdRateText() does
    // by falling back to 1310.
    usd->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    usd->setLayoutDirection(Qt::LeftToRight);
    bindText(this, usd, &m_usdRate);
    // The only editor here with a unit. Its function reads the selected language on each drawing,
    // so the label beside the rate changes together with the language.
    QLineEdit *toman = editor(panel, column, "tomanRateEditor",
                              picked(QStringLiteral("1 دولار بە تومانی ئێرانی"), QStringLiteral("1 دولار بالتومان الإيراني"),
                                     QStringLiteral("1 USD in Iranian toman"), QStringLiteral("۱ دلار آمریکا به تومان")),
                              &m_tomanRate,
                              picked(QStringLiteral("بۆ زمانی فارسی پێویستە؛ تومان + دولار پیشان دەدرێت و نرخ بە خۆکار حدس نادرێت."),
                                     QStringLiteral("مطلوب للفارسية؛ يظهر تومان + دولار ولا يتم تخمين السعر تلقائياً."),
                                     QStringLiteral("Required for Persian; Toman + USD is shown and the rate is never guessed."),
                                     QStringLiteral("برای فارسی لازم است؛ تومان + دلار نمایش داده میشود و نرخ خودکار حدس زده نمیشود.")),
                              [this] { return format::currencyCompactLabel(QStringLiteral("TOMAN"), m_selectedLanguage); });
    toman->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    toman->setLayoutDirection(Qt::LeftToRight);
    bindText(this, toman, &m_tomanRate);
    column->addWidget(panels::infoBanner(
        glyph::shield, kGold,
        picked(QStringLiteral("سیستەمی دوو دراو"), QStringLiteral("نظام عملتين"), QStringLiteral("Currency display policy"),
               QStringLiteral("سیستم دو ارزی")),
        picked(QStringLiteral("کوردی و عەرەبی: دینار + دولار • فارسی: تومان + دولار • ئینگلیزی: تەنها دولار."),
               QStringLiteral("الكردية والعربية: دينار + دولار • الفارسية: تومان + دولار • الإنجليزية: دولار فقط."),
               QStringLiteral("Kurdish/Arabic: IQD + USD • Persian: TOMAN + USD • English: USD only."),
               QStringLiteral("کردی/عربی: دینار + دلار • فارسی: تومان + دلار • انگلیسی: فقط دلار.")),
        panel));
}

void SettingsScreen::buildSecurity(QWidget *content, QVBoxLayout *layout)
{
    layout->addWidget(panels::settingsHeader(glyph::shieldPerson, QStringLiteral("پاراستن و دەسەڵات"),
                                             QStringLiteral("PIN ـی تایبەتی بۆ پاراستنی داتاکان"), content));
    QVBoxLayout *column = nullptr;
    layout->addWidget(panels::settingsPanel(content, &column));
    QWidget *panel = column->parentWidget();
    column->addWidget(liveLabel(kurdish(QStringLiteral("PIN ـی نوێ (4 ژمارە)")), panel, 8.5, false, kGrey));
    auto *pinRow = new QHBoxLayout;
    pinRow->addWidget(icons::themedLabel(glyph::lock, kGold, 20, panel));
    auto *pin = new QLineEdit(m_pin, panel);
    pin->setObjectName(QStringLiteral("pinEditor"));
    // Only the length is limited here. The digits hint below is a suggestion to input methods, so
    // m_pin can hold anything from no characters to four of any kind.
    pin->setMaxLength(4);
    pin->setInputMethodHints(Qt::ImhDigitsOnly);
    pin->setLayoutDirection(Qt::LeftToRight);
    showValue(pin, &m_pin);
    bindText(this, pin, &m_pin);
    pinRow->addWidget(pin, 1);
    auto *eye = new QToolButton(panel);
    eye->setObjectName(QStringLiteral("pinVisibilityButton"));
    // Icon, tooltip and echo mode are set together so that they cannot disagree. The live part
    // runs this for a change of language, and the click handler calls it directly because a click
    // does not redraw the page.
    const auto showEye = [this, eye, pin] {
        icons::setButtonIcon(eye, m_showPin ? glyph::visibilityOff : glyph::visibility, kGrey, 20);
        eye->setToolTip(m_showPin ? tr_(QStringLiteral("شاردنەوەی PIN")) : tr_(QStringLiteral("پیشاندانی PIN")));
        pin->setEchoMode(m_showPin ? QLineEdit::Normal : QLineEdit::Password);
    };
    live_part::add(eye, showEye);
    connect(eye, &QToolButton::clicked, this, [this, showEye] {
        m_showPin = !m_showPin;
        showEye();
    });
    pinRow->addWidget(eye);
    column->addLayout(pinRow);
    column->addWidget(liveLabel(kurdish(QStringLiteral("بەتاڵی بهێڵە ئەگەر ناتەوێت PIN بگۆڕیت")), panel, 7.5, false, kGrey));

    column->addWidget(liveLabel(kurdish(QStringLiteral("ماوەی بەردەوامبوونی چوونەژوورەوە")), panel, 8.5, false, kGrey));
    auto *lockRow = new QHBoxLayout;
    lockRow->addWidget(icons::themedLabel(glyph::timer, kGold, 20, panel));
    auto *autoLock = new QComboBox(panel);
    autoLock->setObjectName(QStringLiteral("autoLockChoice"));
    // The items are made once with their seconds as data and no text; the labels come from the
    // live part, since they depend on the language. The handler is connected further down, so
    // adding the first item, which selects it, does not overwrite m_autoLockSeconds.
    for (int seconds : kAutoLockChoices)
        autoLock->addItem(QString(), seconds);
    live_part::add(autoLock, [this, autoLock] {
        // Label i names choice i, so this list must have an entry for each value in
        // kAutoLockChoices, in the same order. A choice added there without a label here would
        // read past the end of the list.
        const QStringList lockLabels = {tr_(QStringLiteral("15 خولەک")), tr_(QStringLiteral("30 خولەک")), tr_(QStringLiteral("1 کاتژمێر")),
                                        tr_(QStringLiteral("4 کاتژمێر")), tr_(QStringLiteral("1 ڕۆژ"))};
        for (int i = 0; i < kAutoLockChoices.size(); ++i)
            autoLock->setItemText(i, format::isolateNumbers(lockLabels.at(i)));
        // A number of seconds that is not among the choices gives -1, which leaves the box with
        // nothing chosen.
        const int chosen = int(kAutoLockChoices.indexOf(m_autoLockSeconds));
        if (autoLock->currentIndex() != chosen)
            autoLock->setCurrentIndex(chosen);
    });
    connect(autoLock, &QComboBox::currentIndexChanged, this, [this, autoLock](int) {
        bool ok = false;
        const int value = autoLock->currentData().toInt(&ok);
        // With nothing chosen the item data is an invalid variant, and its conversion returns 0
        // with ok false. The fallback of 3600, one hour, keeps that 0 out of the field.
        m_autoLockSeconds = ok ? value : 3600;
    });
    lockRow->addWidget(autoLock, 1);
    column->addLayout(lockRow);
    column->addWidget(liveLabel(kurdish(QStringLiteral("لە ناو ئەم ماوەیەدا بە دەرچوون و گەڕانەوە PIN داوا ناکرێتەوە.")), panel, 7.5, false, kGrey));
    column->addWidget(panels::infoBanner(glyph::privacy, kGreen, QStringLiteral("تایبەتی و پارێزراو"),
                                         QStringLiteral("داتاکانت لەسەر ئامێرەکەت دەمێنن و PIN ـەکە تەنها کاتێک دەگۆڕێت کە پاشەکەوت بکەیت."), panel));
}

void SettingsScreen::buildSaveButton(QWidget *content, QVBoxLayout *layout)
{
    auto *save = new QPushButton(content);
    save->setObjectName(QStringLiteral("saveSettingsButton"));
    save->setMinimumHeight(54);
    icons::setButtonIcon(save, glyph::save, ZeltoColors::inkOnAccent, 22);
    save->setStyleSheet(QStringLiteral("QPushButton { background: #D8A33E; color: #071019; border-radius: 14px; font-weight: bold; }"
                                       " QPushButton:disabled { background: rgba(216,163,62,110); }"));
    live_part::add(save, [this, save] {
        save->setText(m_saving ? tr_(QStringLiteral("پاشەکەوت دەکرێت...")) : tr_(QStringLiteral("پاشەکەوتکردنی هەموو ڕێکخستنەکان")));
        // Saving waits for image work as well, so the page is not stored while a logo is still
        // being prepared, and a save under way cannot be started a second time from this button.
        save->setEnabled(!m_saving && !m_processingImage);
        showBusyIcon(save, m_saving, glyph::save, ZeltoColors::inkOnAccent, 22);
    });
    connect(save, &QPushButton::clicked, this, [this] { saveSettings(); });
    layout->addSpacing(8);
    layout->addWidget(save);
}

QList<WalletAccount> SettingsScreen::expenseWallets() const
{
    QList<WalletAccount> wallets;
    for (const WalletAccount &wallet : m_state.wallets) {
        // A wallet without an id is left out because the code below dereferences the id without a
        // check, both for the item data and for the card's balance. The order of the state's list
        // is kept.
        if (wallet.id)
            wallets.append(wallet);
    }
    return wallets;
}

// The selected wallet if it still exists, otherwise the first one, and nothing when there are no
// wallets. Example: with 7 selected and wallets 3 and 5 left, the result is 3. The stored
// selection itself is not changed, so wallet 7 would be chosen again if it came back.
std::optional<WalletAccount> SettingsScreen::chosenExpenseWallet() const
{
    const QList<WalletAccount> wallets = expenseWallets();
    if (wallets.isEmpty())
        return std::nullopt;
    for (const WalletAccount &wallet : wallets) {
        // Both sides are optionals. The wallets in this list have an id, so an unset selection
        // matches none of them and the first wallet is used.
        if (wallet.id == m_selectedExpenseWalletId)
            return wallet;
    }
    return wallets.first();
}

void SettingsScreen::buildQuickExpense(QWidget *content, QVBoxLayout *layout)
{
    layout->addWidget(panels::settingsHeader(glyph::receipt, QStringLiteral("تۆمارکردنی خەرجی نوێ"),
                                             QStringLiteral("خەرجی ڕۆژانەی کاروبار بەخێرایی زیاد بکە"), content));
    QVBoxLayout *column = nullptr;
    layout->addWidget(panels::settingsPanel(content, &column));
    QWidget *panel = column->parentWidget();
    QLineEdit *title = editor(panel, column, "expenseTitleEditor", kurdish(QStringLiteral("ناوی خەرجی")), &m_expenseTitle);
    live_part::add(title, [title] { title->setPlaceholderText(tr_(QStringLiteral("نمونە: کرێی دوکان"))); });
    bindText(this, title, &m_expenseTitle);
    QLineEdit *amount = editor(panel, column, "expenseAmountEditor", kurdish(QStringLiteral("بڕی پارە")), &m_expenseAmount);
    amount->setPlaceholderText(QStringLiteral("0"));
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amount->setLayoutDirection(Qt::LeftToRight);
    bindText(this, amount, &m_expenseAmount);
    // Enter in the title moves on to the amount, and Enter in the amount does the same as the add
    // button, so an expense can be entered from the keyboard alone.
    connect(title, &QLineEdit::returnPressed, amount, [amount] { amount->setFocus(); });
    connect(amount, &QLineEdit::returnPressed, this, [this] { addExpense(); });

    column->addWidget(liveLabel(kurdish(QStringLiteral("والێتی پارەدان")), panel, 8.5, false, kGrey));
    auto *walletRow = new QHBoxLayout;
    walletRow->addWidget(icons::themedLabel(glyph::wallet, kGold, 20, panel));
    auto *choice = new QComboBox(panel);
    choice->setObjectName(QStringLiteral("expenseWalletChoice"));
    // The wallets are a list: the choice's items are set anew in place, the chosen one kept.
    live_part::add(choice, [this, choice] {
        // Adding, removing or selecting items can change the current index, and the handler below
        // would take that for a choice by the user and overwrite the selected wallet. The blocker
        // holds the signals back until this function ends.
        const QSignalBlocker quiet(choice);
        const QList<WalletAccount> wallets = expenseWallets();
        const std::optional<WalletAccount> chosen = chosenExpenseWallet();
        // Surplus rows are dropped from the end and the rest are rewritten in place. Going from
        // four wallets to three removes the last row, whichever wallet is gone, and the loop then
        // puts the right name and id in each remaining row.
        while (choice->count() > wallets.size())
            choice->removeItem(choice->count() - 1);
        for (int i = 0; i < wallets.size(); ++i) {
            const WalletAccount &wallet = wallets.at(i);
            const QString text = format::isolateNumbers(ZeltoFixedNames::shown(wallet.name) + QStringLiteral(" • ")
                                                        + ZeltoFixedNames::shown(walletMethod(wallet)) + QStringLiteral(" • ")
                                                        + wallet.currency);
            if (i < choice->count()) {
                choice->setItemText(i, text);
                choice->setItemData(i, QVariant::fromValue(*wallet.id));
            } else {
                choice->addItem(text, QVariant::fromValue(*wallet.id));
            }
            // The row is found by id and not by its old position, so the choice stays on the same
            // wallet when the list has been reordered.
            if (chosen && chosen->id == wallet.id)
                choice->setCurrentIndex(i);
        }
        choice->setEnabled(!wallets.isEmpty());
    });
    connect(choice, &QComboBox::currentIndexChanged, this, [this, choice](int index) {
        // An index of -1 means that the box has no current item. The earlier selection is kept
        // then, instead of reading an id out of an invalid variant.
        if (index < 0)
            return;
        m_selectedExpenseWalletId = choice->itemData(index).toLongLong();
        // A choice by the user does not redraw the page, so the card is refreshed from here.
        fillQuickExpenseWallet();
    });
    walletRow->addWidget(choice, 1);
    column->addLayout(walletRow);
    column->addWidget(liveLabel(kurdish(QStringLiteral("خەرجی لە باڵانسی والێتی هەڵبژێردراو کەم دەبێتەوە.")), panel, 7.5, false, kGrey));

    m_walletCardHolder = new QWidget(panel);
    // The holder must have its layout before the card is filled, because fillQuickExpenseWallet()
    // uses that layout without a check.
    auto *holderLayout = new QVBoxLayout(m_walletCardHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_walletCardHolder);
    live_part::add(m_walletCardHolder, [this] { fillQuickExpenseWallet(); });

    auto *add = new QPushButton(panel);
    add->setObjectName(QStringLiteral("addExpenseButton"));
    add->setMinimumHeight(48);
    icons::setButtonIcon(add, glyph::addCircle, kGold, 20);
    add->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #D8A33E; border-radius: 12px; background: transparent; }"));
    live_part::add(add, [add] { add->setText(tr_(QStringLiteral("زیادکردنی خەرجی"))); });
    connect(add, &QPushButton::clicked, this, [this] { addExpense(); });
    column->addWidget(add);
}

// Shows the card of the wallet given by chosenExpenseWallet(), or a hint when there is none. It is
// called both by the page's redraw and by the choice box, so it may run often with nothing changed
// and compares a key before it touches any widget.
void SettingsScreen::fillQuickExpenseWallet()
{
    if (!m_walletCardHolder)
        return;
    // The card of the chosen wallet is made anew only when what it shows changed.
    const std::optional<WalletAccount> wallet = chosenExpenseWallet();
    // A wallet without an entry in the balances counts as having 0.
    const double balance = wallet ? m_state.walletBalances.value(*wallet->id, 0) : 0;
    // Anything the card shows has to be part of this key, or a change to it would not reach the
    // screen. The balance is written with 17 significant digits, enough to tell any two different
    // doubles apart, so even the smallest change remakes the card.
    const QString key = wallet ? QStringLiteral("%1|%2|%3|%4|%5|%6")
                                     .arg(*wallet->id)
                                     .arg(wallet->name, wallet->kind, wallet->currency)
                                     .arg(wallet->colorValue)
                                     .arg(balance, 0, 'g', 17)
                               : QString();
    // Without a wallet the key is empty, just like m_walletCardKey before the first call. The
    // count check is what lets the hint be drawn that first time; the key alone would report that
    // nothing had changed.
    if (m_walletCardHolder->layout()->count() > 0 && m_walletCardKey == key)
        return;
    m_walletCardKey = key;
    clearLayout(m_walletCardHolder->layout());
    if (!wallet) {
        QLabel *none = liveLabel(kurdish(QStringLiteral("هیچ والێتێک نییە؛ سەرەتا لە بەشی صندوق و والێت والێت دروست بکە.")), m_walletCardHolder,
                                 8.5, false, kOrange);
        none->setObjectName(QStringLiteral("noExpenseWallet"));
        m_walletCardHolder->layout()->addWidget(none);
        return;
    }
    m_walletCardHolder->layout()->addWidget(
        panels::quickExpenseWalletCard(*wallet, balance, wallet->currency, m_walletCardHolder));
}

void SettingsScreen::buildSoldItems(QWidget *content, QVBoxLayout *layout)
{
    layout->addWidget(panels::settingsHeader(glyph::shoppingBag, QStringLiteral("فرۆشراوەکان"),
                                             QStringLiteral("ناوەندی هەموو فرۆشتن و وەسڵە تۆمارکراوەکان"), content));
    QVBoxLayout *column = nullptr;
    layout->addWidget(panels::settingsPanel(content, &column));
    auto *tile = panels::actionTile(
        glyph::shoppingBag, kBlue, QStringLiteral("کردنەوەی بەشی فرۆشراوەکان"),
        QStringLiteral("گەڕان، کڕیار، بارکۆدی Invoice، کاڵاکان، پارەدان و وردەکاری تەواوی وەسڵ"),
        [this] { _openAccountPage([this] { return new SoldSalesScreen(m_state); }, QStringLiteral("فرۆشراوەکان"), true, false, true); },
        column->parentWidget());
    tile->setObjectName(QStringLiteral("openSoldItems"));
    column->addWidget(tile);
}

void SettingsScreen::buildCreditNotes(QWidget *content, QVBoxLayout *layout)
{
    layout->addWidget(panels::settingsHeader(glyph::assignmentReturn, QStringLiteral("گەڕاوەکان و Credit Note"),
                                             QStringLiteral("چاودێری گەڕاندنەوە، کاریگەریی دارایی و گەڕاندنەوەی کۆگا"), content));
    // The credit note panel comes complete and goes straight into the page's layout, so this
    // section makes no settingsPanel() or column of its own.
    layout->addWidget(panels::creditNoteSettingsPanel(m_state, content));
}

void SettingsScreen::buildProgramUpdate(QWidget *content, QVBoxLayout *layout)
{
    layout->addWidget(panels::settingsHeader(glyph::update, QStringLiteral("نوێکردنەوەی بەرنامە"),
                                             QStringLiteral("Android • Windows • iPhone • Version • Release Notes • SHA-256"), content));
    QVBoxLayout *column = nullptr;
    layout->addWidget(panels::settingsPanel(content, &column));
    // The version is put into the subtitle when the page is made, as it stays the same while the
    // program runs. The false after the title skips the reload of the state on closing, which the
    // other tiles ask for.
    auto *tile = panels::actionTile(
        glyph::cloudDownload, kGreen, QStringLiteral("پشکنینی وەشانی نوێ"),
        QStringLiteral("ZELTO Zuzozuva v") + core::applicationVersion,
        [this] { _openAccountPage([this] { return new AppUpdateScreen(m_state); }, QStringLiteral("نوێکردنەوەی بەرنامە"), false); },
        column->parentWidget());
    tile->setObjectName(QStringLiteral("openAppUpdate"));
    column->addWidget(tile);
}

void SettingsScreen::buildDataProtection(QWidget *content, QVBoxLayout *layout)
{
    layout->addWidget(panels::settingsHeader(glyph::cloudUpload, QStringLiteral("وەرگرتن، Upload و پاراستنی داتا"),
                                             QStringLiteral("Import • Restore • Encrypted Backup • Upload • System status"), content));
    QVBoxLayout *column = nullptr;
    layout->addWidget(panels::settingsPanel(content, &column));
    QWidget *panel = column->parentWidget();
    // READY is a fixed word, as is ACTIVE in the row at the end of this section: neither is worked
    // out from the state.
    column->addWidget(panels::statusRow(glyph::phone, kGreen, kurdish(QStringLiteral("Offline-first چالاکە")),
                                        kurdish(QStringLiteral("هەموو داتاکانت سەرەتا لەسەر ئامێرەکەت دەپارێزرێن")), QStringLiteral("READY"),
                                        panel));
    column->addWidget(panels::divider(panel));
    // The page behind this tile offers import and restore, so the state held here may be out of
    // date when it closes; the reload after closing replaces it.
    auto *tile = panels::actionTile(
        glyph::cloudSync, kGold, QStringLiteral("Backup، Upload، Import و Live Sync"),
        QStringLiteral("Encrypted file • Cloud upload • Import • Restore • Mobile ↔ Windows"),
        [this] { _openAccountPage([this] { return new BackupCenterScreen(m_state, false); }, QStringLiteral("Backup & Sync Center"), true); },
        panel);
    tile->setObjectName(QStringLiteral("openBackupCenter"));
    column->addWidget(tile);
    column->addWidget(panels::divider(panel));
    // The name is a function that reads the state, so the row can show a new shop name after a
    // reload, while the version beneath it is fixed text.
    QFrame *business = panels::statusRow(glyph::verified, kGreen, [this] { return m_state.shopName; },
                                         panels::shown(QStringLiteral("ZELTO Zuzozuva v") + core::applicationVersion),
                                         QStringLiteral("ACTIVE"), panel);
    business->setObjectName(QStringLiteral("businessStatusRow"));
    column->addWidget(business);
}
