/*
 * Puts a five-tab page on country profiles, currencies, languages and compliance adapters into a
 * shared frame, which receives the tab builders, a header band and a reader for the data. A read
 * collects eight results into one Lists value, and a separate landing step moves that value into
 * m_lists. Text widgets mostly take closures instead of finished strings, so what they show comes
 * from the language and m_lists of the moment the closure runs. Writes go through writeThenReload,
 * which relies on attempt to turn an exception into a message, and the report export uses attempt
 * in the same way. The overview's texts read the active profile, so a landing that holds one must
 * come before they are evaluated.
 */
#include "screens/globalization/globalization_control_center_screen.h"

#include "screens/common/after_write.h"

#include "state/app_state.h"
#include "core/i18n/service_messages.h"
#include "core/app_version.h"
#include "core/errors.h"
#include "core/format/bidi_text.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "services/pdf/globalization_pdf_service.h"
#include "services/pdf/pdf_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_alignment.h"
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

// Takes the font by value, so the caller's font stays as it was until the result is set on a
// widget. The font needs a point size: one sized in pixels reports -1 here, and the product would
// be no usable size. A 10 pt font with factor 1.35 becomes 13.5 pt.
QFont scaled(QFont font, double factor, bool bold)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

// A missing column and a database NULL both come back as an empty string, so callers need one
// emptiness test instead of two. The column name is read as Latin-1.
QString text(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

} // namespace

// An initial tab outside the range is pulled to the nearest end: -1 opens tab 0 and 9 opens tab 4.
// The upper bound belongs to the five entries given to setUp below and has to change together with
// them.
GlobalizationControlCenterScreen::GlobalizationControlCenterScreen(AppState &state, int initialTab, QWidget *parent)
    : CentreFrame(state, QStringLiteral("global"), parent)
    , m_tab(std::clamp(initialTab, 0, 4))
{
    setObjectName(QStringLiteral("globalizationCenter"));
    failureText()->setObjectName(QStringLiteral("globalErrorText"));
    // A crossed-out globe over a read that failed.
    setFailureIcon(0xf1ca);
    // Showing the finished report is a callback, so exportReport only hands over bytes and a
    // document number and does not depend on the preview. It captures the page, which also serves
    // as the parent of the preview.
    presentReport = [this](const QByteArray &bytes, const QString &number) {
        PdfService::previewBytes(this, bytes, number,
                                 tr_(QStringLiteral("ڕاپۆرتی ئامادەیی جیهانی")), GlobalizationPdfService::fileNamePrefix);
    };
    // Wraps the Kurdish key in a closure, so tr_ runs when the label is asked for and not once
    // while the list is being built. A finished string here would stay in the language the page
    // was opened in.
    const auto label = [](const QString &kurdish) { return [kurdish] { return tr_(kurdish); }; };
    // The position in this list is the tab index that m_tab refers to, so index 2 is the money
    // tab. Reordering the entries changes which tab a caller's initialTab opens.
    setUp({
              {0xe871, label(ZELTO_I18N("پوختە")), [this] { return overviewTab(); }},
              {0xe55f, label(ZELTO_I18N("وڵاتەکان")), [this] { return marketsTab(); }},
              {0xe227, label(ZELTO_I18N("دراو [money]")), [this] { return moneyTab(); }},
              {icons::glyph::translate, label(ZELTO_I18N("زمان [languages]")), [this] { return languagesTab(); }},
              {icons::glyph::shield, label(ZELTO_I18N("پابەندی")), [this] { return complianceTab(); }},
          },
          ZeltoColors::accent);
    tabs()->setCurrentIndex(m_tab);
}

// Applies m_tab to the tab widget again. The check on tabs() makes a call without a tab widget do
// nothing.
void GlobalizationControlCenterScreen::rowsLanded()
{
    if (tabs())
        tabs()->setCurrentIndex(m_tab);
}

