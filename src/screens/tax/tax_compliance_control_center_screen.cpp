/*
 * Draws the tax centre page, a hero band with five tabs, and holds the building blocks for it:
 * section headers, cards, chips, buttons and form dialogs. A read fills a separate set of lists
 * first, and its landing step then moves them into m_lists, which the hero band takes its values
 * from. Texts and colours are mostly passed as functions, so they are worked out from the current
 * lists, language and theme when called, not when the widget is built. Actions go through run or
 * runUnlessCancelled, which report success or failure in the message bar.
 */
#include "screens/tax/tax_compliance_control_center_screen.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "platform/file_dialogs.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "screens/common/disabled_look.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/text.h"
#include "widgets/theme_apply.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSaveFile>
#include <QShortcut>
#include <QToolButton>
#include <QScrollArea>
#include <QFontMetrics>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Pairs a stored status word with its colour. The word is compared as it stands, so it must be
// written here in lower case, the way the rows hold it.
struct StatusColor
{
    const char *word;
    QColor color;
};

const StatusColor statusColors[] = {
    {"finalized", ZeltoColors::green}, {"accepted", ZeltoColors::green},  {"approved", ZeltoColors::green},
    {"filed", ZeltoColors::green},     {"locked", ZeltoColors::green},    {"draft", ZeltoColors::blue},
    {"generated", ZeltoColors::blue},  {"calculated", ZeltoColors::blue}, {"exported", ZeltoColors::accent},
    {"submitted", ZeltoColors::accent}, {"warning", ZeltoColors::error},  {"rejected", ZeltoColors::error},
    {"cancelled", ZeltoColors::error}, {"voided", ZeltoColors::error},
};

} // namespace

// The ink or the light text, whichever stands out more from the colour.
QColor TaxComplianceControlCenterScreen::readableOn(const QColor &color)
{
    // Compares two contrast ratios, each (lighter + 0.05) / (darker + 0.05). With a colour of
    // luminance 0.5, pure white text would give 1.05 / 0.55 = 1.9 and pure black 0.55 / 0.05 = 11,
    // so the dark ink wins. A tie also goes to the ink.
    const double luminance = ZeltoColors::relativeLuminance(color);
    const double onDark = (ZeltoColors::relativeLuminance(ZeltoColors::lightText) + 0.05) / (luminance + 0.05);
    const double onLight = (luminance + 0.05) / (ZeltoColors::relativeLuminance(ZeltoColors::inkOnAccent) + 0.05);
    return onLight >= onDark ? ZeltoColors::inkOnAccent : ZeltoColors::lightText;
}

namespace {

bool darkTheme(const QWidget *widget)
{
    // Lightness runs from 0 to 255, so 128 is the middle. The widget's own palette is asked, which
    // means the answer follows the colours the widget really has.
    return widget->palette().color(QPalette::Window).lightness() < 128;
}

// Tabs as wide as their text in the bold face the chosen tab is drawn in, so that the chosen one
// keeps its margins and the row does not shift when another is chosen.
class BoldWidthTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    // Widens the usual hint by the difference between the bold and the normal width of the label.
    // A text 60 pixels wide that takes 66 in bold adds 6, whether or not the tab is chosen, so
    // choosing it changes no widths.
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        QString shown = tabText(index);
        // A doubled ampersand in a tab's text is drawn as a single one, so it is measured as one
        // too.
        shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
        QFont bold = font();
        bold.setWeight(QFont::Bold);
        const int extra = QFontMetrics(bold).horizontalAdvance(shown) - fontMetrics().horizontalAdvance(shown);
        // Never shrinks a tab, even in a font whose bold face is narrower than the normal one.
        size.rwidth() += std::max(0, extra);
        return size;
    }
};

// Exists because setTabBar is protected in QTabWidget, so only a subclass can put in its own bar.
// It is done in the constructor since Qt requires the bar to be set before any tab is added.
class TaxTabs : public QTabWidget
{
public:
    explicit TaxTabs(QWidget *parent) : QTabWidget(parent) { setTabBar(new BoldWidthTabBar(this)); }
};

} // namespace

