// The product story panels of the business setup page: readiness bar, platform story, catalogue
// showcase, premium manifesto, operating architecture, capability deck, onboarding journey and the
// registration header.

#include "state/app_state.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "screens/setup/business_setup_kit.h"
#include "screens/setup/business_setup_screen.h"
#include "widgets/zelto_brand.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

using namespace access_kit;
using namespace setup_kit;

namespace {

// Builds the descriptive panels of the setup page, one method per panel, and hands back widgets
// made without a parent for the caller to place. Theme, language and some widths are read while a
// panel is built and go straight into its colours, texts and sizes; the readiness bar also
// registers a callback with live(), so it follows the completed steps afterwards. Item lists are
// local arrays turned into tiles by a loop, so array order is display order. kInk is the light
// text colour for dark fills; panels that follow the theme swap it for #111111 in the light one.
const QColor kInk{0xF4, 0xF7, 0xFA};

// One item of a tile grid: icon, catalogue keys of its title and description, and accent (the
// number is its position).
struct StoryItem {
    // A single UTF-16 unit, so an icon must have a code point up to U+FFFF; a glyph that needs a
    // surrogate pair does not fit here.
    char16_t icon;
    // Both hold keys, not display text: they have to pass through phrase() before they reach a
    // label, otherwise the page would show the Kurdish key itself in the other languages.
    QString title, body;
    // One colour drives a whole tile. The loops derive the faint fill, the border and the icon
    // from it with different alpha values, so changing it here recolours the tile consistently.
    QColor accent;
};

} // namespace

// A thin forwarder that gives the page's methods one spelling for the small heading line. It takes
// no theme, unlike _storyChip and _previewMetric, so callers use the same call on dark and light
// cards.
QWidget *BusinessSetupScreen::_eyebrow(char16_t icon, const QString &text, bool latin, QWidget *parent)
{
    return showcase::eyebrow(icon, text, latin, parent);
}

// The colour comes from the caller and the theme is not passed on. The latin flag is false by
// default; callers set it for labels that stay in Latin letters while the page language runs left
// to right.
QWidget *BusinessSetupScreen::_statusBadge(char16_t icon, const QString &text, const QColor &color, bool latin, QWidget *parent)
{
    return showcase::statusPill(icon, text, color, latin, parent);
}

// Reads the theme at the moment of the call and passes it on as a plain bool, so the chip is made
// for the theme in force when its panel is built.
QWidget *BusinessSetupScreen::_storyChip(char16_t icon, const QString &text)
{
    return showcase::storyChip(icon, text, lightTheme());
}

// The number is a ready-made string and is not derived from the tile's position, so the caller has
// to keep the sequence itself.
QWidget *BusinessSetupScreen::_previewMetric(const QString &number, const QString &text, char16_t icon, const QColor &color)
{
    return showcase::previewTile(number, text, icon, color, lightTheme());
}

// ---- Setup readiness bar ----

QWidget *BusinessSetupScreen::_setupReadinessBar()
{
    // Read once and then copied into the live callback below, so later refreshes keep colouring
    // the bar for the theme it was built in. A bar for the other theme needs a new build.
    const bool light = lightTheme();
    QFrame *bar = surfaceCard("setupReadinessBar", light, 22);
    // The first argument is the width from which the two parts stand side by side; below 780 they
    // are stacked. The progress part comes first and the badges second, with shares of 7 to 5.
    auto *split = new showcase::SplitLayout(780, 7, 5, 20, 12, bar);
    split->setContentsMargins(16, 14, 16, 14);

    auto *main = new QWidget;
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(11);
    QLabel *icon = showcase::iconSquare(glyph::checklist, kGold, 40);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(shown(QStringLiteral("ئامادەیی بۆ Launch"), QStringLiteral("جاهزية الإطلاق"), QStringLiteral("Launch readiness")), main,
                           pt(11), true, light ? QColor(0x11, 0x11, 0x11) : kInk));
    QLabel *count = label(QString(), main, pt(8.5), false, kGrey);
    count->setObjectName(QStringLiteral("readinessCountLine"));
    // The label starts empty and the callback below does not fill it; it is published through this
    // member so that other methods of the screen can. As a QPointer the member turns null when the
    // bar is deleted, so users must test it first.
    m_countLine = count;
    texts->addWidget(count);
    row->addLayout(texts, 1);
    // Created with the widest text it can show, "100%", purely so that its size can be measured
    // below. The live callback replaces the text with the real value.
    QLabel *percent = latinLabel(percentShown(100), main, 11, true, kGold);
    percent->setObjectName(QStringLiteral("readinessPercent"));
    percent->setAlignment(Qt::AlignCenter);
    // Must run while the text is still "100%": the badge then keeps its width as the value grows
    // from one digit to three and the title beside it does not shift. The 18 covers the frame
    // styled in the callback, 2 × 8 px of padding and 2 × 1 px of border, which this size hint
    // does not contain yet.
    percent->setMinimumWidth(percent->sizeHint().width() + 18);
    row->addWidget(percent);
    column->addLayout(row);
    auto *progress = new QProgressBar(main);
    progress->setObjectName(QStringLiteral("readinessProgress"));
    // The bar counts steps, not percent, so the callback can pass the step count unrounded. Three
    // steps fill exactly 3/8 of it, while the text beside it says 38%. The 8 has to match the
    // divisor in readinessPercent() and _setupProgress().
    progress->setRange(0, 8);
    progress->setTextVisible(false);
    // The height and the 3 px corner radius in the callback's style belong together: Qt drops the
    // rounding when the radius exceeds half the height, and half of 7 is 3.5.
    progress->setFixedHeight(7);
    column->addWidget(progress);

    auto *pills = new QWidget;
    pills->setObjectName(QStringLiteral("readinessPills"));
    auto *flow = new showcase::FlowLayout(7, 7, pills);
    flow->setAlignEnd(true);
    flow->addWidget(_statusBadge(glyph::lock, shown(QStringLiteral("پارێزراو"), QStringLiteral("آمن"), QStringLiteral("SECURE")), kGreen));
    // The wording stays in Latin letters in every language but Turkish, which has its own form, so
    // the latin flag is set by the direction of the page language and not by the text.
    flow->addWidget(_statusBadge(glyph::offlineBolt, fixedLabel(QStringLiteral("OFFLINE-FIRST"), QStringLiteral("ÇEVRİMDIŞI ÖNCELİKLİ")), kBlue,
                                 !ZeltoI18n::isRtlLanguage(m_language)));
    flow->addWidget(_statusBadge(glyph::accountTree, shown(QStringLiteral("یەکگرتوو"), QStringLiteral("مترابط"), QStringLiteral("CONNECTED")), kPurple));
    split->setParts(main, pills);

    // The callback is kept by the screen and may run after this bar has been deleted, for example
    // when the page is rebuilt. QPointers become null at that moment, where plain pointers copied
    // into the lambda would dangle.
    QPointer<QLabel> iconGuard(icon), percentGuard(percent);
    QPointer<QProgressBar> progressGuard(progress);
    // Everything is captured by value because the locals are gone when the callback runs later. It
    // also runs once during registration, which gives the badge and the bar their first real
    // state, so the three widgets have to exist before this call.
    live([=](int steps) {
        if (!iconGuard || !percentGuard || !progressGuard)
            return;
        // Halves round up: 3 steps give 37.5 and show 38%, 7 steps give 87.5 and show 88%. Since 7
        // steps stay below 100, the green accent below appears at exactly 8 completed steps and
        // gold is used before that.
        const int value = readinessPercent(steps);
        const QColor accent = value == 100 ? kGreen : kGold;
        icons::setLabelGlyph(iconGuard, glyph::checklist, accent, 22);
        iconGuard->setStyleSheet(iconGuard->styleSheet()
                                 + QStringLiteral(" background: %1; border: 1px solid %2; border-radius: 13px;")
                                       .arg(rgba(accent, 34), rgba(accent, 60)));
        // Through the ink, which shades them again whenever they are shown.
        inkIcon(iconGuard, accent);
        percentGuard->setText(percentShown(value));
        // Mirrors the green state as a dynamic property, so code holding the label can ask whether
        // setup is complete without parsing the text or comparing colours.
        percentGuard->setProperty("complete", value == 100);
        // The %1 is deliberately left unfilled here: setInk() receives the accent and the template
        // separately, so the text colour can be settled there. inkMinimum() is given 11 because
        // that is the size the label was made with; change the two together.
        setInk(percentGuard, accent, inkMinimum(11),
               QStringLiteral("color: %1; background: ") + rgba(accent, 28) + QStringLiteral("; border: 1px solid ") + rgba(accent, 80)
                   + QStringLiteral("; border-radius: 11px; padding: 3px 8px;"));
        progressGuard->setValue(steps);
        // Set again on each refresh because the chunk colour follows the accent. The two-string
        // form of arg() fills both places in one pass, so an inserted colour is not scanned for
        // further markers.
        progressGuard->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; border-radius: 3px; }"
                                                    " QProgressBar::chunk { background: %2; border-radius: 3px; }")
                                         .arg(light ? QStringLiteral("#F5F7FA") : QStringLiteral("#111C27"), accent.name()));
    });
    return bar;
}