// Tries three answers in turn: a known word group, the adapter name pattern, and finally the word
// unchanged. The last step means an unknown stored value still appears on the page instead of
// turning blank.
QString GlobalizationControlCenterScreen::storedWord(const QString &word) const
{
    const QString language = ZeltoI18n::normalizeLanguage(m_state.language());
    // The lookup key is trimmed and lower-cased so that spacing and case in the stored value do
    // not matter, but in English the word is returned exactly as stored, with its own capitals.
    if (const auto forms = ZeltoStoredWords::groupForms(QStringLiteral("global_word"), word.trimmed().toLower()))
        return language == QLatin1String("en") ? word : forms->in(language);
    // The seeded compliance adapters are named "<country> — accountant-reviewed export".
    static const QString reviewed = QString::fromUtf8(" — accountant-reviewed export");
    // The suffix holds an em dash, which is outside Latin-1, hence fromUtf8 above. Sizes are
    // counted in QChars and not bytes: "Iraq — accountant-reviewed export" has 33, the suffix 29,
    // which leaves the 4 of "Iraq".
    if (word.endsWith(reviewed)) {
        const QString country = word.left(word.size() - reviewed.size());
        // The name must equal name_en exactly, including case. Without such a country the loop
        // ends and the whole stored word is returned untranslated, so a half-translated name never
        // appears.
        for (const QVariantMap &row : m_lists.countries) {
            if (row.value(QStringLiteral("name_en")).toString() == country) {
                const QString name = GlobalizationService::localizedCountryName(row, m_state.language());
                // A country row with a blank localized name keeps the English name taken from the
                // word, so the translated suffix never stands alone.
                return (name.trimmed().isEmpty() ? country : name)
                     + QStringLiteral(" ") + tr_(QStringLiteral("— هەناردەی پێداچووەوە لەلایەن ژمێریار"));
            }
        }
    }
    return word;
}

// Never returns an empty string: an owner email that is blank or only spaces gives the fixed name
// "local-user".
QString GlobalizationControlCenterScreen::actor() const
{
    const QString email = m_state.ownerEmail.trimmed();
    return email.isEmpty() ? QStringLiteral("local-user") : email;
}

// Dereferences the service held by the app state without a check, so that pointer must be set
// before this is called. The background rows do not come this way: reading() builds its own
// service on the database it is given.
GlobalizationService &GlobalizationControlCenterScreen::service() const
{
    return *m_state.globalization;
}

// Gives "USD • US Dollar" in English and plain "USD" in any other language or when the English
// name is blank. The language is compared with "en" as it stands, without the normalizing that
// storedWord does, so the caller passes a normalized code.
QString GlobalizationControlCenterScreen::currencyLabel(const QVariantMap &currency, const QString &language)
{
    const QString code = text(currency, "code");
    const QString name = text(currency, "name_en").trimmed();
    if (language == QLatin1String("en") && !name.isEmpty())
        return code + QStringLiteral(" • ") + name;
    return code;
}