TaxComplianceControlCenterScreen::TaxComplianceControlCenterScreen(AppState &state, QWidget *parent)
    : CentreFrame(state, QStringLiteral("tax"), parent)
    , m_service(state.database)
{
    setObjectName(QStringLiteral("taxCentre"));
    auto *tabs = new TaxTabs(this);
    // Every tab has the same padding; the chosen one is underlined in gold, its label gold and bold,
    // the others grey, on the bar's white or night ground.
    const auto colour = [](const QColor &color) { return QStringLiteral("color: %1;").arg(color.name()); };
    // The unchosen tabs carry a transparent border as thick as the chosen tab's gold one; without
    // it the labels would jump by 3 pixels when the choice changes.
    tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 8px 14px; border: none; border-bottom: 3px solid transparent; }"
                                       " QTabBar::tab:selected { border-bottom: 3px solid %1; font-weight: 700; } ")
                            .arg(ZeltoColors::accent.name())
                        + themedSheet({}, QStringLiteral("background: #FFFFFF;"), QStringLiteral("background: #0B141D;"),
                                      QStringLiteral("QTabBar"))
                        + QLatin1Char(' ')
                        + themedSheet({}, colour(ZeltoContrast::mutedText(true)), colour(ZeltoContrast::mutedText(false)),
                                      QStringLiteral("QTabBar::tab:!selected"))
                        + QLatin1Char(' ')
                        + themedSheet({}, colour(ZeltoContrast::accentText(true)), colour(ZeltoContrast::accentText(false)),
                                      QStringLiteral("QTabBar::tab:selected")));
    // Each entry pairs a title with the function that builds the tab's content. The titles are
    // functions too, so that tr_ is asked when the title is needed and not once for good. The
    // order here is the order of the tabs, and rowsLanded counts on the first being the one to
    // open on.
    setUp({
              {0, [] { return tr_(QStringLiteral("پوختە")); }, [this] { return overviewTab(); }},
              {0, [] { return tr_(QStringLiteral("ڕێژە و پڕۆفایل")); },
               [this] { return profilesTab(); }},
              {0, [] { return tr_(QStringLiteral("وەسڵی ئەلیکترۆنی [tab]")); },
               [this] { return documentsTab(); }},
              {0, [] { return tr_(QStringLiteral("Credit/Debit")); },
               [this] { return notesTab(); }},
              {0, [] { return tr_(QStringLiteral("Return و Audit")); },
               [this] { return returnsAuditTab(); }},
          },
          ZeltoColors::accent, tabs);
    setFailureIcon(0xf014);
}

void TaxComplianceControlCenterScreen::rowsLanded()
{
    // Every read draws the page anew, and it opens on its first tab.
    if (tabs())
        tabs()->setCurrentIndex(0);
}

// The match is exact: "draft" gives blue, while "Draft" or a word not in the table gives the muted
// colour. Callers pass the stored word and not its translation.
QColor TaxComplianceControlCenterScreen::statusColor(const QString &status)
{
    for (const StatusColor &entry : statusColors) {
        if (status == QLatin1String(entry.word))
            return entry.color;
    }
    return ZeltoColors::muted;
}