// ---- Platform story ----

QWidget *BusinessSetupScreen::_platformStory(bool wide)
{
    const bool light = lightTheme();
    const QColor ink = light ? QColor(0x11, 0x11, 0x11) : kInk;
    QFrame *card = surfaceCard("platformStory", light, 28, rgba(kGold, 70));
    // Here the caller decides the arrangement, not the card's own width. A breakpoint of 0 is met
    // by any width, so the wide page stands side by side; INT_MAX is met by none, so the narrow
    // page stacks the story above the console.
    auto *split = new showcase::SplitLayout(wide ? 0 : INT_MAX, 6, 5, 30, 18, card);
    const int pad = wide ? 24 : 17;
    split->setContentsMargins(pad, pad, pad, pad);

    auto *story = new QWidget;
    auto *column = new QVBoxLayout(story);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The product name is the same in the three given languages, but it still goes through shown()
    // like the other texts of the panel.
    column->addWidget(_eyebrow(glyph::autoAwesome, shown(QStringLiteral("ZELTO BUSINESS OS"), QStringLiteral("ZELTO BUSINESS OS"),
                                                         QStringLiteral("ZELTO BUSINESS OS"))),
                      0, Qt::AlignLeading);
    QLabel *title = label(shown(QStringLiteral("هەموو کاروبارەکەت لە یەک سیستەمی پڕۆفیشناڵدا."), QStringLiteral("كل أعمالك داخل نظام احترافي واحد."),
                                QStringLiteral("Your complete business operation in one professional system.")),
                          story, pt(wide ? 27 : 21) * 0.75, true, ink);
    // The size above works out as 27 × 0.75 = 20.25 points on the wide page and 21 × 0.75 = 15.75
    // on the narrow one. In Persian pt() multiplies by 1.14 first, which makes the wide title
    // about 23.1 points.
    title->setObjectName(QStringLiteral("platformStoryTitle"));
    column->addWidget(title);
    column->addWidget(label(
        shown(QStringLiteral("ZELTO Zuzozuva فرۆشتن، کڕین، کۆگا، کڕیار، فرۆشیار، صندوق، پارەدان، وەسڵ، گەرەنتی، پێشنیاری نرخ، گرێبەست، خەرجی، "
                             "ڕاپۆرت، PDF و Backup لە یەک داتابەیسی یەکگرتوودا بە یەکەوە دەبەستێتەوە. هەر مامەڵەیەک کە تۆمار دەکەیت، بەشە "
                             "پەیوەندیدارەکان بە یەک منطق نوێ دەبنەوە."),
              QStringLiteral("يربط ZELTO Zuzozuva المبيعات والمشتريات والمخزون والعملاء والموردين والصناديق والمدفوعات والفواتير والضمان "
                             "وعروض الأسعار والعقود والمصروفات والتقارير وPDF والنسخ الاحتياطي داخل قاعدة بيانات موحدة. كل عملية تقوم بها "
                             "تُحدّث الأقسام المرتبطة بمنطق واحد."),
              QStringLiteral("ZELTO Zuzozuva connects sales, purchases, inventory, customers, suppliers, wallets, payments, invoices, warranty, "
                             "estimates, contracts, expenses, reporting, PDF and backup in one unified data model. Every transaction updates "
                             "the connected areas through one consistent workflow.")),
        story, pt(9.4), false, kGrey));
    auto *chips = new QWidget;
    auto *flow = new showcase::FlowLayout(8, 8, chips);
    flow->addWidget(_storyChip(glyph::pointOfSale, fixedLabel(QStringLiteral("POS"), QStringLiteral("POS"))));
    flow->addWidget(_storyChip(glyph::inventory, shown(QStringLiteral("کۆگا"), QStringLiteral("المخزون"), QStringLiteral("Inventory"))));
    flow->addWidget(_storyChip(glyph::wallet, shown(QStringLiteral("صندوق"), QStringLiteral("المحافظ"), QStringLiteral("Wallets"))));
    flow->addWidget(_storyChip(glyph::analytics, shown(QStringLiteral("ڕاپۆرت"), QStringLiteral("التقارير"), QStringLiteral("Reports"))));
    column->addWidget(chips);
    // Takes up the spare height when the console beside the story is taller, so the texts stay
    // together at the top instead of spreading apart.
    column->addStretch(1);

    auto *console = new QFrame;
    // The style sheet below selects by this name. QLabel is itself a QFrame, so a plain QFrame
    // rule would also draw the gradient and the border around the labels inside; renaming the
    // frame means renaming the selector.
    console->setObjectName(QStringLiteral("previewConsole"));
    console->setStyleSheet(QStringLiteral("QFrame#previewConsole { background: qlineargradient(x1:0,y1:0,x2:1,y2:1, stop:0 %1, stop:1 %2);"
                                          " border: 1px solid %3; border-radius: 22px; }")
                               .arg(rgba(kGold, 30), light ? QStringLiteral("rgba(255,255,255,240)") : QStringLiteral("rgba(7,12,19,240)"),
                                    rgba(kGold, 70)));
    auto *consoleColumn = new QVBoxLayout(console);
    consoleColumn->setContentsMargins(16, 16, 16, 16);
    consoleColumn->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *mark = new ZeltoBrandLogo(44, false);
    mark->setObjectName(QStringLiteral("platformBrandMark"));
    top->addWidget(mark);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    QLabel *product = captionLabel(fixedLabel(QStringLiteral("ZELTO ZUZOZUVA PROFESSIONAL"), QStringLiteral("ZELTO ZUZOZUVA PROFESYONEL")), console, 8.5,
                                 true, kGold);
    lines->addWidget(product);
    lines->addWidget(label(shown(QStringLiteral("کۆماندی کاروبار"), QStringLiteral("مركز قيادة الأعمال"), QStringLiteral("Business command center")),
                           console, pt(10), true, ink, false));
    top->addLayout(lines, 1);
    // A fixed part of the preview: its text and green colour do not depend on the completed steps,
    // unlike the readiness badge above.
    QWidget *ready = _statusBadge(glyph::dot, fixedLabel(QStringLiteral("READY"), QStringLiteral("HAZIR")), kGreen,
                                  !ZeltoI18n::isRtlLanguage(m_language));
    ready->setObjectName(QStringLiteral("platformReady"));
    top->addWidget(ready, 0, Qt::AlignTop);
    consoleColumn->addLayout(top);
    auto *tiles = new QWidget;
    // Each pair gives a minimum width and the number of columns from there on. With a single pair
    // starting at 0 the preview keeps two columns at any width, giving two rows of two.
    auto *grid = new showcase::TileGridLayout({{0, 2}}, 10, tiles);
    // The numbers are typed by hand here, whereas the catalogue, architecture and capability grids
    // count their tiles in the loop. Inserting or moving a tile means renumbering the ones after
    // it.
    grid->addWidget(_previewMetric(QStringLiteral("01"), shown(QStringLiteral("فرۆشتن و POS"), QStringLiteral("المبيعات وPOS"), QStringLiteral("Sales & POS")),
                                   glyph::pointOfSale, kGold));
    grid->addWidget(_previewMetric(QStringLiteral("02"), shown(QStringLiteral("کۆگا و کڕین"), QStringLiteral("المخزون والمشتريات"), QStringLiteral("Stock & purchase")),
                                   glyph::inventory, kBlue));
    grid->addWidget(_previewMetric(QStringLiteral("03"), shown(QStringLiteral("پارە و حساب"), QStringLiteral("المال والحسابات"), QStringLiteral("Money & accounts")),
                                   glyph::bank, kGreen));
    grid->addWidget(_previewMetric(QStringLiteral("04"), shown(QStringLiteral("ڕاپۆرت و PDF"), QStringLiteral("التقارير وPDF"), QStringLiteral("Reports & PDF")),
                                   glyph::pdf, kPurple));
    consoleColumn->addWidget(tiles);
    // Called last, once both halves are complete: the first argument is the leading part and the
    // second the end part, which is also their order from top to bottom when stacked.
    split->setParts(story, console);
    return card;
}