// Commas are dropped as thousands separators and never read as a decimal sign: "1,450.5" gives
// 1450.5. Empty or non-numeric input gives nullopt. There is no range check, so zero and negative
// numbers come back as values and the caller has to decide on them.
std::optional<double> GlobalizationControlCenterScreen::parseRate(const QString &typed)
{
    bool ok = false;
    const double value = QString(typed).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Works in two stages. The outer function reads from the database it is handed and leaves the
// page's members alone; m_lists changes only when the returned landing is called. If one of the
// reads throws, no landing exists and the page keeps its previous lists.
CentreFrame::Read GlobalizationControlCenterScreen::reading()
{
    return [this](DatabaseService &database) -> Landing {
        GlobalizationService s(database);
        // The values are matched to the fields of Lists by position, so this order must follow the
        // struct. Braces also guarantee that the calls run from left to right.
        auto read = std::make_shared<Lists>(Lists{s.activeProfile(), s.countries(), s.currencies(), s.languagePacks(),
                                                  s.exchangeRates(), s.adapters(), s.documentProfiles(),
                                                  s.revaluationRuns()});
        // The shared pointer lets the closure be copied without copying the lists. Moving out of
        // it empties the shared value, so a landing is good for one call. All lists are replaced
        // together, which keeps the profile and the rows from the same read.
        return [this, read] { m_lists = std::move(*read); };
    };
}

QWidget *GlobalizationControlCenterScreen::makeHero()
{
    auto *band = new QWidget;
    // The title bar with the report and refresh actions.
    auto *bar = new QHBoxLayout(band);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(inkIcon(0xe894, ZeltoColors::accent, 30, band));
    auto *title = liveText([] { return tr_(QStringLiteral("ناوەندی جیهانیکردن")); }, band);
    title->setObjectName(QStringLiteral("globalTitle"));
    title->setFont(scaled(title->font(), 1.35, true));
    bar->addWidget(title, 1);
    auto *pdf = new QToolButton(band);
    pdf->setObjectName(QStringLiteral("globalReport"));
    icons::setButtonIcon(pdf, 0xe415, ZeltoColors::accent, 22);
    // This tooltip is the same in every language, so it is set once, while the refresh button's
    // tooltip is registered as a live part and translated on each run.
    pdf->setToolTip(QStringLiteral("PDF"));
    connect(pdf, &QToolButton::clicked, this, [this] { exportReport(); });
    bar->addWidget(pdf);
    auto *refresh = new QToolButton(band);
    refresh->setObjectName(QStringLiteral("globalRefresh"));
    icons::setButtonIcon(refresh, icons::glyph::refresh, ZeltoColors::accent, 22);
    live_part::add(refresh, [refresh] { refresh->setToolTip(tr_(QStringLiteral("نوێکردنەوە"))); });
    // Refresh starts another load() of the frame and does not touch m_lists itself.
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    bar->addWidget(refresh);
    return band;
}

// A failure is normally anchored at refusalAnchor(), and onPage overrides that to put it on the
// page itself. Success messages go to the page in either case.
void GlobalizationControlCenterScreen::message(const QString &shown, bool error, bool onPage)
{
    // Bold black on red for a failure, on green otherwise.
    MessageBar::Look look;
    look.tone = error ? MessageBar::Tone::error : MessageBar::Tone::success;
    look.ink = ZeltoColors::inkOnAccent;
    MessageBar::showRaw(error && !onPage ? refusalAnchor() : this, shown, look);
}

// Tells the caller three outcomes apart: refused, saved, and saved while the lists could not be
// read again. The last one matters because the data is already stored, so a form that treated it
// as a refusal would invite the same entry twice.
GlobalizationControlCenterScreen::Written GlobalizationControlCenterScreen::writeThenReload(const std::function<void()> &write)
{
    QPointer<GlobalizationControlCenterScreen> self(this);
    // The write runs first and the page pointer is tested after it, because the page may be
    // destroyed while the write runs. In that case m_state, a member reference, must not be
    // touched any more, and the call ends with refused.
    if (!attempt(write) || !self)
        return Written::refused;
    // An empty text means the reload worked. Any other text is the message for the user, and it is
    // shown on the page because the form it would otherwise be anchored to is about to close.
    const QString savedBut = after_write::reload(m_state);
    if (savedBut.isEmpty())
        return Written::saved;
    // The form that asked for the write closes: the page says what became of it.
    if (self)
        message(savedBut, true, true);
    return Written::savedButNotReloaded;
}

// Runs the action at once, on the caller's stack, so closures that capture locals by reference are
// fine here. True means it returned normally. Exceptions not derived from std::exception are not
// caught and travel on to the caller.
bool GlobalizationControlCenterScreen::attempt(const std::function<void()> &action)
{
    QPointer<GlobalizationControlCenterScreen> self(this);
    try {
        action();
        return true;
    } catch (const std::exception &error) {
        // The action may have outlived the page, so the message is skipped when the page is gone,
        // while the failure is still reported through the return value.
        if (self)
            message(ZeltoServiceMessages::forPerson(error, m_state.language()), true);
        return false;
    }
}

// ---- display elements ----

QColor GlobalizationControlCenterScreen::ink(const QColor &color)
{
    // Lightness runs from 0 to 255, so anything above 128 counts as a light window. There the
    // colour is darkened by a factor of 1.65, which takes a brightness of 165 down to 100; on a
    // dark window it is used as given.
    const bool light = QApplication::palette().color(QPalette::Window).lightness() > 128;
    return light ? color.darker(165) : color;
}

namespace {

// A secondary text in the theme's grey, following a theme switch.
void greyed(QLabel *label)
{
    // The grey is looked up inside the closure. Computing it outside would freeze the colour of
    // the theme that was active when the label was made.
    live_part::add(label, [label] {
        live_part::setSheet(label, QStringLiteral("color: %1;").arg(ZeltoContrast::mutedText().name()));
    });
}

} // namespace

// The label keeps the function, not its result, and calls it on each run of the live part.
// Whatever the function captures by reference must therefore live as long as the label does.
QLabel *GlobalizationControlCenterScreen::liveText(Live text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // A right-to-left text that opens with a Latin word ("ZELTO ـی جیهانی") still reads from the right.
    live_part::add(label, [label, text = std::move(text)] { label->setText(format::pageParagraph(text())); });
    // A figure or code isolated whole gives the label no direction of its own: it follows the page.
    pageAlignment::follow(label, label->alignment());
    return label;
}

// ink() depends on the window palette, so the colour is worked out again in the live part. The
// closure keeps the original colour, because darkening an already darkened one would shift it
// further with each run.
QLabel *GlobalizationControlCenterScreen::inkIcon(char16_t glyph, const QColor &color, int size, QWidget *parent)
{
    QLabel *label = icons::label(glyph, ink(color), size, parent);
    live_part::add(label, [label, glyph, color, size] { icons::setLabelGlyph(label, glyph, ink(color), size); });
    return label;
}

QWidget *GlobalizationControlCenterScreen::scrollBody(const QList<QWidget *> &children)
{
    return form_ui::scrollColumn(children, QMargins(8, 10, 8, 40), 10);
}

// The style selector names the object, which keeps the border off nested frames; QLabel is a
// QFrame too and would otherwise get one. Renaming the frame afterwards would lose the border. A
// null objectName gives "globalCard".
QWidget *GlobalizationControlCenterScreen::card(const QColor &outline, const char *objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(QString::fromLatin1(objectName ? objectName : "globalCard"));
    // The property holds the outline as #RRGGBB without alpha, while the style sheet uses the
    // #AARRGGBB form so that a translucent outline stays translucent.
    frame->setProperty("outline", outline.name());
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 15px; }")
                             .arg(frame->objectName(), outline.name(QColor::HexArgb)));
    return frame;
}