// Turns a row value into a number that can be calculated with. Null, missing or unreadable values
// become 0, and so do infinity and NaN, which would otherwise spread through any sum they enter.
// Numbers stored as text are accepted.
double TaxComplianceControlCenterScreen::n(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

// Cuts towards zero, so 7.9 gives 7. A missing or unreadable id comes out as 0, not as an error,
// so callers must treat 0 as no id.
qint64 TaxComplianceControlCenterScreen::id(const QVariant &value)
{
    return qint64(std::trunc(n(value)));
}

// An owner name made only of spaces counts as empty and gives way to the fixed name, so the result
// is never blank.
QString TaxComplianceControlCenterScreen::actor() const
{
    const QString owner = m_state.ownerName.trimmed();
    return owner.isEmpty() ? QStringLiteral("ZELTO Zuzozuva") : owner;
}

QString TaxComplianceControlCenterScreen::storedWord(const QString &word) const
{
    // English shows the word as stored.
    static const ZeltoStoredWords::Group words(QStringLiteral("tax_word"));
    // Only the lookup uses the trimmed lower-case key. " Draft " is looked up as "draft", but when
    // the group has no form for it the word comes back exactly as stored, spaces and capitals
    // included.
    const QString key = word.trimmed().toLower();
    if (ZeltoI18n::normalizeLanguage(m_state.language()) == QLatin1String("en")
        || !ZeltoStoredWords::groupForms(words.name(), key))
        return word;
    return words.text(key, m_state.language());
}

// Prepares text for display only. In a right-to-left language each line gains an invisible U+200F
// mark, so the result no longer equals the original string and must not be stored or compared.
// Other languages get the text back unchanged.
QString TaxComplianceControlCenterScreen::para(const QString &text) const
{
    if (!ZeltoI18n::isRtl(m_state.language()))
        return text;
    // Every line starts right to left, also when its first word is a code.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line.prepend(QChar(0x200F));
    return lines.join(QLatin1Char('\n'));
}

// Both exchange rates and the language are read from the state at the time of the call, so a text
// function that calls this again picks up changed rates.
QString TaxComplianceControlCenterScreen::money(const QVariant &value) const
{
    return format::localizedDualMoney(n(value), m_state.usdRate, m_state.language(), m_state.tomanPerUsd);
}

QString TaxComplianceControlCenterScreen::amount(const QVariant &value, const QVariant &currency)
{
    return form_ui::isolated(QString::number(n(value), 'f', 2) + QLatin1Char(' ') + currency.toString());
}

// Works in two steps. The outer function reads with a service made on the database it is handed,
// not with m_service, and leaves the page's members alone. The function it returns then puts the
// result into m_lists. If one of the reads throws, no landing is returned and m_lists keeps its
// earlier rows.
CentreFrame::Read TaxComplianceControlCenterScreen::reading()
{
    return [this](DatabaseService &database) -> Landing {
        TaxComplianceService service(database);
        // The values are given by position, so their order must follow the fields of Lists. The
        // shared pointer lets the landing function be copied without copying the rows.
        auto read = std::make_shared<Lists>(Lists{service.dashboard(), service.jurisdictions(), service.taxCodes(),
                                                  service.taxRates(), service.taxExemptions(), service.taxDocuments(),
                                                  service.eInvoices(), service.fiscalNotes(), service.taxReturns(),
                                                  service.auditEvents()});
        // The rows are moved out, so this function is good for one call; a second one would hand
        // over emptied lists.
        return [this, read] { m_lists = std::move(*read); };
    };
}

void TaxComplianceControlCenterScreen::resizeEvent(QResizeEvent *event)
{
    CentreFrame::resizeEvent(event);
    // The tiles follow the window: beside the shell's navigation the page itself is narrower.
    const bool wide = window()->width() >= 1100;
    if (wide == m_wide)
        return;
    // Stored before the checks below, so the new width is remembered even when the page is
    // loading, busy or showing an error and no redraw is made now.
    m_wide = wide;
    if (!isLoading() && loadError().isEmpty() && !isBusy())
        redraw();
}

// Builds the dark band at the top: icon, title, a subtitle from the first jurisdiction, two badges
// and the refresh button. The band keeps its night colours in both themes, which is why its labels
// get a fixed light text colour here.
QWidget *TaxComplianceControlCenterScreen::makeHero()
{
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("taxHero"));
    band->setStyleSheet(QStringLiteral("QFrame#taxHero { border-radius: 18px; background: qlineargradient(x1:0, y1:0, "
                                       "x2:1, y2:1, stop:0 #101B27, stop:1 #1E2C3D); } QFrame#taxHero QLabel { color: %1; }")
                            .arg(ZeltoColors::lightText.name()));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(16, 14, 16, 14);
    auto *badge = icons::label(0xe8e8, ZeltoColors::inkOnAccent, 26, band);
    badge->setFixedSize(46, 46);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(ZeltoColors::accent.name()));
    row->addWidget(badge);
    auto *titles = new QVBoxLayout;
    QLabel *title = liveLabel(kurdish(QStringLiteral("ناوەندی باج و پابەندی یاسایی")), band);
    title->setObjectName(QStringLiteral("taxTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
    titles->addWidget(title);
    QLabel *subtitle = liveLabel([this] {
        // With no jurisdiction stored, or an empty first row, the line falls back to Iraq and
        // "export_only" so that it is never left with gaps. Only the first row is shown, so the
        // order of the list matters.
        const Row first = m_lists.jurisdictions.isEmpty() ? Row() : m_lists.jurisdictions.first();
        const QString name = first.isEmpty() ? tr_(QStringLiteral("عێراق")) : first.value(QStringLiteral("name")).toString();
        const QString mode =
            first.isEmpty() ? QStringLiteral("export_only") : first.value(QStringLiteral("integration_mode")).toString();
        return storedWord(name) + QStringLiteral(" • ") + form_ui::isolated(storedWord(mode)) + QStringLiteral(" • ")
            + form_ui::isolated(QStringLiteral("UBL 2.1"));
    }, band);
    subtitle->setObjectName(QStringLiteral("taxHeroSubtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);

    // Makes a rounded badge whose fill is asked for again each time its function runs, with the
    // text colour chosen to suit that fill. The sheet sits on the badge itself, so its label rule
    // wins over the light text colour set by the band around it.
    const auto heroBadge = [band](Words text, std::function<QColor()> color, const char *objectName) {
        auto *frame = new QFrame(band);
        frame->setObjectName(QString::fromLatin1(objectName));
        auto *line = new QHBoxLayout(frame);
        line->setContentsMargins(8, 4, 10, 4);
        QLabel *label = liveLabel(std::move(text), frame);
        label->setObjectName(QStringLiteral("heroBadgeText"));
        line->addWidget(label);
        live_part::add(frame, [frame, color = std::move(color), name = QString::fromLatin1(objectName)] {
            const QColor fill = color();
            live_part::setSheet(frame, QStringLiteral("QFrame#%1 { background: %2; border-radius: 10px; } QFrame#%1 QLabel { color: %3; }")
                                           .arg(name, fill.name(), readableOn(fill).name()));
        });
        return frame;
    };
    // A dashboard without this value counts as not valid, so the badge shows the problem text and
    // the error colour. The text and the fill both ask this one function and therefore cannot
    // disagree.
    const auto chainValid = [this] { return m_lists.dashboard.value(QStringLiteral("audit_chain_valid")).toBool(); };
    row->addWidget(heroBadge([chainValid] {
                                 return tr_(chainValid() ? QStringLiteral("Audit سالمە")
                                                         : QStringLiteral("کێشەی Audit"));
                             },
                             [chainValid] { return chainValid() ? ZeltoColors::green : ZeltoColors::error; }, "taxAuditBadge"),
                   0, Qt::AlignVCenter);
    row->addWidget(heroBadge(kurdish(QStringLiteral("Export-only")), [] { return ZeltoColors::accent; }, "taxExportBadge"),
                   0, Qt::AlignVCenter);
    auto *refresh = new QToolButton(band);
    refresh->setObjectName(QStringLiteral("taxRefresh"));
    icons::setButtonIcon(refresh, icons::glyph::refresh, ZeltoColors::accent, 22);
    // The button has only an icon, so the tooltip is its one readable name.
    live_part::add(refresh, [refresh] { refresh->setToolTip(tr_(QStringLiteral("نوێکردنەوە [refresh]"))); });
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    trackBusy(refresh);
    row->addWidget(refresh);
    return band;
}

// For actions the person can back out of: the action returns false when nothing was done and true
// when it was. The success text is held by reference, so runWrite has to call the callback before
// it returns.
bool TaxComplianceControlCenterScreen::runUnlessCancelled(const std::function<bool()> &action, const QString &success)
{
    return runWrite(action, [this, &success] { MessageBar::success(this, success); },
                    [this](const std::exception &error) { failure(error); });
}

// For actions that cannot be cancelled. The wrapper returns true whenever the action comes back,
// so throwing is its only way to report that it did not succeed.
bool TaxComplianceControlCenterScreen::run(const std::function<void()> &action, const QString &success)
{
    return runUnlessCancelled(std::function<bool()>([&action] {
                   action();
                   return true;
               }),
               success);
}

void TaxComplianceControlCenterScreen::message(const QString &text, bool error)
{
    // Errors are attached to the refusal anchor and other messages to the page itself. The text is
    // shown as given, so callers translate it first.
    MessageBar::showRaw(error ? refusalAnchor() : this, text, error);
}

// Puts a translated "the action was not done" in front of the error's wording for the person, both
// in the language of the state.
void TaxComplianceControlCenterScreen::failure(const std::exception &error)
{
    message(ZeltoI18n::translateFor(m_state.language(), QStringLiteral("کردارەکە جێبەجێ نەبوو:")) + QLatin1Char(' ')
                + ZeltoServiceMessages::forPerson(error, m_state.language()),
            true);
}

// Returns false when no path was chosen and throws when writing fails, which keeps a cancelled
// save apart from a failed one. The bool fits an action given to runUnlessCancelled.
bool TaxComplianceControlCenterScreen::saveExport(const QByteArray &bytes, const QString &fileName, const QString &extension)
{
    const std::optional<QString> path = FileDialogs::instance().saveFile(
        tr_(QStringLiteral("پاشەکەوتکردنی فایل")), fileName, {extension}, bytes);
    if (!path)
        return false;
    // QSaveFile writes to a temporary file and puts it in place only on commit. After a failed or
    // short write the commit is never reached, so a file already at that path stays as it was.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileSystemError(file.errorString());
    return true;
}

// ---- builders ----

QWidget *TaxComplianceControlCenterScreen::scrollBody(const QList<QWidget *> &children)
{
    return form_ui::scrollColumn(children, QMargins(16, 16, 16, 16), 8);
}

// Keeps the Kurdish source text and translates it at each call, so the same function gives the new
// wording after a change of language.
TaxComplianceControlCenterScreen::Words TaxComplianceControlCenterScreen::kurdish(const QString &text)
{
    return [text] { return tr_(text); };
}

// For text that is already in its final form: it skips tr_ and stays the same in any language.
TaxComplianceControlCenterScreen::Words TaxComplianceControlCenterScreen::fixed(const QString &text)
{
    return [text] { return text; };
}

QWidget *TaxComplianceControlCenterScreen::sectionHeader(const QString &title, const QString &subtitle,
                                                         const QList<QWidget *> &actions)
{
    return sectionHeader(title, kurdish(subtitle), actions);
}

// The box is made without a parent, so the caller must put it into a layout, which then owns it.
// The same holds for the action widgets, which this row takes over. Title and subtitle pass
// through para here, so callers hand them in without direction marks.
QWidget *TaxComplianceControlCenterScreen::sectionHeader(const QString &title, Words subtitle,
                                                         const QList<QWidget *> &actions)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("taxSection"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 4, 0, 8);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    QLabel *heading = liveLabel([this, title] { return para(tr_(title)); }, box);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    heading->setFont(font);
    heading->setWordWrap(true);
    titles->addWidget(heading);
    QLabel *line = liveLabel([this, subtitle = std::move(subtitle)] { return para(subtitle()); }, box);
    line->setObjectName(QStringLiteral("sectionSubtitle"));
    line->setWordWrap(true);
    live_part::add(line, [line] {
        live_part::setSheet(line, QStringLiteral("color: %1; font-weight: 600;").arg(ZeltoContrast::mutedText().name()));
    });
    titles->addWidget(line);
    row->addLayout(titles, 1);
    if (!actions.isEmpty()) {
        row->addSpacing(10);
        // Aligned to the top, so the buttons stay level with the title when a long subtitle wraps
        // onto more lines.
        for (QWidget *action : actions)
            row->addWidget(action, 0, Qt::AlignTop);
    }
    return box;
}

QWidget *TaxComplianceControlCenterScreen::empty(const QString &message)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("taxEmpty"));
    live_part::add(box, [this, box] {
        // The theme is asked of the page and not of the box, which has no parent yet when it is
        // built and so need not have the page's palette.
        live_part::setSheet(box, QStringLiteral("QFrame#taxEmpty { background: %1; border-radius: 16px; }")
                                     .arg(darkTheme(this) ? QStringLiteral("#111C27") : QStringLiteral("#F5F7FA")));
    });
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 24);
    QLabel *label = liveLabel([this, message] { return para(tr_(message)); }, box);
    label->setObjectName(QStringLiteral("taxEmptyText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    live_part::add(label, [label] {
        live_part::setSheet(label, QStringLiteral("color: %1; font-weight: 700;").arg(ZeltoContrast::mutedText().name()));
    });
    column->addWidget(label);
    return box;
}