// ---- Professional catalogue showcase ----

QWidget *BusinessSetupScreen::_professionalCatalogShowcase()
{
    // The theme is not consulted in this method. The card keeps its dark fill, so its texts use
    // kInk, gold and grey directly; switching them to the theme's ink would put dark text on a
    // dark card in the light theme.
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("catalogShowcase"));
    // Always dark, whatever the theme.
    card->setStyleSheet(QStringLiteral("QFrame#catalogShowcase { background: qlineargradient(x1:0,y1:0,x2:1,y2:1, stop:0 #0A0F17,"
                                       " stop:0.7 #0E141E, stop:1 #1A1710); border: 1px solid rgba(216,163,62,150); border-radius: 28px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("catalogHeader"));
    // The breakpoint 860 is repeated in the title's size below, and the two must change together.
    // That test takes the card's side margins, 20 + 20, off contentWidth() because the header has
    // no width of its own yet: 900 leaves 860 and gives 23 × 0.75 = 17.25 points, 899 gives 18.5 ×
    // 0.75, about 13.9.
    auto *split = new showcase::SplitLayout(860, 1, 1, 18, 14, header);
    split->setFixedEndWidth(170);
    auto *texts = new QWidget;
    auto *textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(8);
    textColumn->addWidget(_eyebrow(glyph::menuBook, shown(QStringLiteral("کەتەلۆگی پڕۆفیشناڵی ZELTO"), QStringLiteral("كتالوج ZELTO الاحترافي"),
                                                          QStringLiteral("ZELTO PROFESSIONAL CATALOG"), QStringLiteral("کاتالوگ حرفه\u200cای ZELTO"))),
                          0, Qt::AlignLeading);
    // The title is larger while the header stands side by side (decided by the width it receives).
    QLabel *title = label(shown(QStringLiteral("پێش دەستپێکردن، تێڕوانینێکی تەواو بە سیستەم بکە."), QStringLiteral("شاهد النظام كاملاً قبل أن تبدأ."),
                                QStringLiteral("See the complete system before you start"), QStringLiteral("پیش از شروع، نمای کامل سیستم را ببینید.")),
                          texts, pt(contentWidth() - 40 >= 860 ? 23 : 18.5) * 0.75, true, kInk);
    title->setObjectName(QStringLiteral("catalogTitle"));
    textColumn->addWidget(title);
    textColumn->addWidget(label(shown(QStringLiteral("شەش توانای پەیوەست بۆ بەڕێوەبردنی کاروبار — هەمووی لە یەک workspace."),
                                      QStringLiteral("ست قدرات مترابطة لإدارة الأعمال — كلها داخل مساحة عمل واحدة."),
                                      QStringLiteral("Six connected business capabilities — one workspace."),
                                      QStringLiteral("شش قابلیت متصل برای مدیریت کسب\u200cوکار — همه در یک فضای کاری.")),
                                texts, pt(9.4), true, QColor(0xF0, 0xC6, 0x6D)));
    textColumn->addWidget(label(
        shown(QStringLiteral("ئەم کەتەلۆگە بە شێوەیەکی کورت و ڕوون پیشانت دەدات ZELTO لە فرۆشتنەوە تا کۆگا، دارایی، کڕیار و فرۆشیار، بەڵگە، ڕاپۆرت و "
                             "پاراستن چۆن کارەکەت بە یەکەوە دەبەستێتەوە."),
              QStringLiteral("يعرض هذا الكتالوج بصورة سريعة وواضحة كيف يربط ZELTO المبيعات والمخزون والمالية والعملاء والموردين والمستندات "
                             "والتقارير والحماية ضمن نظام واحد."),
              QStringLiteral("This catalog gives you an immediate view of how ZELTO connects sales, inventory, finance, customers, suppliers, "
                             "documents, reporting and protection as one operating system."),
              QStringLiteral("این کاتالوگ به\u200cصورت سریع و روشن نشان می\u200cدهد ZELTO چگونه فروش، انبار، مالی، مشتریان، تأمین\u200cکنندگان، "
                             "اسناد، گزارش\u200cها و امنیت را در یک سیستم به هم متصل می\u200cکند.")),
        texts, pt(9), false, kGrey));
    auto *brand = new QFrame;
    brand->setObjectName(QStringLiteral("catalogBrandCard"));
    brand->setStyleSheet(QStringLiteral("QFrame#catalogBrandCard { background: rgba(216,163,62,18); border: 1px solid rgba(216,163,62,80);"
                                        " border-radius: 20px; }"));
    auto *brandColumn = new QVBoxLayout(brand);
    brandColumn->setContentsMargins(12, 16, 12, 16);
    brandColumn->setSpacing(6);
    auto *mark = new ZeltoBrandLogo(48, false);
    mark->setObjectName(QStringLiteral("catalogBrandMark"));
    brandColumn->addWidget(mark, 0, Qt::AlignHCenter);
    QLabel *name = latinLabel(QStringLiteral("ZELTO ZUZOZUVA"), brand, 9.5, true, kGold);
    name->setAlignment(Qt::AlignCenter);
    brandColumn->addWidget(name, 0, Qt::AlignHCenter);
    QLabel *system = captionLabel(fixedLabel(QStringLiteral("PROFESSIONAL SYSTEM"), QStringLiteral("PROFESYONEL SİSTEM")), brand, 7.5, true, kGrey);
    system->setAlignment(Qt::AlignCenter);
    brandColumn->addWidget(system, 0, Qt::AlignHCenter);
    split->setParts(texts, brand);
    column->addWidget(header);

    // The subtitle above says "six" in words in four languages, so adding or removing an entry
    // means editing those texts too. A bracketed suffix such as "[inventory & purchasing]" is part
    // of the key: the manifesto has the same Kurdish words with "[inventory & purchases]", and the
    // suffix keeps the two entries apart in the catalogue. Keys must match it letter for letter.
    const StoryItem capabilities[] = {
        {glyph::pointOfSale, ZELTO_I18N("فرۆشتن و POS"), ZELTO_I18N("وەسڵ، پارەدان، گەڕاندنەوە و حسابی کڕیار لە یەک ڕەوتی کاردا."), kGold},
        {glyph::inventory, ZELTO_I18N("کۆگا و کڕین [inventory & purchasing]"), ZELTO_I18N("کاڵا، گرووپ، بارکۆد، سریاڵ، ضمان، کڕین و کۆنترۆڵی ستۆک بە یەکەوە."), kBlue},
        {glyph::wallet, ZELTO_I18N("پارە و حسابداری"), ZELTO_I18N("صندوق، دراو، قەرز، پارەدان، transfer و cash flow بە پەیوەندییەکی ڕوون."), kGreen},
        {glyph::groups, ZELTO_I18N("کڕیار و فرۆشیار"), ZELTO_I18N("باڵانس، کشف حساب، قەرز، مێژووی مامەڵە و پەیوەندییە بازرگانییەکان."), kOrange},
        {glyph::description, ZELTO_I18N("بەڵگە و ڕاپۆرت"), ZELTO_I18N("وەسڵ، پێشنیار، کشف حساب، PDF و ڕاپۆرتی بەڕێوەبەر لە یەک ناسنامەی بیزنسدا."), kPurple},
        {glyph::adminPanel, ZELTO_I18N("پاراستن و بەردەوامی"), ZELTO_I18N("PIN، هەژماری خاوەن، Backup، Restore و ناسنامەی پارێزراوی کاروبار."), kRed},
    };
    auto *cards = new QWidget;
    cards->setObjectName(QStringLiteral("catalogCapabilities"));
    // Pairs run from the widest down: three columns from 1100, two from 660. At 800 the six tiles
    // therefore stand in three rows of two.
    auto *grid = new showcase::TileGridLayout({{1100, 3}, {660, 2}}, 11, cards);
    // Counts from the tile's position, so the printed 01 to 06 follow the array without being
    // stored in it. It is incremented at the top of the loop because the numbering starts at one.
    int number = 0;
    for (const StoryItem &item : capabilities) {
        ++number;
        QFrame *tile = showcase::tintedFrame(item.accent, 18, 20, 70);
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(14, 13, 14, 13);
        tileColumn->setSpacing(7);
        auto *top = new QHBoxLayout;
        top->addWidget(showcase::iconSquare(item.icon, item.accent, 38, tile));
        top->addStretch(1);
        top->addWidget(latinLabel(showcase::twoDigits(number), tile, 9, true, item.accent), 0, Qt::AlignTop);
        tileColumn->addLayout(top);
        tileColumn->addWidget(label(phrase(item.title),
                                    tile, pt(10.5), true, kInk));
        tileColumn->addWidget(label(phrase(item.body),
                                    tile, pt(8.6), false, kGrey));
        // Absorbs extra height below the texts, so a tile that is taller than its content keeps
        // its icon and title at the top, in line with its neighbours.
        tileColumn->addStretch(1);
        grid->addWidget(tile);
    }
    column->addWidget(cards);

    auto *start = new QFrame;
    start->setObjectName(QStringLiteral("catalogStart"));
    start->setStyleSheet(QStringLiteral("QFrame#catalogStart { background: rgba(3,6,10,170); border: 1px solid rgba(216,163,62,50); border-radius: 20px; }"));
    auto *startColumn = new QVBoxLayout(start);
    startColumn->setContentsMargins(16, 14, 16, 14);
    startColumn->setSpacing(10);
    startColumn->addWidget(label(shown(QStringLiteral("چۆن دەست پێدەکەیت؟"), QStringLiteral("كيف تبدأ؟"), QStringLiteral("How you get started"),
                                       QStringLiteral("چگونه شروع می\u200cکنید؟")),
                                 start, pt(11), true, kInk));
    // Unlike StoryItem, the title here is finished display text: it is translated while the array
    // is filled, so the loop below gives it to the label without calling phrase().
    struct StartStep {
        char16_t icon;
        QString title;
    };
    // Translated with the screen's own m_language, not with a language looked up elsewhere, so the
    // steps match the other texts of the page at the time it is built.
    const StartStep startSteps[] = {
        {glyph::badge, ZeltoI18n::translateFor(m_language, QStringLiteral("ناسنامە دروست بکە"))},
        {glyph::tune, ZeltoI18n::translateFor(m_language, QStringLiteral("بیزنس ڕێکبخە"))},
        {glyph::rocketLaunch, ZeltoI18n::translateFor(m_language, QStringLiteral("کار دەست پێ بکە"))},
        {glyph::insights, ZeltoI18n::translateFor(m_language, QStringLiteral("کۆنترۆڵ و ڕاپۆرت"))},
    };
    auto *steps = new QWidget;
    auto *stepGrid = new showcase::TileGridLayout({{820, 4}, {460, 2}}, 8, steps);
    // The counter of the capability grid is used again and stands at 6 here; without the reset the
    // first step would be printed as 07.
    number = 0;
    for (const StartStep &step : startSteps) {
        ++number;
        QFrame *tile = showcase::tintedFrame(kGold, 14, 12, 40);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(10, 9, 10, 9);
        row->setSpacing(9);
        row->addWidget(showcase::iconSquare(step.icon, kGold, 34, tile));
        auto *stack = new QVBoxLayout;
        stack->setSpacing(1);
        stack->addWidget(latinLabel(showcase::twoDigits(number), tile, 8, true, kGold));
        stack->addWidget(label(step.title, tile, pt(9), true, kInk));
        row->addLayout(stack, 1);
        stepGrid->addWidget(tile);
    }
    startColumn->addWidget(steps);
    column->addWidget(start);

    auto *button = new QPushButton(shown(QStringLiteral("کەتەلۆگی تەواوی سیستەم بکەرەوە"), QStringLiteral("افتح كتالوج النظام الكامل"),
                                         QStringLiteral("Open the complete system catalog"), QStringLiteral("کاتالوگ کامل سیستم را باز کنید")),
                                   card);
    button->setObjectName(QStringLiteral("catalogButton"));
    // The icon is drawn in its own colour, which the style sheet's text colour does not reach.
    // #071019 is therefore given twice, here and in the sheet below, and both need the same
    // change.
    icons::setButtonIcon(button, glyph::menuBook, QColor(0x07, 0x10, 0x19), 20);
    button->setMinimumHeight(50);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #F0C66D, stop:1 #D8A33E);"
                                         " color: #071019; border: none; border-radius: 16px; font-weight: bold; }"));
    // The screen is passed as the context object, so Qt drops the connection when either the
    // button or the screen is destroyed and the captured this cannot be used afterwards.
    connect(button, &QPushButton::clicked, this, [this] { openHandbook(); });
    column->addWidget(button);
    return card;
}