QWidget *GlobalizationControlCenterScreen::sectionBox(Live title, QWidget *child)
{
    QWidget *frame = card(tinted(ZeltoColors::muted, 0.45), "globalSection");
    // Edits the text that card() wrote, so it depends on the exact words "border-radius: 15px"
    // there. If card() changes its radius, this replacement finds nothing and the section silently
    // takes the card's new value.
    frame->setStyleSheet(frame->styleSheet().replace(QStringLiteral("border-radius: 15px"), QStringLiteral("border-radius: 18px")));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    auto *heading = liveText(std::move(title), frame);
    heading->setFont(scaled(heading->font(), 1.1, true));
    column->addWidget(heading);
    auto *line = new QFrame(frame);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(tinted(ZeltoColors::muted, 0.4).name(QColor::HexArgb)));
    column->addWidget(line);
    column->addWidget(child);
    return frame;
}

// Label and value have equal stretch, so they share the width of the row and the values line up
// from one row to the next.
QWidget *GlobalizationControlCenterScreen::dataRow(Live label, Live value)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("globalDataRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(8);
    auto *name = liveText(std::move(label), row);
    name->setObjectName(QStringLiteral("dataLabel"));
    QFont semiBold = name->font();
    semiBold.setWeight(QFont::DemiBold);
    name->setFont(semiBold);
    greyed(name);
    layout->addWidget(name, 1);
    // Isolating the value keeps a code or figure, such as "en • en-US", from being reordered by
    // the right-to-left text around it.
    auto *shown = liveText([value = std::move(value)] { return isolated(value()); }, row);
    shown->setObjectName(QStringLiteral("dataValue"));
    shown->setFont(scaled(shown->font(), 1.0, true));
    shown->setWordWrap(true);
    // Trailing instead of right: the value sits at the end of the reading direction, which is the
    // left edge on a Kurdish page.
    shown->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    layout->addWidget(shown, 1);
    return row;
}

QColor GlobalizationControlCenterScreen::badgeInk(const QColor &color)
{
    // Dark enough (or light enough) for the tint under it, whatever band the badge stands on.
    return ZeltoContrast::readable(color, 7.0);
}