QWidget *TaxComplianceControlCenterScreen::chip(Words label, std::function<QColor()> color)
{
    auto *chip = new QLabel;
    chip->setObjectName(QStringLiteral("taxChip"));
    chip->setAlignment(Qt::AlignCenter);
    // Text, property and sheet are set by one function, so the word and its colour change
    // together.
    live_part::add(chip, [chip, label = std::move(label), color = std::move(color)] {
        chip->setText(form_ui::isolated(ZeltoI18n::upper(label())));
        // On the status colour at 10 %, bordered in it; the word takes the page's text colour, since
        // the status colour on its own tint would be too faint to read.
        const QColor hue = color();
        // Holds the colour's name, such as "#rrggbb", and not the status word.
        chip->setProperty("status", hue.name());
        // The tint is written with its alpha part; the plain colour name would drop it and fill
        // the chip with the full colour. The border uses the plain name because it is meant to be
        // solid.
        live_part::setSheet(chip, QStringLiteral("QLabel#taxChip { background: %1; border: 1px solid %2; border-radius: 8px; "
                                                 "padding: 3px 7px; font-weight: 900; }")
                                      .arg(tinted(hue, 0.10).name(QColor::HexArgb), hue.name()));
    });
    return chip;
}

// Lays out a badge, a title over a subtitle, and optionally a widget at the side and one
// underneath; either may be null. What the card shows comes from describe, called once per update,
// so icon, colour and texts belong to the same state of the row. The frame has no parent until the
// caller places it.
QWidget *TaxComplianceControlCenterScreen::card(std::function<Card()> describe, QWidget *trailing, QWidget *below)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("taxCard"));
    auto *outer = new QVBoxLayout(frame);
    outer->setContentsMargins(12, 10, 12, 10);
    auto *row = new QHBoxLayout;
    auto *badge = new QLabel(frame);
    badge->setFixedSize(38, 38);
    badge->setAlignment(Qt::AlignCenter);
    row->addWidget(badge, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    auto *titleLabel = new QLabel(frame);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    QFont font = titleLabel->font();
    font.setBold(true);
    titleLabel->setFont(font);
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    auto *sub = new QLabel(frame);
    sub->setObjectName(QStringLiteral("cardSubtitle"));
    sub->setWordWrap(true);
    column->addWidget(sub);
    row->addLayout(column, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignTop);
    outer->addLayout(row);
    if (below)
        outer->addWidget(below);
    live_part::add(frame, [this, frame, badge, titleLabel, sub, describe = std::move(describe)] {
        const Card shown = describe();
        live_part::setSheet(frame, QStringLiteral("QFrame#taxCard { border: 1px solid %1; border-radius: 14px; background: %2; }")
                                       .arg(tinted(shown.color, 0.45).name(QColor::HexArgb),
                                            darkTheme(this) ? ZeltoColors::darkSurface.name() : QStringLiteral("#FFFFFF")));
        // The glyph's sheet gives way to the badge's fill, as on a tile.
        const QString glyph(QChar(shown.icon));
        // The radius of 19 is half of the badge's 38 pixels, which makes it a circle; change both
        // together.
        const QString fill = QStringLiteral("background: %1; border-radius: 19px;").arg(shown.color.name());
        // Skips the work when nothing changed. Glyph and fill are enough to compare, because the
        // glyph's colour depends on the fill alone. The fill must be set last: it is what the next
        // comparison reads back from the sheet.
        if (badge->text() != glyph || badge->styleSheet() != fill) {
            icons::setLabelGlyph(badge, shown.icon, readableOn(shown.color), 20);
            badge->setStyleSheet(fill);
        }
        titleLabel->setText(para(shown.title));
        sub->setText(para(shown.subtitle));
    });
    return frame;
}