// ---- Premium manifesto, operating architecture, capability deck, journey, header ----

QWidget *BusinessSetupScreen::_premiumManifesto()
{
    const bool light = lightTheme();
    const QColor ink = light ? QColor(0x11, 0x11, 0x11) : kInk;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("premiumManifesto"));
    // Both themes start from the same share of gold, 30 of 255 or about 12%. The dark form leaves
    // it translucent over the backdrop, while the light form mixes it with white beforehand;
    // name() returns #rrggbb without alpha, so that end is opaque.
    card->setStyleSheet(QStringLiteral("QFrame#premiumManifesto { background: qlineargradient(x1:0,y1:0,x2:1,y2:1, stop:0 %1, stop:1 %2);"
                                       " border: 1px solid %3; border-radius: 26px; }")
                            .arg(light ? ZeltoContrast::blend(kGold, Qt::white, 30 / 255.0).name() : rgba(kGold, 30),
                                 light ? QStringLiteral("rgba(255,255,255,240)") : QStringLiteral("rgba(11,20,29,230)"), rgba(kGold, 70)));
    // In the light theme the gold end is laid on white, not on the dark backdrop, and the texts are
    // read on the card's light fill.
    if (light)
        setGround(card, QColor(255, 255, 255, 240));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(goldSquare(glyph::autoAwesome, 44), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(captionLabel(fixedLabel(QStringLiteral("ONE BUSINESS • ONE OPERATING SYSTEM"), QStringLiteral("TEK İŞLETME • TEK YÖNETİM SİSTEMİ")),
                                card, 8.5, true, kGold));
    texts->addWidget(label(shown(QStringLiteral("ZELTO Zuzozuva تەنها بەرنامەی حسابات نییە؛ ژینگەی یەکگرتووی بەڕێوەبردنی کاروبارە."),
                                 QStringLiteral("ZELTO Zuzozuva ليس مجرد برنامج حسابات؛ بل بيئة موحدة لإدارة الأعمال."),
                                 QStringLiteral("ZELTO Zuzozuva is more than accounting; it is a unified business operating workspace.")),
                           card, pt(13), true, ink));
    header->addLayout(texts, 1);
    column->addLayout(header);
    // These tiles carry no numbers, so their order can change freely. The first key, with its
    // "[sales & pos deck]" suffix, is also used by the capability deck, so a new translation for
    // it shows in both panels, while the bodies have keys of their own.
    const StoryItem items[] = {
        {glyph::pointOfSale, ZELTO_I18N("فرۆشتن و POS [sales & pos deck]"), ZELTO_I18N("وەسڵ، پارەدان، کڕیار و مامەڵە لە یەک workflow."), kGreen},
        {glyph::inventory, ZELTO_I18N("کۆگا و کڕین [inventory & purchases]"), ZELTO_I18N("کاڵا، کڕین، فرۆشیار و stock control بە یەکەوە."), kBlue},
        {glyph::wallet, ZELTO_I18N("پارە و حسابات"), ZELTO_I18N("صندوق، والێت، قەرز، پارەدان و ڕاپۆرت."), kGold},
        {glyph::pdf, ZELTO_I18N("بەڵگە و پاراستن"), ZELTO_I18N("PDF، backup، restore و ناسنامەی کاروبار."), kPurple},
    };
    auto *tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("manifestoTiles"));
    // Four columns from 920 and two from 560, so the four tiles form either one full row or two
    // full rows and no gap is left at those widths.
    auto *grid = new showcase::TileGridLayout({{920, 4}, {560, 2}}, 10, tiles);
    for (const StoryItem &item : items) {
        QFrame *tile = showcase::tintedFrame(item.accent, 16, 14, 50);
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(12, 12, 12, 12);
        tileColumn->setSpacing(6);
        tileColumn->addWidget(icons::label(item.icon, item.accent, 22, tile), 0, Qt::AlignLeading);
        tileColumn->addWidget(label(phrase(item.title), tile, pt(10), true, ink));
        tileColumn->addWidget(label(phrase(item.body), tile,
                                    pt(8.4), false, kGrey));
        tileColumn->addStretch(1);
        grid->addWidget(tile);
    }
    column->addWidget(tiles);
    return card;
}