QWidget *GlobalizationControlCenterScreen::statusBadge(Live shown, const QColor &color)
{
    QLabel *badge = liveText([shown = std::move(shown)] { return isolated(shown()); });
    badge->setObjectName(QStringLiteral("globalBadge"));
    // Keeps the colour that was asked for, because the ink in the style sheet is adjusted for
    // contrast and no longer tells which colour the badge stands for.
    badge->setProperty("badgeColor", color.name());
    // A tinted pill with the word in its colour, kept legible on the theme's ground.
    live_part::add(badge, [badge, color] {
        live_part::setSheet(badge, QStringLiteral("QLabel#globalBadge { background: %1; color: %2; border: 1px solid %3; "
                                                  "border-radius: 20px; padding: 2px 9px; font-weight: 700; }")
                                       .arg(tinted(color, 0.12).name(QColor::HexArgb), badgeInk(color).name(),
                                            tinted(color, 0.35).name(QColor::HexArgb)));
    });
    // Stops a layout from stretching the badge beyond its size hint, which would turn the pill
    // into a wide bar.
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    return badge;
}

// The frame's border and fill are fixed when it is built, while the heading and body colours are
// registered as live parts, since their legibility depends on the theme. A null objectName gives
// "globalNotice".
QWidget *GlobalizationControlCenterScreen::notice(char16_t icon, const QColor &color, Live title, Live body,
                                                  const char *objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(QString::fromLatin1(objectName ? objectName : "globalNotice"));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 15px; background: %3; }")
                             .arg(frame->objectName(), tinted(color, 0.25).name(QColor::HexArgb),
                                  tinted(color, 0.075).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(inkIcon(icon, color, 26, frame), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    auto *heading = liveText(std::move(title), frame);
    heading->setObjectName(QStringLiteral("noticeTitle"));
    heading->setFont(scaled(heading->font(), 1.05, true));
    heading->setWordWrap(true);
    live_part::add(heading, [heading, color] {
        live_part::setSheet(heading, QStringLiteral("color: %1;").arg(ZeltoContrast::readable(color).name()));
    });
    column->addWidget(heading);
    auto *text = liveText(std::move(body), frame);
    text->setObjectName(QStringLiteral("noticeBody"));
    text->setWordWrap(true);
    greyed(text);
    column->addWidget(text);
    row->addLayout(column, 1);
    return frame;
}

QWidget *GlobalizationControlCenterScreen::tag(char16_t icon, Live shown)
{
    auto *chip = new QFrame;
    chip->setObjectName(QStringLiteral("globalTag"));
    chip->setStyleSheet(QStringLiteral("QFrame#globalTag { border: 1px solid %1; border-radius: 20px; }")
                            .arg(tinted(ZeltoColors::accent, 0.6).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(5);
    row->addWidget(inkIcon(icon, ZeltoColors::accent, 14, chip));
    auto *label = liveText([shown = std::move(shown)] { return isolated(shown()); }, chip);
    label->setObjectName(QStringLiteral("tagText"));
    label->setFont(scaled(label->font(), 0.95, true));
    row->addWidget(label);
    return chip;
}

QWidget *GlobalizationControlCenterScreen::metric(char16_t icon, Live value, Live label, const QColor &color)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("globalMetric"));
    tile->setStyleSheet(QStringLiteral("QFrame#globalMetric { border: 1px solid %1; border-radius: 17px; }")
                            .arg(tinted(color, 0.28).name(QColor::HexArgb)));
    tile->setMinimumHeight(84);
    auto *row = new QHBoxLayout(tile);
    row->addWidget(form_ui::iconTile(icon, color, tile));
    auto *column = new QVBoxLayout;
    // The value is a function as well, so a tile built before the rows land can show the new
    // figure later without being rebuilt.
    auto *number = liveText([value = std::move(value)] { return isolated(value()); }, tile);
    number->setObjectName(QStringLiteral("metricValue"));
    number->setFont(scaled(number->font(), 1.6, true));
    column->addWidget(number);
    auto *caption = liveText(std::move(label), tile);
    caption->setObjectName(QStringLiteral("metricLabel"));
    caption->setWordWrap(true);
    greyed(caption);
    column->addWidget(caption);
    row->addLayout(column, 1);
    return tile;
}

QWidget *GlobalizationControlCenterScreen::emptyBox(Live shown)
{
    QWidget *frame = card(tinted(ZeltoColors::muted, 0.5), "globalEmpty");
    auto *column = new QVBoxLayout(frame);
    auto *label = liveText(std::move(shown), frame);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    greyed(label);
    column->addWidget(label);
    return frame;
}

// The subtitle may be an empty function and the action a null pointer; each is then left out and
// takes no space. A given action is adopted by the row through its layout.
QWidget *GlobalizationControlCenterScreen::headingRow(Live title, Live subtitle, QWidget *action)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 6, 0, 0);
    auto *column = new QVBoxLayout;
    auto *heading = liveText(std::move(title), box);
    heading->setObjectName(QStringLiteral("headingTitle"));
    heading->setFont(scaled(heading->font(), 1.15, true));
    column->addWidget(heading);
    if (subtitle) {
        auto *sub = liveText(std::move(subtitle), box);
        sub->setWordWrap(true);
        column->addWidget(sub);
    }
    row->addLayout(column, 1);
    if (action)
        row->addWidget(action, 0, Qt::AlignVCenter);
    return box;
}