// Stacks an amount over its status chip. The status function is copied into both chip functions:
// the word is translated for display, but the colour is looked up by the stored word, since the
// colour table holds no translations.
QWidget *TaxComplianceControlCenterScreen::trailingAmount(Words amountText, Words status)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    QLabel *value = liveLabel(std::move(amountText), box);
    value->setObjectName(QStringLiteral("cardAmount"));
    QFont font = value->font();
    font.setBold(true);
    value->setFont(font);
    column->addWidget(value, 0, Qt::AlignRight);
    column->addWidget(chip([this, status] { return storedWord(status()); }, [status] { return statusColor(status()); }), 0,
                      Qt::AlignRight);
    return box;
}

QPushButton *TaxComplianceControlCenterScreen::action(char16_t icon, const QString &labelKurdish, std::function<void()> onPress,
                                                      const char *objectName, bool filled)
{
    return action(icon, kurdish(labelKurdish), std::move(onPress), objectName, filled);
}

// Makes a button in one of two looks: filled in the accent colour, or outlined. onPress must hold
// a function, because the click calls it without checking. The button has no parent, so it belongs
// to whoever lays it out.
QPushButton *TaxComplianceControlCenterScreen::action(char16_t icon, Words label, std::function<void()> onPress,
                                                      const char *objectName, bool filled)
{
    auto *button = new QPushButton;
    button->setObjectName(QString::fromLatin1(objectName));
    live_part::add(button, [button, label = std::move(label)] { button->setText(label()); });
    icons::setButtonIcon(button, icon, filled ? ZeltoColors::inkOnAccent : ZeltoColors::accent, 16);
    if (filled) {
        live_part::add(button, [button] {
            // The disabled look is spelled out here because the sheet fixes the normal colours,
            // and without the second rule a disabled button would keep them.
            live_part::setSheet(button, QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; "
                                                       "padding: 6px 14px; font-weight: 700; } QPushButton:disabled { "
                                                       "background: %3; color: %4; }")
                                            .arg(ZeltoColors::accent.name(), ZeltoColors::inkOnAccent.name(),
                                                 tinted(ZeltoColors::accent, 0.4).name(QColor::HexArgb),
                                                 ZeltoContrast::mutedText().name()));
        });
    } else {
        // Drawn without a fill: the theme gives it the page's text colour, and the disabled grey when disabled.
        button->setProperty("variant", QStringLiteral("outlined"));
        live_part::add(button, [button] {
            live_part::setSheet(button, QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; "
                                                       "border-radius: 10px; padding: 6px 14px; font-weight: 700; }")
                                                .arg(ZeltoColors::accent.name())
                                            + disabled_look::outlineRule());
        });
    }
    // With the page as the context object, the connection ends when the page is destroyed, so an
    // onPress that uses the page is not called after that.
    connect(button, &QPushButton::clicked, this, [onPress = std::move(onPress)] { onPress(); });
    // Registered with the frame in the same way as the refresh button, so the buttons made here
    // need no busy handling of their own.
    trackBusy(button);
    return button;
}

// Dresses a dialog the caller owns with a heading, the content and the cancel and confirm buttons,
// then hands it to saveFromSheet with the save function and returns its answer. Title and confirm
// text are used as given, so they must already be translated.
bool TaxComplianceControlCenterScreen::form(QDialog &dialog, QWidget *content, const QString &title,
                                            const QString &confirm, int width, const std::function<bool()> &save)
{
    dialog.setModal(true);
    dialog.setWindowTitle(title);
    // Taken from the page, so that the dialog reads in the same direction as the screen it belongs
    // to.
    dialog.setLayoutDirection(layoutDirection());
    dialog.setMinimumWidth(width);
    auto *heading = new QLabel(title, &dialog);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    heading->setFont(font);
    const form_ui::FormSheet sheet =
        form_ui::layOutFormSheet(dialog, heading, content, new QPushButton(tr_(QStringLiteral("پاشگەزبوونەوە"))),
                                 new QPushButton(confirm), true, false);
    return saveFromSheet(dialog, sheet.confirm, save);
}