// Shows the four stages from entering a transaction to protecting the data, as numbered tiles
// under a heading. The card follows the theme, so its titles use the local ink while the accents
// stay the same in both themes.
QWidget *BusinessSetupScreen::_operatingArchitecture()
{
    const bool light = lightTheme();
    const QColor ink = light ? QColor(0x11, 0x11, 0x11) : kInk;
    QFrame *card = surfaceCard("operatingArchitecture", light, 26);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    auto *header = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(_eyebrow(glyph::accountTree, fixedLabel(QStringLiteral("ZELTO OPERATING ARCHITECTURE"), QStringLiteral("ZELTO İŞLETİM MİMARİSİ")),
                              !ZeltoI18n::isRtlLanguage(m_language)),
                     0, Qt::AlignLeading);
    texts->addWidget(label(shown(QStringLiteral("لە تۆمارێکەوە تا بڕیاری بەڕێوەبردن."), QStringLiteral("من تسجيل العملية إلى قرار الإدارة."),
                                 QStringLiteral("From transaction entry to management decision.")),
                           card, pt(13.5), true, ink));
    texts->addWidget(label(shown(QStringLiteral("هەر بەشێک بۆ خۆی کار ناکات؛ ZELTO Zuzozuva مامەڵە، کۆگا، پارە و ڕاپۆرت بە یەک هێڵی کارکردن دەبەستێتەوە."),
                                 QStringLiteral("الأقسام لا تعمل كجزر منفصلة؛ يربط ZELTO Zuzozuva المعاملة والمخزون والمال والتقارير ضمن مسار واحد."),
                                 QStringLiteral("ZELTO Zuzozuva is designed as one connected operating system: transactions, inventory, money and "
                                                "reporting move together.")),
                           card, pt(9), false, kGrey));
    header->addLayout(texts, 1);
    // Measures the top-level window, not this card, and does so once while building: at 760 the
    // badge is left out, at 761 it is made. A later resize changes nothing here until the panel is
    // built again. The badge sits beside the stretching text column, so leaving it out gives the
    // heading the full width.
    if (window()->width() > 760) {
        QWidget *pill = _statusBadge(glyph::hub, fixedLabel(QStringLiteral("ONE CONNECTED WORKSPACE"), QStringLiteral("TEK BAĞLANTILI ÇALIŞMA ALANI")),
                                     kGreen, !ZeltoI18n::isRtlLanguage(m_language));
        pill->setObjectName(QStringLiteral("workspacePill"));
        header->addWidget(pill, 0, Qt::AlignTop);
    }
    column->addLayout(header);
    // The order carries meaning, since the loop numbers the stages 01 to 04 and the heading
    // describes a path from entry to decision. The suffixes "[transact]" and "[protect]" belong to
    // the catalogue keys and must stay as written.
    const StoryItem stages[] = {
        {glyph::pointOfSale, ZELTO_I18N("مامەڵە [transact]"), ZELTO_I18N("فرۆشتن، کڕین، پارەدان و گەڕاندنەوە لە یەک ڕەوتدا."), kGold},
        {glyph::inventory, ZELTO_I18N("کۆنترۆڵ"), ZELTO_I18N("کۆگا، کڕیار، فرۆشیار، صندوق و currency بە پەیوەندی یەکگرتوو."), kBlue},
        {glyph::analytics, ZELTO_I18N("تێگەیشتن"), ZELTO_I18N("ڕاپۆرت، قازانج، cash flow، قەرز و هەڵسەنگاندنی کاروبار."), kGreen},
        {glyph::verifiedUser, ZELTO_I18N("پاراستن [protect]"), ZELTO_I18N("PIN، backup، restore و ڕێکخستنی ناسنامەی بیزنس."), kPurple},
    };
    auto *tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("architectureStages"));
    // Goes from four columns straight to two at 1040, skipping three, which would leave the fourth
    // stage alone in a second row.
    auto *grid = new showcase::TileGridLayout({{1040, 4}, {620, 2}}, 10, tiles);
    int number = 0;
    for (const StoryItem &stage : stages) {
        ++number;
        QFrame *tile = showcase::tintedFrame(stage.accent, 16, 18, 60);
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(12, 12, 12, 12);
        tileColumn->setSpacing(6);
        auto *top = new QHBoxLayout;
        top->addWidget(showcase::iconSquare(stage.icon, stage.accent, 34, tile));
        top->addStretch(1);
        top->addWidget(latinLabel(showcase::twoDigits(number), tile, 10, true, stage.accent), 0, Qt::AlignTop);
        tileColumn->addLayout(top);
        tileColumn->addWidget(label(phrase(stage.title), tile, pt(10), true, ink));
        tileColumn->addWidget(label(phrase(stage.body), tile,
                                    pt(8.4), false, kGrey));
        tileColumn->addStretch(1);
        grid->addWidget(tile);
    }
    column->addWidget(tiles);
    return card;
}