// onPress must hold a callable, since calling an empty std::function throws on the click. With
// filled false the button keeps the application's own style, though the icon is still drawn in the
// ink meant for an accent fill.
QPushButton *GlobalizationControlCenterScreen::button(char16_t icon, Live label, const char *objectName,
                                                      std::function<void()> onPress, bool filled)
{
    auto *push = new QPushButton;
    live_part::add(push, [push, label = std::move(label)] { push->setText(label()); });
    push->setObjectName(QString::fromLatin1(objectName));
    // Buttons are drawn on the accent fill of the theme.
    icons::setButtonIcon(push, icon, ZeltoColors::inkOnAccent, 16);
    if (filled)
        push->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; "
                                           "padding: 6px 14px; font-weight: 700; }")
                                .arg(ZeltoColors::accent.name(), ZeltoColors::inkOnAccent.name()));
    // The page is the context object, so the connection ends with the page and a press cannot
    // reach it after its destruction.
    QObject::connect(push, &QPushButton::clicked, this, [onPress] { onPress(); });
    return push;
}

// Text and colours are set once, because a code is the same in every language and the badge brings
// its own background in any theme.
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
                                                 QWidget *content, const QString &confirm,
                                                 const std::function<bool()> &save)
{
    return runDialog(dialog, objectName, title, content, confirm, 480, save);
}

// The dialog belongs to the caller, who can still read its fields after this returns. Title and
// confirm are finished strings in the current language, unlike the live texts of the page.
bool GlobalizationControlCenterScreen::runDialog(QDialog &dialog, const char *objectName, const QString &title,
                                                 QWidget *content, const QString &confirm, int width,
                                                 const std::function<bool()> &save)
{
    dialog.setObjectName(QString::fromLatin1(objectName));
    dialog.setModal(true);
    dialog.setWindowTitle(title);
    // Qt does not pass a layout direction on to child windows, so without this the dialog would
    // not follow a right-to-left page.
    dialog.setLayoutDirection(layoutDirection());
    dialog.setMinimumWidth(width);
    auto *heading = new QLabel(title, &dialog);
    heading->setFont(scaled(heading->font(), 1.15, true));
    const form_ui::FormSheet sheet = form_ui::layOutFormSheet(
        dialog, heading, content, new QPushButton(tr_(QStringLiteral("پاشگەزبوونەوە"))), new QPushButton(confirm), true,
        false);
    // The save callback reports success as a bool and is tied to the confirm button; the result of
    // the whole exchange is what the caller gets.
    return saveFromSheet(dialog, sheet.confirm, save);
}

// ---- overview and report ----

QWidget *GlobalizationControlCenterScreen::overviewTab()
{
    // Made once; every part reads the profile and lists as they stand when the page is shown.
    const auto profile = [this]() -> const GlobalBusinessProfile & { return *m_lists.profile; };
    // profile() dereferences m_lists.profile without a check, so this and the other closures using
    // it may run only once a profile has landed. With no matching country the row stays empty, and
    // a blank name falls back to the country code.
    const auto countryName = [this, profile] {
        QVariantMap countryRow;
        for (const QVariantMap &row : m_lists.countries) {
            if (text(row, "country_code") == profile().countryCode)
                countryRow = row;
        }
        const QString name = GlobalizationService::localizedCountryName(countryRow, m_state.language());
        return name.trimmed().isEmpty() ? profile().countryCode : name;
    };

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
    auto *heroTitle = liveText([] { return tr_(QStringLiteral("ZELTO ـی جیهانی")); }, hero);
    heroTitle->setFont(scaled(heroTitle->font(), 1.3, true));
    titles->addWidget(heroTitle);
    auto *heroSub = liveText(
        [] { return tr_(QStringLiteral("پەکەجی وڵات • پەکەجی زمان • چەند دراو • بەستەری پابەندی")); }, hero);
    heroSub->setWordWrap(true);
    titles->addWidget(heroSub);
    heroRow->addLayout(titles, 1);
    heroRow->addWidget(statusBadge([] { return QLatin1Char('v') + core::globalVersion; }, ZeltoColors::green), 0,
                       Qt::AlignTop);
    heroColumn->addLayout(heroRow);
    auto *tags = new form_ui::FlowRow(hero);
    tags->setObjectName(QStringLiteral("globalTags"));
    tags->add(tag(0xe55f, countryName));
    tags->add(tag(0xe227, [profile] { return profile().baseCurrency + QLatin1Char(' ') + tr_(QStringLiteral("بنەڕەت")); }));
    tags->add(tag(0xe6c4, [profile] {
        return profile().reportingCurrency + QLatin1Char(' ') + tr_(QStringLiteral("ڕاپۆرت [reporting currency]"));
    }));
    tags->add(tag(0xe192, [profile] { return profile().timeZone; }));
    tags->add(tag(icons::glyph::translate, [profile] { return profile().uiLanguage.toUpper(); }));
    heroColumn->addWidget(tags);

    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("globalMetrics"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The closure refers to the list itself, not to a copy. A landing assigns into the same
    // m_lists members, so the reference stays good and the count follows each reload. Pass members
    // only; a temporary list would leave it dangling.
    const auto count = [](const Rows &rows) { return [&rows] { return QString::number(rows.size()); }; };
    QList<QWidget *> tiles{
        metric(0xe55f, count(m_lists.countries), [] { return tr_(QStringLiteral("پڕۆفایلی وڵات")); },
               ZeltoColors::accent),
        metric(0xe227, count(m_lists.currencies), [] { return tr_(QStringLiteral("دراوە تۆمارکراوەکان")); },
               ZeltoColors::green),
        metric(
            icons::glyph::translate,
            [this] {
                int enabled = 0;
                // Only the number 1 counts as enabled; a missing or NULL column reads as 0. Packs
                // with 1, 0 and 1 give "2".
                for (const QVariantMap &row : m_lists.languagePacks)
                    enabled += row.value(QStringLiteral("is_enabled")).toInt() == 1 ? 1 : 0;
                return QString::number(enabled);
            },
            [] { return tr_(QStringLiteral("زمانە چالاکەکان")); }, ZeltoColors::blue),
        metric(icons::glyph::shield, count(m_lists.adapters), [] { return tr_(QStringLiteral("بەستەری پابەندی")); },
               ZeltoColors::purple),
    };
    // The grid takes the columns of the width the page has when it is shown.
    live_part::add(grid, [this, grid, layout, tiles] {
        // Before the page is visible its width says nothing useful, so 1000 is assumed. Once
        // visible, 40 is taken off: a page 840 wide is measured as 800. The result is used as a
        // divisor below and must be at least 1.
        const int columns = metricColumns(width() > 0 && isVisible() ? width() - 40 : 1000);
        // The last column count is kept as a property on the grid, where an unset one reads as 0,
        // so the first run does lay out the tiles. Later runs with the same count leave the layout
        // alone.
        if (grid->property("columns").toInt() == columns)
            return;
        grid->setProperty("columns", columns);
        // Fills row by row: with two columns, tile 3 goes to row 1, column 1. Adding a tile that
        // is already in the layout moves it, so no tile appears twice after a change of columns.
        for (int i = 0; i < tiles.size(); ++i)
            layout->addWidget(tiles[i], i / columns, i % columns);
    });

    auto *configuration = new QWidget;
    auto *rows = new QVBoxLayout(configuration);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(dataRow([] { return tr_(QStringLiteral("وڵات")); }, [profile] { return profile().countryCode; }));
    rows->addWidget(dataRow([] { return tr_(QStringLiteral("زمان / ڕێکخستنی ناوچەیی")); },
                            [profile] { return profile().uiLanguage + QStringLiteral(" • ") + profile().localeTag; }));
    rows->addWidget(dataRow([] { return tr_(QStringLiteral("دراوە ڕێگەپێدراوەکان")); },
                            [profile] { return profile().allowedCurrencies.join(QStringLiteral(" • ")); }));
    rows->addWidget(dataRow([] { return tr_(QStringLiteral("بەروار و کات")); },
                            [profile] { return profile().datePattern + QStringLiteral(" • ") + profile().timePattern; }));
    rows->addWidget(dataRow([] { return tr_(QStringLiteral("ناوچەی باج")); },
                            [profile] { return profile().taxJurisdictionCode; }));
    // The adapter code is shown as stored, but the mode is a stored English word and goes through
    // storedWord to be translated.
    rows->addWidget(dataRow([] { return tr_(QStringLiteral("وەسڵی ئەلیکترۆنی")); }, [this, profile] {
        return profile().complianceAdapterCode + QStringLiteral(" • ") + storedWord(profile().eInvoiceMode);
    }));

    return scrollBody(
        {hero, grid,
         notice(
             icons::glyph::shield, ZeltoColors::green, [] { return tr_(QStringLiteral("پاراستنی دەفتەری بنەڕەت")); },
             [] {
                 return tr_(QStringLiteral("دوای یەکەم تۆماری دارایی دراوی بنەڕەت قوفڵ دەبێت. گۆڕینی وڵات یان زمان "
                                           "هەرگیز باڵانس و نرخە مێژووییەکان دووبارە نانووسێتەوە."));
             },
             "overviewLedgerNotice"),
         notice(
             icons::glyph::warning, ZeltoColors::orange, [] { return tr_(QStringLiteral("پابەندی بەبێ گومان")); },
             [] {
                 return tr_(QStringLiteral("هیچ نرخێکی باج یان بەستەرێکی حکومی بە گومان دانانرێت. هەموو بازاڕێک تەنها بە "
                                           "هەناردە دەست پێدەکات تا پڕۆفایلێکی فەرمی و بەستەرێکی پشتڕاستکراو ڕێک دەخرێت."));
             },
             "overviewComplianceNotice"),
         sectionBox([] { return tr_(QStringLiteral("ڕێکخستنی چالاک")); }, configuration)});
}

// Without a landed profile there is nothing to report on, so the button does nothing. Building and
// showing the report both run inside attempt, so a failure in either becomes a message.
void GlobalizationControlCenterScreen::exportReport()
{
    if (!m_lists.profile)
        return;
    QPointer<GlobalizationControlCenterScreen> self(this);
    attempt([&] {
        GlobalizationPdfService::ReadinessInput input;
        input.profile = *m_lists.profile;
        // The country stays an empty row when no code matches the profile, and the report is still
        // built.
        for (const QVariantMap &row : m_lists.countries) {
            if (text(row, "country_code") == m_lists.profile->countryCode)
                input.country = row;
        }
        // The audit chain is verified now, through the live service, whereas the lists are those
        // of the last landing. The report thus pairs a fresh check with the rows the page is
        // showing.
        input.auditChainValid = service().verifyAuditChain();
        input.currencies = m_lists.currencies;
        input.languagePacks = m_lists.languagePacks;
        input.adapters = m_lists.adapters;
        input.documentProfiles = m_lists.documentProfiles;
        input.language = m_state.language();
        input.businessName = m_state.shopName;
        const QByteArray bytes = GlobalizationPdfService::buildReadinessReport(input);
        // Checked again because the page may have gone while the report was built; presentReport
        // and m_lists are its members and would be gone with it.
        if (self)
            presentReport(bytes, GlobalizationPdfService::documentNumber(*m_lists.profile));
    });
}