// Lists the included modules on cards of their own, under a heading that lies directly on the
// page. Two text colours are therefore in play: the heading keeps kInk in both themes, while the
// tiles use the theme's ink because surfaceCard() gives them a fill that follows the theme.
QWidget *BusinessSetupScreen::_capabilityDeck()
{
    const bool light = lightTheme();
    const QColor ink = light ? QColor(0x11, 0x11, 0x11) : kInk;
    auto *deck = new QWidget;
    deck->setObjectName(QStringLiteral("capabilityDeck"));
    auto *column = new QVBoxLayout(deck);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const StoryItem cards[] = {
        {glyph::pointOfSale, ZELTO_I18N("فرۆشتن و POS [sales & pos deck]"), ZELTO_I18N("وەسڵ، پارەدان، گەڕاندنەوە و حسابی کڕیار."), kGold},
        {glyph::cartCheckout, ZELTO_I18N("کڕین و فرۆشیار"), ZELTO_I18N("کڕین، قەرزی فرۆشیار و گەڕاندنەوە بۆ دابینکەر."), kOrange},
        {glyph::inventory, ZELTO_I18N("کۆگا و کاڵا"), ZELTO_I18N("گروپ، سریاڵ، ضمان، نرخ و کۆنترۆڵی ستۆک."), kBlue},
        {glyph::wallet, ZELTO_I18N("صندوق و دراو"), ZELTO_I18N("Cash، FIB، FastPay، Qi Card و جیاکردنەوەی دراو."), kGreen},
        {glyph::receiptLong, ZELTO_I18N("بەڵگە و PDF"), ZELTO_I18N("وەسڵ، پێشنیار، گرێبەست، کشف حساب و چاپ."), kPurple},
        {glyph::analytics, ZELTO_I18N("ڕاپۆرت و حسابداری"), ZELTO_I18N("قازانج، cash flow، قەرز، دارایی و ڕاپۆرتی بەڕێوەبەر."), kGold},
        {glyph::cloudDone, ZELTO_I18N("Backup و Restore"), ZELTO_I18N("Backup ـی پارێزراو و گەڕاندنەوەی داتا بۆ سیستەم."), kBlue},
    };
    // Taken from the array, so the badge in the heading cannot drift from the tiles: the seven
    // entries give "07" followed by the word for modules. The cast avoids carrying the unsigned
    // size type into twoDigits().
    const int count = int(std::size(cards));
    auto *header = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    // The header has no card of its own: it is read on the dark backdrop in both themes.
    texts->addWidget(label(shown(QStringLiteral("ئەوەی لە یەک هەژماردا بەدەستی دەهێنیت"), QStringLiteral("ما الذي تحصل عليه داخل حساب واحد"),
                                 QStringLiteral("What your ZELTO workspace includes")),
                           deck, pt(14), true, kInk));
    texts->addWidget(label(shown(QStringLiteral("پێش دروستکردنی هەژمار، ئەمانە ناوەڕۆکی سەرەکی سیستەمەکەن."),
                                 QStringLiteral("قبل إنشاء الحساب، هذه هي القدرات الأساسية للنظام."),
                                 QStringLiteral("Before you create the account, these are the core capabilities of the system.")),
                           deck, pt(9), false, kGrey));
    header->addLayout(texts, 1);
    // Decided once from the window's width while building, like the badge of the architecture
    // panel but with its own limit: the count appears from 721 on.
    if (window()->width() > 720) {
        QWidget *pill = _eyebrow(glyph::gridView, showcase::twoDigits(count) + QLatin1Char(' ') + fixedLabel(QStringLiteral("MODULES"), QStringLiteral("MODÜL")),
                                  !ZeltoI18n::isRtlLanguage(m_language));
        pill->setObjectName(QStringLiteral("modulePill"));
        header->addWidget(pill, 0, Qt::AlignTop);
    }
    column->addLayout(header);
    auto *tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("capabilityCards"));
    // Seven tiles make rows of four and three from 1120 on, and three rows of two plus a single
    // tile from 720 on.
    auto *grid = new showcase::TileGridLayout({{1120, 4}, {720, 2}}, 10, tiles);
    int number = 0;
    for (const StoryItem &item : cards) {
        ++number;
        // The accent appears here as a thin border at alpha 60 on a normal card, not as a tinted
        // fill as in the other grids, and the tile number is grey for the same quieter look.
        QFrame *tile = surfaceCard("capabilityCard", light, 18, rgba(item.accent, 60));
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(13, 13, 13, 13);
        tileColumn->setSpacing(7);
        auto *top = new QHBoxLayout;
        top->addWidget(showcase::iconSquare(item.icon, item.accent, 36, tile));
        top->addStretch(1);
        top->addWidget(latinLabel(showcase::twoDigits(number), tile, 8.5, true, kGrey), 0, Qt::AlignTop);
        tileColumn->addLayout(top);
        tileColumn->addWidget(label(phrase(item.title), tile, pt(10), true, ink));
        tileColumn->addWidget(label(phrase(item.body), tile,
                                    pt(8.4), false, kGrey));
        tileColumn->addStretch(1);
        grid->addWidget(tile);
    }
    column->addWidget(tiles);
    return deck;
}

// Explains the four registration steps before the form. It is purely descriptive: no callback is
// registered, so the tiles do not change as the fields are filled in.
QWidget *BusinessSetupScreen::_onboardingJourney()
{
    const bool light = lightTheme();
    const QColor ink = light ? QColor(0x11, 0x11, 0x11) : kInk;
    QFrame *card = surfaceCard("onboardingJourney", light, 24);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);
    column->addWidget(label(shown(QStringLiteral("ڕێگای دروستکردنی ZELTO ID"), QStringLiteral("مسار إنشاء هوية ZELTO"),
                                  QStringLiteral("Your ZELTO ID onboarding journey")),
                            card, pt(12.5), true, ink));
    // Has no accent field because all steps share the same gold, which the loop passes directly.
    struct JourneyStep {
        char16_t icon;
        QString title, body;
    };
    // The numbers 01 to 04 are written inside the title keys, so there is no counter in the loop.
    // Changing the order means new keys and new catalogue entries, not just moving lines.
    const JourneyStep steps[] = {
        {glyph::personOutline, ZELTO_I18N("01 • ناسنامەی خاوەن"), ZELTO_I18N("ناو، ئیمەیڵ و پاسۆردی recovery.")},
        {glyph::apartment, ZELTO_I18N("02 • ناسنامەی بیزنس"), ZELTO_I18N("لۆگۆ، ناو، ژمارە و ناونیشان.")},
        {glyph::pin, ZELTO_I18N("03 • PIN ـی پارێزراو"), ZELTO_I18N("بۆ چوونەژوورەوەی ڕۆژانە.")},
        {glyph::rocketLaunch, ZELTO_I18N("04 • دەستپێکردن"), ZELTO_I18N("هەموو بەشەکان لەسەر ناسنامەی تۆ ئامادە دەبن.")},
    };
    auto *tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("journeySteps"));
    // Four columns from 850, two from 520. These limits are lower than in the other four-tile
    // grids, as the text stands beside a small icon in short, flat tiles.
    auto *grid = new showcase::TileGridLayout({{850, 4}, {520, 2}}, 10, tiles);
    for (const JourneyStep &step : steps) {
        QFrame *tile = showcase::tintedFrame(kGold, 16, 10, 40);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 11, 12, 11);
        row->setSpacing(10);
        row->addWidget(icons::label(step.icon, kGold, 22, tile), 0, Qt::AlignTop);
        auto *stack = new QVBoxLayout;
        stack->setSpacing(3);
        stack->addWidget(label(phrase(step.title), tile, pt(9.6), true, ink));
        stack->addWidget(label(phrase(step.body), tile, pt(8.3),
                               false, kGrey));
        // Keeps title and description together at the top, level with the icon, which is aligned
        // to the top as well; without it a taller tile would pull the two lines apart.
        stack->addStretch(1);
        row->addLayout(stack, 1);
        grid->addWidget(tile);
    }
    column->addWidget(tiles);
    return card;
}

// Introduces the form that the user fills in, with an icon, two lines of text and, on wider
// windows, an arrow pointing down. It has no link to the form's state and needs no refresh.
QWidget *BusinessSetupScreen::_registrationHeader()
{
    const bool light = lightTheme();
    QFrame *header = surfaceCard("registrationHeader", light, 22, rgba(kGold, 80));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    row->addWidget(goldSquare(glyph::personAdd, 44));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(label(shown(QStringLiteral("ئێستا هەژمارەکەت دروست بکە"), QStringLiteral("أنشئ حسابك الآن"), QStringLiteral("Create your professional workspace")),
                           header, pt(13), true, light ? QColor(0x11, 0x11, 0x11) : kInk));
    texts->addWidget(label(shown(QStringLiteral("تەنها یەک جار؛ دواتر ڕاستەوخۆ لە پەڕەی Login دەچیتە ژوورەوە."),
                                 QStringLiteral("مرة واحدة فقط؛ بعد ذلك ستستخدم شاشة تسجيل الدخول مباشرة."),
                                 QStringLiteral("One-time onboarding. After setup, you will use the secure Login portal directly.")),
                           header, pt(8.6), false, kGrey));
    row->addLayout(texts, 1);
    // The arrow is decoration, so at 720 and below it is not created at all and the texts get its
    // space. Code that looks it up by its object name must expect to find nothing on a narrow
    // window.
    if (window()->width() > 720) {
        QLabel *arrow = icons::label(glyph::arrowDown, kGold, 26, header);
        arrow->setObjectName(QStringLiteral("registrationArrow"));
        row->addWidget(arrow);
    }
    return header;
}
