/*
 * Builds a five-tab centre for companies and branches, roles and users, recurring documents and
 * projects, portal access, and risk insights. The rows come from reading(), which fills one Lists
 * value on the database it is handed and lands it in m_lists; live parts in the tabs then draw
 * from there. Most buttons open a small form whose answer is parsed, sometimes put before a
 * manager, and written through perform(), which writes, refreshes and then tells the result.
 * Issuing a token, registering a webhook and asking a question go round perform() and catch their
 * own errors, as they do not refresh the page. The company and branch chosen in the first tab are
 * shared state: new branches and new users take them from there, and landed rows set them again.
 */
#include "screens/enterprise/enterprise_intelligence_center_screen.h"
#include "screens/common/after_write.h"

#include "state/app_state.h"
#include "core/i18n/service_messages.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/bidi_text.h"
#include "core/i18n/fixed_names.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "screens/enterprise/secret_clipboard.h"
#include "screens/invoices/invoice_ui.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/text.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using form_ui::isolated;

namespace {

// These values lie in Unicode's private use area, so what they look like depends wholly on the
// font that draws them. Changing the icon font means checking them again.
constexpr char16_t hubIcon = 0xe9f4;
constexpr char16_t companyIcon = 0xe0af;
constexpr char16_t branchIcon = 0xe97a;
constexpr char16_t projectIcon = 0xe8f9;
constexpr char16_t insightIcon = 0xe90f;
constexpr char16_t shieldIcon = 0xe9e0;
constexpr char16_t repeatIcon = 0xe040;
constexpr char16_t alarmIcon = 0xe856;
constexpr char16_t playIcon = 0xe037;
constexpr char16_t approvalIcon = 0xe8e8;
constexpr char16_t keyIcon = 0xe0da;
constexpr char16_t linkIcon = 0xe157;
constexpr char16_t scanIcon = 0xe8e1;
constexpr char16_t chartIcon = 0xe6e1;
constexpr char16_t chatIcon = 0xe0b7;
constexpr char16_t personIcon = 0xe7fe;

// The fallback covers a missing or null value only. A text that is not a number still becomes 0,
// because toLongLong() gives 0 when it cannot convert, so integerOf("x", 1) is 0 and not 1.
qint64 integerOf(const QVariant &value, qint64 fallback = 0)
{
    return value.isValid() && !value.isNull() ? value.toLongLong() : fallback;
}

// A missing column reads as an empty string, the same as an empty one, so callers cannot tell the
// two apart. Keys have to be Latin-1 text.
QString textOf(const QVariantMap &row, const char *key)
{
    return row.value(QString::fromLatin1(key)).toString();
}

// Splits "first | rest" at the first bar; none when the text holds no bar.
std::optional<std::pair<QString, QString>> splitFirst(const QString &answer)
{
    // Later bars stay in the second part: "A1 | North | East" gives "A1 " and " North | East". The
    // spaces around the bar are kept. A bar at the very start gives an empty first part, which
    // still counts as a split.
    const qsizetype bar = answer.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return std::nullopt;
    return std::pair{answer.left(bar), answer.mid(bar + 1)};
}

} // namespace

// The members work on the state's own database and serve the buttons, while reading() makes
// separate services for its rows. Members are constructed in the order the class declares them, so
// m_scopeReader has to be declared before m_recurring, which is built with it.
EnterpriseIntelligenceCenterScreen::EnterpriseIntelligenceCenterScreen(AppState &state, QWidget *parent)
    : CentreFrame(state, QStringLiteral("enterprise"), parent)
    , m_enterprise(state.database)
    , m_erp(state.database)
    , m_scopeReader(state.database)
    , m_recurring(state.database, m_scopeReader)
{
    setObjectName(QStringLiteral("enterpriseCenter"));
    // Gives back a function instead of a finished text, so the translation is looked up when the
    // name is asked for and can follow a change of language. The text is captured by value because
    // the function outlives this constructor.
    const auto label = [](const QString &kurdish) { return [kurdish] { return tr_(kurdish); }; };
    setUp({
              {0, label(ZELTO_I18N("دامەزراوە")), [this] { return organizations(); }},
              {0, label(ZELTO_I18N("کۆنترۆڵ [controls]")), [this] { return controls(); }},
              {0, label(ZELTO_I18N("پلان")), [this] { return planning(); }},
              {0, label(ZELTO_I18N("پۆرتاڵ و API")), [this] { return portal(); }},
              {0, label(ZELTO_I18N("زیرەکی")), [this] { return intelligence(); }},
          },
          ZeltoColors::accent);
}

QString EnterpriseIntelligenceCenterScreen::answerText(const QList<std::pair<QString, QVariant>> &answer)
{
    return enterpriseAnswerText(answer);
}

void EnterpriseIntelligenceCenterScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // width() already holds the new size when this event arrives, so the tiles can be laid out
    // from it at once.
    placeMetrics();
}

// Works in two steps. The outer function reads everything from the database it is given and
// touches no member of the page; the function it returns moves the finished rows into m_lists.
// Keep member access in the second step, so that a read still under way never leaves m_lists half
// filled.
CentreFrame::Read EnterpriseIntelligenceCenterScreen::reading()
{
    return [this](DatabaseService &database) -> Landing {
        // These services are made on the database passed in, not taken from m_enterprise, m_erp
        // and m_recurring, which are bound to the state's database. They live until the end of the
        // read, which is long enough because the rows are copied out into Lists.
        EnterpriseIntelligenceService enterprise(database);
        ErpService erp(database);
        EnterpriseIntelligenceService scope(database);
        RecurringDocumentService recurring(database, scope);
        // The values fill Lists by position, so their order must match the order of its members;
        // two lists of the same row type could be swapped without an error from the compiler. The
        // shared pointer lets the landing function be copied and still move the rows out. Landing
        // twice would hand over rows that were already moved away.
        auto read = std::make_shared<Lists>(Lists{
            enterprise.dashboard(), enterprise.companies(), enterprise.branches(), enterprise.roles(),
            enterprise.users(), enterprise.projectProfitability(), enterprise.openInsights(), erp.payableAging(),
            recurring.templates(), recurring.pendingOccurrences()});
        return [this, read] { m_lists = std::move(*read); };
    };
}

// Takes the chosen company and branch from the dashboard figures that just landed, with 1 when an
// id is missing or null. A choice made in the choosers but not yet activated is therefore replaced
// by the next landing.
void EnterpriseIntelligenceCenterScreen::rowsLanded()
{
    const auto value = [this](const char *key) {
        for (const auto &[name, entry] : m_lists.dashboard) {
            if (name == QLatin1String(key))
                return integerOf(entry, 1);
        }
        return qint64(1);
    };
    m_selectedCompanyId = value("company_id");
    m_selectedBranchId = value("branch_id");
}

// Errors are shown at refusalAnchor() and successes on the page itself. An error raised while a
// form is open thus goes through the anchor, not straight to this widget.
void EnterpriseIntelligenceCenterScreen::message(const QString &text, bool error)
{
    if (error)
        MessageBar::showRaw(refusalAnchor(), text, true);
    else
        MessageBar::success(this, text);
}

// Returns whether the write went through, not whether the page could be read again. Forms pass
// this result on, so a stored change must give true even when the refresh fails; otherwise the
// user would be led to enter the same thing twice.
bool EnterpriseIntelligenceCenterScreen::perform(const std::function<void()> &write, const std::function<QString()> &done)
{
    // Only the write is inside the try block. A failure here leaves the lists as they were, skips
    // the refresh and never calls done(), so result texts may rely on the write having finished.
    try {
        write();
    } catch (const std::exception &error) {
        fail(error);
        return false;
    }
    // The page may be destroyed while it refreshes. The guarded pointer turns null in that case,
    // and the method leaves without touching a member; the result is still true because the write
    // was already stored.
    QPointer<EnterpriseIntelligenceCenterScreen> self(this);
    refresh();
    if (!self)
        return true;
    // The change is stored: a read that fails after it says so beside it.
    if (!loadError().isEmpty()) {
        // The success text and the failed read go into one message, on two lines, so that neither
        // replaces the other. Without a success text the second part stands alone.
        const QString said = done ? done() : QString();
        const QString failed = after_write::savedBut(ZeltoServiceMessages::forPerson(loadError(), m_state.language()));
        MessageBar::showRaw(this, said.isEmpty() ? failed : said + QLatin1Char('\n') + failed);
        return true;
    }
    if (!done)
        return true;
    // done() is called after the write so that it can tell what the write found, such as a number
    // of created documents. An empty text means that the change is made without a message.
    if (const QString said = done(); !said.isEmpty())
        message(said);
    return true;
}

// The text is captured by value and handed over as a function. An empty text still makes a
// callable done, which then gives nothing to show, so both forms of perform() stay quiet in the
// same way.
bool EnterpriseIntelligenceCenterScreen::perform(const std::function<void()> &write, const QString &done)
{
    return perform(write, [done] { return done; });
}

void EnterpriseIntelligenceCenterScreen::fail(const std::exception &error)
{
    message(ZeltoServiceMessages::forPerson(error, m_state.language()), true);
}

// Callers read an empty result as a stop and write nothing. Otherwise they hand the returned check
// on to the service together with the write, so the approval travels with the operation and is not
// settled by this page alone.
std::optional<std::function<bool()>> EnterpriseIntelligenceCenterScreen::managerApproval()
{
    return invoice_ui::askManagerApproval(this, m_state);
}

bool EnterpriseIntelligenceCenterScreen::askPair(const QString &title, const QString &label,
                                                const std::function<bool(const QString &, const QString &)> &save)
{
    // save may be captured by reference because the dialog lives on askText()'s stack: the form is
    // over before askText() returns, and the caller's function outlasts it.
    return askText(title, label, [this, &save](const QString &answer) {
        const std::optional<std::pair<QString, QString>> parts = splitFirst(answer);
        // An answer without a bar is refused before save runs, so the savers behind askPair() are
        // always called with two parts, though either part may be empty.
        if (!parts) {
            refuseForm();
            return false;
        }
        return save(parts->first, parts->second);
    });
}

void EnterpriseIntelligenceCenterScreen::refuseForm()
{
    message(tr_(QStringLiteral("فۆرماتەکە دروست نییە.")), true);
}

// Shows a one-field form and gives the typed text, trimmed at both ends, to save. The label serves
// twice, as the hint above the field and as the placeholder in it, so the expected format stays
// visible once typing has begun. What save returns goes back through saveFromSheet(); savers
// return false when nothing was stored.
bool EnterpriseIntelligenceCenterScreen::askText(const QString &titleText, const QString &label,
                                                const std::function<bool(const QString &)> &save)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("enterpriseAsk"));
    dialog.setModal(true);
    dialog.setWindowTitle(titleText);
    // The direction comes from the language of the state, so the form matches the texts that were
    // translated for it just now.
    dialog.setLayoutDirection(ZeltoI18n::isRtlLanguage(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    dialog.setMinimumWidth(420);
    auto *column = new QVBoxLayout(&dialog);
    auto *heading = new QLabel(titleText, &dialog);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    column->addWidget(heading);
    auto *hint = new QLabel(label, &dialog);
    hint->setObjectName(QStringLiteral("askLabel"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto *field = new QPlainTextEdit(&dialog);
    field->setObjectName(QStringLiteral("askField"));
    field->setPlaceholderText(label);
    // Leaves room for three lines of text and 16 pixels for the frame and margins: with a line
    // spacing of 18 the field is 18 * 3 + 16 = 70 pixels high.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 16);
    column->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr_(QStringLiteral("پاشگەزبوونەوە")), &dialog);
    cancel->setObjectName(QStringLiteral("askCancel"));
    auto *proceed = new QPushButton(tr_(QStringLiteral("بەردەوامبوون")), &dialog);
    proceed->setObjectName(QStringLiteral("askContinue"));
    buttons->addWidget(cancel);
    buttons->addWidget(proceed);
    column->addLayout(buttons);
    // Only the cancel button is connected here. The continue button is handed to saveFromSheet()
    // together with the save function, so connecting it here as well would act on one click twice.
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    field->setFocus();
    // The text is read when the function is called, not when the form is made, so a corrected
    // answer is picked up on another try. The references are good for the whole run because field
    // and save both outlive the dialog's use of them.
    return saveFromSheet(dialog, proceed, [&] { return save(field->toPlainText().trimmed()); });
}

QString EnterpriseIntelligenceCenterScreen::roleName(const Row &role) const
{
    // A built-in role shows its code's name in the page's language; a role the owner made, its name.
    if (integerOf(role.value(QStringLiteral("is_system"))) == 1) {
        // A built-in role whose code has no entry in the word group falls through to its stored
        // name, so a role the word list does not know still gets a label.
        if (const std::optional<ZeltoStoredWords::Forms> forms
            = ZeltoStoredWords::groupForms(QStringLiteral("system_role"), textOf(role, "code")))
            return forms->in(ZeltoI18n::normalizeLanguage(m_state.language()));
    }
    return textOf(role, "name");
}

// ---- page ----

QWidget *EnterpriseIntelligenceCenterScreen::makeHero()
{
    auto *hero = new QWidget;
    auto *column = new QVBoxLayout(hero);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(header());
    column->addWidget(metrics());
    return hero;
}

QWidget *EnterpriseIntelligenceCenterScreen::header()
{
    auto *band = new QFrame;
    band->setObjectName(QStringLiteral("enterpriseHeader"));
    // The rule names this frame by its object name. A bare border rule would pass down to the
    // child widgets and draw a box round the icon and the texts too. HexArgb keeps the alpha part
    // of the colour, which the plain name would drop.
    band->setStyleSheet(QStringLiteral("QFrame#enterpriseHeader { border: 1px solid %1; border-radius: 18px; }")
                            .arg(tinted(ZeltoColors::accent, 0.55).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(14, 12, 14, 12);
    row->addWidget(icons::label(hubIcon, ZeltoColors::accent, 34, band));
    auto *titles = new QVBoxLayout;
    auto *heading = new Text(QStringLiteral("ناوەندی دامەزراوە و زیرەکی"), band);
    heading->setObjectName(QStringLiteral("enterpriseTitle"));
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.35);
    heading->setFont(font);
    titles->addWidget(heading);
    auto *subtitle = new Text(QStringLiteral("کۆمپانیا، لق، دەسەڵات، بودجە، پۆرتاڵ، API و AI بە پشکنینی مرۆڤ."), band);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    auto *reload = new QToolButton(band);
    reload->setObjectName(QStringLiteral("enterpriseRefresh"));
    icons::setButtonIcon(reload, icons::glyph::refresh, ZeltoColors::accent, 22);
    // The button is made once, so its tooltip is set in a live part that can run again; set
    // directly, it would stay in the language in which the page was built.
    live_part::add(reload, [reload] { reload->setToolTip(tr_(QStringLiteral("نوێکردنەوە"))); });
    connect(reload, &QToolButton::clicked, this, [this] { refresh(); });
    row->addWidget(reload);
    return band;
}

QWidget *EnterpriseIntelligenceCenterScreen::metrics()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("enterpriseMetrics"));
    m_metricGrid = new QGridLayout(box);
    m_metricGrid->setContentsMargins(0, 0, 0, 0);
    m_metricGrid->setSpacing(10);
    // A missing or null figure is shown as 0. The lambda holds the page and reads m_lists at the
    // time of the call, so the tiles need not be rebuilt when new rows land.
    const auto value = [this](const char *key) {
        for (const auto &[name, entry] : m_lists.dashboard) {
            if (name == QLatin1String(key))
                return QString::number(integerOf(entry));
        }
        return QStringLiteral("0");
    };
    const struct {
        const char *key;
        char16_t icon;
        QString label;
        QColor color;
    } tiles[] = {
        {"companies", companyIcon, ZELTO_I18N("کۆمپانیا [companies]"), ZeltoColors::accent},
        {"branches", branchIcon, ZELTO_I18N("لق [branches]"), ZeltoColors::blue.darker(125)},
        {"active_projects", projectIcon, ZELTO_I18N("پڕۆژە"), ZeltoColors::green},
        {"open_insights", insightIcon, ZELTO_I18N("ئاگاداری [insights]"), ZeltoColors::orange.darker(150)},
    };
    for (const auto &tile : tiles) {
        // The label retranslates itself; the count is read again each time the page is shown.
        auto *card = new MetricCard(tile.label, QString(), tile.icon, tile.color);
        card->setProperty("metricKey", QString::fromLatin1(tile.key));
        // The card is made with an empty value, and the first text inside it that has no source is
        // taken to be that value. The loop ends there, so a second empty text in the card would be
        // left alone. Giving the card a starting value would make this search miss it.
        for (Text *text : card->findChildren<Text *>()) {
            if (!text->source().isEmpty())
                continue;
            // The pointer is copied out because tile refers to a local array that is gone when the
            // producer runs later. The key itself is a string literal and lives as long as the
            // program.
            const char *key = tile.key;
            text->setProducer([value, key] { return isolated(value(key)); });
            live_part::add(text, [text] { text->retranslate(); });
            break;
        }
        m_metricTiles << card;
    }
    placeMetrics();
    return box;
}

// Puts the living tiles into the grid again, four in a row when the page is wider than 760 pixels
// and two otherwise. It is called after the tiles are made and at every resize, and a resize that
// comes before metrics() finds no grid and does nothing.
void EnterpriseIntelligenceCenterScreen::placeMetrics()
{
    if (!m_metricGrid)
        return;
    m_metricColumns = width() > 760 ? 4 : 2;
    int index = 0;
    for (const QPointer<QWidget> &tile : std::as_const(m_metricTiles)) {
        // The list holds guarded pointers, so tiles that were deleted with an earlier header read
        // as null. They are passed over without counting, which leaves no holes in the grid.
        if (!tile)
            continue;
        m_metricGrid->removeWidget(tile);
        // The row is the quotient and the column the remainder: with two columns the fourth tile
        // has index 3 and goes to row 1, column 1. With four columns the same tile goes to row 0,
        // column 3.
        m_metricGrid->addWidget(tile, index / m_metricColumns, index % m_metricColumns);
        ++index;
    }
}

// Stacks the parts in a framed column that scrolls up and down. Null parts are skipped, so a
// caller may leave one out. The parts are made without a parent and get one by joining the layout,
// so a part that is not put in a panel has to be deleted by its maker.
QWidget *EnterpriseIntelligenceCenterScreen::panel(const QList<QWidget *> &parts)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no sideways scrolling the content has to fit the width, which is why the longer texts
    // in these panels wrap their words.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QFrame;
    content->setObjectName(QStringLiteral("enterprisePanel"));
    content->setStyleSheet(QStringLiteral("QFrame#enterprisePanel { background: %1; border: 1px solid %2; "
                                          "border-radius: 16px; }")
                               .arg(ZeltoColors::surface().name(), tinted(ZeltoColors::muted, 0.35).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    for (QWidget *part : parts) {
        if (part)
            column->addWidget(part);
    }
    // The stretch takes up the spare height, so short tabs keep their parts together at the top
    // instead of spreading them out.
    column->addStretch();
    scroll->setWidget(content);
    return scroll;
}

QWidget *EnterpriseIntelligenceCenterScreen::title(Live text)
{
    QLabel *label = liveText(std::move(text));
    label->setObjectName(QStringLiteral("sectionTitle"));
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// The colour decides the kind of note: exactly the muted colour gives a plain text, and another
// colour gives a filled band. bold counts only for the band; for a muted note it has no effect.
QWidget *EnterpriseIntelligenceCenterScreen::note(Live text, const QColor &color, bool bold)
{
    QLabel *label = liveText(std::move(text));
    label->setWordWrap(true);
    // Grey notes keep the palette's text colour for contrast; warnings take the colour as a band.
    if (color == ZeltoColors::muted) {
        label->setObjectName(QStringLiteral("enterpriseNote"));
    } else {
        label->setObjectName(QStringLiteral("enterpriseWarning"));
        label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 6px 10px; "
                                            "font-weight: %3; }")
                                 .arg(color.name(), ZeltoColors::inkOnAccent.name(),
                                      bold ? QStringLiteral("700") : QStringLiteral("400")));
    }
    return label;
}

// Makes the row that the lists of this page share. An empty subtitle function leaves the second
// line out, but the title function is called without a check and must be set. Trailing widgets
// join the row's layout and are owned by its frame from then on.
QWidget *EnterpriseIntelligenceCenterScreen::listRow(char16_t icon, const QColor &color, Live titleText, Live subtitle,
                                                     const QList<QWidget *> &trailing)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("enterpriseRow"));
    frame->setStyleSheet(QStringLiteral("QFrame#enterpriseRow { border: 1px solid %1; border-radius: 12px; }")
                             .arg(tinted(color, 0.5).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(icons::label(icon, color, 22, frame));
    auto *column = new QVBoxLayout;
    // The title is wrapped as one isolated run, so a code or number in it does not change its
    // order with the text around it. The function is moved into the label's live part, which keeps
    // it for later redraws.
    auto *head = liveText([titleText = std::move(titleText)] { return isolated(titleText()); }, frame);
    head->setObjectName(QStringLiteral("rowTitle"));
    QFont font = head->font();
    font.setBold(true);
    head->setFont(font);
    head->setWordWrap(true);
    column->addWidget(head);
    if (subtitle) {
        auto *sub = liveText([subtitle = std::move(subtitle)] { return isolated(subtitle()); }, frame);
        sub->setObjectName(QStringLiteral("rowSubtitle"));
        sub->setWordWrap(true);
        column->addWidget(sub);
    }
    row->addLayout(column, 1);
    for (QWidget *widget : trailing)
        row->addWidget(widget);
    return frame;
}

// The label is a function because the button outlives a change of language. onPress is called
// without a check and must hold a function; the connection ends with the page, so callbacks may
// hold the page's pointer.
QPushButton *EnterpriseIntelligenceCenterScreen::button(char16_t icon, Live label, const char *objectName,
                                                        std::function<void()> onPress, bool filled)
{
    auto *push = new QPushButton;
    live_part::add(push, [push, label = std::move(label)] { push->setText(label()); });
    push->setObjectName(QString::fromLatin1(objectName));
    icons::setButtonIcon(push, icon, ZeltoColors::inkOnAccent, 18);
    // Main actions are filled; the others share their size with a lighter fill.
    const QColor fill = filled ? ZeltoColors::accent : ZeltoColors::secondary;
    push->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; "
                                       "padding: 6px 14px; font-weight: 700; }")
                            .arg(fill.name(), ZeltoColors::inkOnAccent.name()));
    connect(push, &QPushButton::clicked, this, [onPress = std::move(onPress)] { onPress(); });
    return push;
}

// The text is produced inside a live part, so callers pass functions and must capture what they
// use by value: the label asks for its text again long after the builder has returned. With no
// parent given, the layout that takes the label becomes responsible for it.
QLabel *EnterpriseIntelligenceCenterScreen::liveText(Live text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // A right-to-left text that opens with a Latin word still reads from the right.
    live_part::add(label, [label, text = std::move(text)] { label->setText(format::pageParagraph(text())); });
    return label;
}

// ---- Organizations ----

QWidget *EnterpriseIntelligenceCenterScreen::organizations()
{
    auto *companyBox = new QComboBox;
    companyBox->setObjectName(QStringLiteral("companyChooser"));
    auto *branchBox = new QComboBox;
    branchBox->setObjectName(QStringLiteral("branchChooser"));
    // The choosers are filled again from the rows and the chosen scope each time the page is shown.
    live_part::add(companyBox, [this, companyBox, branchBox] {
        // Emptying and refilling a box changes its current index several times. The blockers keep
        // those steps from being reported as changes while the lists are half filled. Both boxes
        // are filled in one live part because the branches shown depend on the chosen company.
        const QSignalBlocker quietCompanies(companyBox);
        const QSignalBlocker quietBranches(branchBox);
        companyBox->clear();
        for (const Row &company : std::as_const(m_lists.companies)) {
            const qint64 id = integerOf(company.value(QStringLiteral("id")));
            // The company the file starts with carries the program's name until it is renamed:
            // it is the business itself.
            const QString legalName = textOf(company, "legal_name");
            // The shop's name stands in only while both the code and the legal name are the
            // starting ones and a shop name is set. Once the company is renamed, or while the shop
            // name is blank, the stored legal name is shown. The stored row itself is not changed.
            const bool seeded = textOf(company, "code") == QLatin1String("ZELTO")
                && legalName == QLatin1String("ZELTO Zuzozuva") && !m_state.shopName.trimmed().isEmpty();
            companyBox->addItem(seeded ? m_state.shopName.trimmed() : legalName, id);
            if (m_selectedCompanyId == id)
                companyBox->setCurrentIndex(companyBox->count() - 1);
        }
        branchBox->clear();
        for (const Row &branch : std::as_const(m_lists.branches)) {
            // Without a chosen company the comparison uses -1 and not 0, because a branch row with
            // no company reads as 0 and would otherwise be listed.
            if (integerOf(branch.value(QStringLiteral("company_id"))) != m_selectedCompanyId.value_or(-1))
                continue;
            const qint64 id = integerOf(branch.value(QStringLiteral("id")));
            branchBox->addItem(isolated(textOf(branch, "code")) + QStringLiteral(" • ")
                                   + ZeltoFixedNames::shown(textOf(branch, "name")),
                               id);
            if (m_selectedBranchId == id)
                branchBox->setCurrentIndex(branchBox->count() - 1);
        }
    });
    // activated is sent for a choice by the user and not for setCurrentIndex(), so filling the
    // boxes does not run this. The first branch of the new company in list order becomes the
    // chosen one; a company without branches leaves the branch unset, and activateScope() then
    // does nothing.
    connect(companyBox, &QComboBox::activated, this, [this, companyBox](int index) {
        m_selectedCompanyId = companyBox->itemData(index).toLongLong();
        m_selectedBranchId.reset();
        for (const Row &branch : std::as_const(m_lists.branches)) {
            if (integerOf(branch.value(QStringLiteral("company_id"))) == *m_selectedCompanyId) {
                m_selectedBranchId = integerOf(branch.value(QStringLiteral("id")));
                break;
            }
        }
        // The redraw refills the very box whose signal is being handled, so it waits for the event
        // loop instead of running inside the slot. The branch box needs no redraw, since nothing
        // else shown depends on it.
        QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
    });
    connect(branchBox, &QComboBox::activated, this,
            [this, branchBox](int index) { m_selectedBranchId = branchBox->itemData(index).toLongLong(); });

    auto *form = new QWidget;
    auto *layout = new QFormLayout(form);
    layout->addRow(new Text(QStringLiteral("کۆمپانیا"), form), companyBox);
    layout->addRow(new Text(QStringLiteral("لق"), form), branchBox);

    auto *actions = new form_ui::FlowRow;
    actions->add(button(icons::glyph::checkCircle, [] { return tr_(QStringLiteral("چالاککردن")); }, "activateScope", [this] { activateScope(); }, true));
    actions->add(button(icons::glyph::add, [] { return tr_(QStringLiteral("کۆمپانیا")); }, "addCompany", [this] { addCompany(); }));
    actions->add(button(icons::glyph::add, [] { return tr_(QStringLiteral("لق")); }, "addBranch", [this] { addBranch(); }));
    return panel({title([] { return tr_(QStringLiteral("چالاککردنی کۆمپانیا و لق")); }),
                  note([] { return tr_(QStringLiteral("هەموو بەڵگە نوێیەکان بە کۆمپانیا و لقی چالاکەوە تۆمار دەکرێن.")); }, ZeltoColors::muted), form, actions});
}

void EnterpriseIntelligenceCenterScreen::activateScope()
{
    if (!m_selectedCompanyId || !m_selectedBranchId)
        return;
    perform(
        [&] {
            // The branch goes first and the company second. Both are plain ids of one type, so
            // swapped arguments would compile without a warning. The refresh after the write then
            // takes the scope from the dashboard figures.
            m_enterprise.activate(*m_selectedBranchId, *m_selectedCompanyId);
        },
        tr_(QStringLiteral("دامەزراوە و لق چالاک کران.")));
}

void EnterpriseIntelligenceCenterScreen::addCompany()
{
    askPair(tr_(QStringLiteral("کۆمپانیای نوێ")), tr_(QStringLiteral("کۆد | ناوی یاسایی")),
            [this](const QString &code, const QString &name) {
                // No success text is given, so a stored company is not announced; a refusal by the
                // service is still shown, and the form receives false. The same goes for new
                // branches and projects.
                return perform([&] { m_enterprise.createCompany(code, name); });
            });
}

void EnterpriseIntelligenceCenterScreen::addBranch()
{
    if (!m_selectedCompanyId)
        return;
    // The id is copied before the form opens. Rows that land meanwhile may set m_selectedCompanyId
    // again, and the branch must still go to the company that was chosen when the button was
    // pressed.
    const qint64 company = *m_selectedCompanyId;
    askPair(tr_(QStringLiteral("لقی نوێ")), tr_(QStringLiteral("کۆد | ناوی لق")),
            [this, company](const QString &code, const QString &name) {
                return perform([&] { m_enterprise.createBranch(code, company, name); });
            });
}

// ---- Controls ----

QWidget *EnterpriseIntelligenceCenterScreen::controls()
{
    // The chips are made anew when a role changes; their names follow the language.
    QWidget *roles = live_part::list([this] {
        // The whole role list is the value of one item, so a change in one role remakes the
        // complete row of chips. The chips sit side by side in a FlowRow, which the list of
        // separate rows would not give them.
        return QList<live_part::Item>{{QStringLiteral("roles"), QVariant::fromValue(m_lists.roles), [this] {
                                           auto *chips = new form_ui::FlowRow;
                                           chips->setObjectName(QStringLiteral("roleChips"));
                                           for (const Row &role : std::as_const(m_lists.roles))
                                               chips->add(roleChip(role));
                                           return chips;
                                       }}};
    });
    QList<QWidget *> parts{
        title([] { return tr_(QStringLiteral("دەسەڵات و جدایی ئەرک")); }),
        roles,
        note(
            [] {
                return tr_(QStringLiteral("ئەم بەرنامەیە تەنها وشەی نهێنی بەڕێوەبەر بۆ کردارە هەستیارەکان دەپشکنێت "
                                          "(بەکارهێنەری نوێ، توکن، بەستەری دەرەکی، پەسەندکردنی بەڵگە). ڕۆڵ و "
                                          "دەسەڵاتەکان بۆ تۆمارن و لە کاتی چوونەژوورەوەدا ناپشکنرێن."));
            },
            ZeltoColors::orange, true),
    };
    auto *userActions = new form_ui::FlowRow;
    userActions->add(button(personIcon, [] { return tr_(QStringLiteral("بەکارهێنەر و ڕۆڵ زیاد بکە")); }, "addUser", [this] { createUser(); }, true));
    parts << userActions;
    parts << live_part::list([this] {
        // An item is known by the row's id, carries the row as the value to compare and builds its
        // widget when needed. The row is captured by value because the builder runs after this
        // loop and m_lists may hold other rows by then.
        QList<live_part::Item> items;
        for (const Row &user : std::as_const(m_lists.users))
            items.append({user.value(QStringLiteral("id")).toString(), user, [this, user] {
                              const QString roles = textOf(user, "roles");
                              return listRow(
                                  icons::glyph::person, ZeltoColors::blue, [user] { return textOf(user, "display_name"); },
                                  [user, roles] {
                                      return isolated(textOf(user, "username"))
                                           + (roles.isEmpty() ? QString() : QStringLiteral(" • ") + isolated(roles));
                                  });
                          }});
        return items;
    });
    // This is the number of rows in the payable aging list, not a sum of money. The count is read
    // from m_lists whenever the label is refreshed, so it follows new rows without the panel being
    // built again.
    QLabel *aging = liveText([this] {
        return isolated(QString::number(m_lists.aging.size())) + QLatin1Char(' ')
             + tr_(QStringLiteral("وەسڵی کراوەی دابینکەر"));
    });
    aging->setObjectName(QStringLiteral("agingCount"));
    QFont bold = aging->font();
    bold.setBold(true);
    aging->setFont(bold);
    parts << title([] { return tr_(QStringLiteral("قەرزی دابینکەران [payable aging]")); }) << aging;
    return panel(parts);
}

QWidget *EnterpriseIntelligenceCenterScreen::roleChip(const Row &role)
{
    QLabel *chip = liveText([this, role] {
        return roleName(role) + QStringLiteral(" • ")
             + isolated(QString::number(integerOf(role.value(QStringLiteral("permission_count")))));
    });
    chip->setObjectName(QStringLiteral("roleChip"));
    // The permissions are asked of m_enterprise while the chip is being made; they are not among
    // the landed lists. Unlike the text of the chip, the tooltip is set once and stays until the
    // chip is made anew.
    chip->setToolTip(m_enterprise.rolePermissions(integerOf(role.value(QStringLiteral("id")))).join(QStringLiteral(", ")));
    chip->setStyleSheet(QStringLiteral("QLabel#roleChip { border: 1px solid %1; border-radius: 12px; padding: 4px 10px; }")
                            .arg(ZeltoColors::accent.name()));
    return chip;
}

// Asks for the login name, display name, role and an optional password, then for the manager's
// approval, and writes last. The fields are read when the form is saved, so what was typed before
// a failed try can be corrected and sent again.
void EnterpriseIntelligenceCenterScreen::createUser()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("enterpriseNewUser"));
    dialog.setModal(true);
    dialog.setWindowTitle(tr_(QStringLiteral("بەکارهێنەری نوێ")));
    dialog.setLayoutDirection(layoutDirection());
    auto *column = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout;
    auto *username = new QLineEdit(&dialog);
    username->setObjectName(QStringLiteral("userName"));
    auto *display = new QLineEdit(&dialog);
    display->setObjectName(QStringLiteral("userDisplayName"));
    auto *pin = new QLineEdit(&dialog);
    pin->setObjectName(QStringLiteral("userPin"));
    pin->setEchoMode(QLineEdit::Password);
    auto *role = new QComboBox(&dialog);
    role->setObjectName(QStringLiteral("userRole"));
    // The first entry carries 0 as its id. update() wants an id above 0, so the form cannot be
    // saved while this prompt is still the choice.
    role->addItem(tr_(QStringLiteral("ڕۆڵێک هەڵبژێرە")), 0);
    for (const Row &entry : std::as_const(m_lists.roles))
        role->addItem(roleName(entry), integerOf(entry.value(QStringLiteral("id"))));
    form->addRow(tr_(QStringLiteral("ناوی چوونەژوورەوە")), username);
    form->addRow(tr_(QStringLiteral("ناوی پیشاندان")), display);
    form->addRow(tr_(QStringLiteral("ڕۆڵ")), role);
    form->addRow(tr_(QStringLiteral("وشەی نهێنی (ئارەزوومەندانە)")),
                 pin);
    column->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr_(QStringLiteral("پاشگەزبوونەوە")), &dialog);
    cancel->setObjectName(QStringLiteral("userCancel"));
    auto *save = new QPushButton(tr_(QStringLiteral("بەردەوامبوون")), &dialog);
    save->setObjectName(QStringLiteral("userSave"));
    // The button starts disabled because update() runs on changes only, and an untouched form has
    // no role and no names.
    save->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    // The owner picks the role; nothing is assigned silently.
    const auto update = [=] {
        save->setEnabled(role->currentData().toLongLong() > 0 && !username->text().trimmed().isEmpty()
                         && !display->text().trimmed().isEmpty());
    };
    connect(role, &QComboBox::currentIndexChanged, &dialog, update);
    connect(username, &QLineEdit::textChanged, &dialog, update);
    connect(display, &QLineEdit::textChanged, &dialog, update);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    saveFromSheet(dialog, save, [&] {
        // The approval is asked for on saving, after the fields are complete. Without it the
        // function returns false before perform() is reached, so nothing is written and the page
        // is not refreshed.
        const std::optional<std::function<bool()>> check = managerApproval();
        if (!check)
            return false;
        const QString owner = m_state.ownerName.trimmed();
        return perform(
            [&] {
                // The display name comes before the login name here, the reverse of the order in
                // the form; both are texts, so a swap would go unnoticed by the compiler. The
                // branch is the one chosen in the first tab and may be unset. A blank owner name
                // is replaced by "Owner", so the actor is never empty.
                m_enterprise.createUserWithRole(display->text(), username->text(), role->currentData().toLongLong(),
                                                m_selectedBranchId, owner.isEmpty() ? QStringLiteral("Owner") : owner,
                                                pin->text(), *check);
            },
            tr_(QStringLiteral("بەکارهێنەر دروست کرا.")));
    });
}

// ---- Planning ----

QWidget *EnterpriseIntelligenceCenterScreen::planning()
{
    auto *head = new QWidget;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->addWidget(title([] { return tr_(QStringLiteral("بەڵگە دووبارەبووەکان")); }), 1);
    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("addRecurring"));
    icons::setButtonIcon(add, alarmIcon, ZeltoColors::accent, 22);
    connect(add, &QToolButton::clicked, this, [this] { createRecurringTemplate(); });
    headRow->addWidget(add);
    headRow->addWidget(
        button(playIcon, [] { return tr_(QStringLiteral("دروستکردنی due")); }, "generateDue", [this] { generateRecurringDue(); }, true));

    QList<QWidget *> parts{head, note([] { return tr_(QStringLiteral("هیچ بەڵگەیەک خۆکارانە پۆست ناکرێت؛ سەرەتا بۆ پەسەندکردن دەنێردرێت.")); }, ZeltoColors::muted)};
    // The word groups are static because the row builders use them without capturing them, and
    // those builders run after planning() has returned. A plain local would have to be copied into
    // each of them.
    static const ZeltoStoredWords::Group typeName(QStringLiteral("enterprise_document_type"), ZeltoStoredWords::word::expense);
    static const ZeltoStoredWords::Group frequencyName(QStringLiteral("enterprise_frequency"), QStringLiteral("monthly"));
    static const ZeltoStoredWords::Group statusName(QStringLiteral("enterprise_status"), ZeltoStoredWords::word::active);
    parts << live_part::list([this] {
        QList<live_part::Item> items;
        // Shows the first eight templates in the order they were read; with fewer rows mid() gives
        // what there is. The later ones are left out of this panel without a sign that more exist.
        for (const Row &entry : m_lists.templates.mid(0, 8))
            items.append({entry.value(QStringLiteral("id")).toString(), entry, [this, entry] {
                              QLabel *chip = liveText([entry] { return statusName(textOf(entry, "status")); });
                              chip->setObjectName(QStringLiteral("templateStatus"));
                              return listRow(
                                  repeatIcon, ZeltoColors::accent,
                                  [entry] {
                                      return isolated(textOf(entry, "template_code")) + QStringLiteral(" • ")
                                           + textOf(entry, "title");
                                  },
                                  [entry] {
                                      return typeName(textOf(entry, "document_type")) + QStringLiteral(" • ")
                                           + frequencyName(textOf(entry, "frequency")) + QStringLiteral(" • ")
                                           + isolated(textOf(entry, "next_run_on"));
                                  },
                                  {chip});
                          }});
        return items;
    });
    parts << live_part::list([this] {
        QList<live_part::Item> items;
        for (const Row &occurrence : m_lists.occurrences.mid(0, 8))
            items.append({occurrence.value(QStringLiteral("id")).toString(), occurrence, [this, occurrence] {
                              // Both buttons capture the row they belong to by value, so a click
                              // reviews that occurrence even if the lists have been replaced since
                              // the row was drawn.
                              auto *reject = new QToolButton;
                              reject->setObjectName(QStringLiteral("rejectOccurrence"));
                              icons::setButtonIcon(reject, icons::glyph::close, ZeltoColors::error, 22);
                              live_part::add(reject, [reject] { reject->setToolTip(tr_(QStringLiteral("ڕەتکردنەوە"))); });
                              connect(reject, &QToolButton::clicked, this,
                                      [this, occurrence] { reviewRecurring(occurrence, false); });
                              auto *approve = new QToolButton;
                              approve->setObjectName(QStringLiteral("approveOccurrence"));
                              icons::setButtonIcon(approve, icons::glyph::check, ZeltoColors::green, 22);
                              live_part::add(approve, [approve] { approve->setToolTip(tr_(QStringLiteral("پەسەندکردن"))); });
                              connect(approve, &QToolButton::clicked, this,
                                      [this, occurrence] { reviewRecurring(occurrence, true); });
                              return listRow(
                                  approvalIcon, ZeltoColors::orange, [occurrence] { return textOf(occurrence, "title"); },
                                  [occurrence] {
                                      return isolated(textOf(occurrence, "scheduled_for")) + QStringLiteral(" • ")
                                           + typeName(textOf(occurrence, "document_type"));
                                  },
                                  {reject, approve});
                          }});
        return items;
    });
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    parts << divider;

    auto *projectHead = new QWidget;
    auto *projectRow = new QHBoxLayout(projectHead);
    projectRow->setContentsMargins(0, 0, 0, 0);
    projectRow->addWidget(title([] { return tr_(QStringLiteral("قازانجی پڕۆژە")); }), 1);
    auto *addProject = new QToolButton;
    addProject->setObjectName(QStringLiteral("addProject"));
    icons::setButtonIcon(addProject, icons::glyph::add, ZeltoColors::accent, 22);
    connect(addProject, &QToolButton::clicked, this, [this] { createProject(); });
    projectRow->addWidget(addProject);
    parts << projectHead;
    parts << live_part::list([this] {
        QList<live_part::Item> items;
        // An empty list still gives one item, the note, under a key of its own. When the first
        // project lands that item is no longer returned, and the project rows take its place.
        if (m_lists.projects.isEmpty())
            items.append({QStringLiteral("none"), {}, [this] { return note([] { return tr_(QStringLiteral("هێشتا پڕۆژە نییە.")); }, ZeltoColors::muted); }});
        for (const Row &project : m_lists.projects.mid(0, 20))
            items.append({project.value(QStringLiteral("id")).toString(), project, [this, project] {
                              // The amount and its currency are isolated as one run, so the pair
                              // keeps its order on a right-to-left page. A plain label is enough:
                              // it has no words to translate, and a changed project row builds its
                              // widget anew.
                              auto *profit = new QLabel(
                                  isolated(textOf(project, "profit_minor") + QLatin1Char(' ') + textOf(project, "currency")));
                              QFont font = profit->font();
                              font.setBold(true);
                              profit->setFont(font);
                              return listRow(
                                  projectIcon, ZeltoColors::green,
                                  [project] {
                                      return isolated(textOf(project, "project_no")) + QStringLiteral(" • ")
                                           + textOf(project, "name");
                                  },
                                  [project] {
                                      return tr_(QStringLiteral("داهات")) + QLatin1Char(' ')
                                           + isolated(textOf(project, "revenue_minor")) + QStringLiteral(" • ")
                                           + tr_(QStringLiteral("تێچوو")) + QLatin1Char(' ')
                                           + isolated(textOf(project, "cost_minor"));
                                  },
                                  {profit});
                          }});
        return items;
    });
    return panel(parts);
}

// Makes a hint whose fields read in typing order whatever script they are in. Every field is
// isolated by itself, the joined line is isolated in the page's direction, and a mark of that
// direction comes first. For "a|b" the line is the mark, the opening isolate, a, " | ", b and the
// closing isolate, so on a right-to-left page a stands at the right.
QString EnterpriseIntelligenceCenterScreen::fieldOrderLine(const QString &fields, bool rightToLeft)
{
    QStringList pieces = fields.split(QLatin1Char('|'));
    for (QString &piece : pieces)
        piece = format::isolated(piece.trimmed());
    // A mark of the page's direction opens the line, so that a label takes it from the line itself.
    QString line;
    line += QChar(rightToLeft ? 0x200F : 0x200E);
    line += QChar(rightToLeft ? format::kRightToLeftIsolate : format::kLeftToRightIsolate);
    return line + pieces.join(QStringLiteral(" | ")) + QChar(format::kPopDirectionalIsolate);
}

void EnterpriseIntelligenceCenterScreen::createRecurringTemplate()
{
    // The fields are parsed in the order they are typed; the hint reads in that order on every
    // page, whatever script each field is in ("رقم العميل | المبلغ" stays customer, then amount).
    const bool rightToLeft = ZeltoI18n::isRtlLanguage(m_state.language());
    // The two hint lines show the two accepted kinds. They share six positions, and only the
    // fourth differs: a customer number for an invoice, a category for an expense. A change to
    // this order has to be made in saveRecurringTemplate() too, which reads the fields by
    // position.
    askText(tr_(QStringLiteral("بەڵگەی دووبارەبووەوە")),
            fieldOrderLine(tr_(QStringLiteral("وەسڵ | ناونیشان | مانگانە | ژمارەی کڕیار | بڕ | دراو")), rightToLeft)
                + QLatin1Char('\n')
                + fieldOrderLine(tr_(QStringLiteral("خەرجی | ناونیشان | مانگانە | پۆل | بڕ | دراو")), rightToLeft),
            [this](const QString &answer) { return saveRecurringTemplate(answer); });
}

bool EnterpriseIntelligenceCenterScreen::saveRecurringTemplate(const QString &answer)
{
    // The positions are 0 kind, 1 title, 2 frequency, 3 customer or category, 4 amount and 5
    // currency. Exactly six are needed, so a title that holds a bar makes seven pieces and the
    // answer is refused.
    QStringList pieces = answer.split(QLatin1Char('|'));
    for (QString &piece : pieces)
        piece = piece.trimmed();
    if (pieces.size() != 6) {
        refuseForm();
        return false;
    }
    // Kinds and frequencies may be typed in any interface language too.
    const auto word = [](const QString &typed, const char *group, std::initializer_list<const char *> codes) {
        const QString lower = typed.toLower();
        for (const char *code : codes) {
            const QString stored = QString::fromLatin1(code);
            QStringList names{stored};
            if (const auto forms = ZeltoStoredWords::groupForms(QString::fromLatin1(group), stored))
                names << forms->ku << forms->ar << forms->fa << forms->en << forms->tr.toLower();
            if (names.contains(lower))
                return stored;
        }
        return lower;
    };
    const QString kind = word(pieces[0], "enterprise_document_type", {"invoice", "expense"});
    const QString frequency = word(pieces[2], "enterprise_frequency", {"daily", "weekly", "monthly", "yearly"});
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(pieces[4]).hasMatch()) {
        message(tr_(QStringLiteral("بڕی پارە دروست نییە.")), true);
        return false;
    }
    core::JsonValue payload = core::JsonValue::object({{QStringLiteral("amount"), pieces[4].toDouble()},
                                                       {QStringLiteral("currency"), pieces[5].toUpper()}});
    if (kind == QLatin1String("invoice")) {
        // The customer field must be a whole number as it stands: "12" is stored as 12, while
        // "12a" or an empty field is stored as 0. The expense branch keeps its text unchanged as
        // the category, and another kind gets neither entry.
        bool whole = false;
        const qint64 customer = pieces[3].toLongLong(&whole);
        payload.insert(QStringLiteral("customer_id"), whole ? customer : qint64(0));
    } else if (kind == QLatin1String("expense")) {
        payload.insert(QStringLiteral("category"), pieces[3]);
    }
    return perform(
        [&] {
            // The template code is built from the current time in milliseconds, so codes rise with
            // time and differ as long as two templates are not made within the same millisecond.
            m_recurring.createTemplate(m_state.ownerEmail, QStringLiteral("REC-") + QString::number(core::Clock::epochMillis()),
                                       kind, core::Clock::now(), frequency, payload, pieces[1]);
        },
        tr_(QStringLiteral("خشتەی دووبارەبووەوە زیاد کرا.")));
}

void EnterpriseIntelligenceCenterScreen::generateRecurringDue()
{
    // The count is set by the write and read by the done text. That works because perform() calls
    // done after the write and before it returns, so the references to this local stay good; if
    // the write throws, the count is not used.
    int created = 0;
    perform([&] { created = m_recurring.generateDue(m_state.ownerEmail); }, [&] {
        return isolated(QString::number(created)) + QStringLiteral(" ")
             + tr_(QStringLiteral("بەڵگە نێردرا بۆ پەسەندکردن."));
    });
}

// One form serves both decisions; approve picks the title and is passed on with the reason. The id
// is taken from the row before the form opens, so the review does not depend on the lists staying
// as they are.
void EnterpriseIntelligenceCenterScreen::reviewRecurring(const Row &occurrence, bool approve)
{
    const qint64 id = integerOf(occurrence.value(QStringLiteral("id")));
    askText(approve ? tr_(QStringLiteral("پەسەندکردن")) : tr_(QStringLiteral("ڕەتکردنەوە")),
            tr_(QStringLiteral("هۆکاری بڕیار")), [this, id, approve](const QString &reason) {
                // The reason is checked before the manager is asked; the service holds the rule.
                if (reason.size() < 5) {
                    // The error is made but not thrown. It is passed to fail() so that the refusal
                    // goes through the same wording for the user as an error coming from the
                    // service.
                    fail(ArgumentError(QStringLiteral("Review requires a named actor and clear reason")));
                    return false;
                }
                const std::optional<std::function<bool()>> check = managerApproval();
                if (!check)
                    return false;
                return perform([&] { m_recurring.reviewOccurrence(m_state.ownerEmail, approve, id, reason, *check); });
            });
}

void EnterpriseIntelligenceCenterScreen::createProject()
{
    askPair(tr_(QStringLiteral("پڕۆژەی نوێ")), tr_(QStringLiteral("PRJ-001 | ناوی پڕۆژە")),
            [this](const QString &code, const QString &name) {
                // The code is typed first, but createProject() takes the name first. Both are
                // texts, so keep an eye on the order when either side changes.
                return perform([&] { m_enterprise.createProject(name, code); });
            });
}

// ---- Portal & API ----

QWidget *EnterpriseIntelligenceCenterScreen::portal()
{
    // This tab holds buttons and notes and draws nothing from m_lists, so what is issued here
    // leaves no trace on the page apart from the message.
    auto *actions = new form_ui::FlowRow;
    actions->add(button(keyIcon, [] { return tr_(QStringLiteral("توکنی کڕیار")); }, "issueToken", [this] { issuePortalToken(); }, true));
    actions->add(button(linkIcon, [] { return tr_(QStringLiteral("HTTPS Webhook")); }, "registerWebhook", [this] { registerWebhook(); }));
    QList<QWidget *> parts{
        title([] { return tr_(QStringLiteral("پۆرتاڵ و پەیوەندی دەرەکی")); }),
        note(
            [] {
                return tr_(QStringLiteral("توکن و نهێنییەکان تەنها یەک جار کۆپی دەکرێن و دوای نیو خولەک لە "
                                          "کۆپیکراوەکان دەسڕدرێنەوە؛ تەنها پوختەکەیان هەڵدەگیرێت."));
            },
            ZeltoColors::muted),
        actions,
        note([] { return tr_(QStringLiteral("تێبینی: hosting و delivery worker پێویستیان بە server deployment هەیە.")); }, ZeltoColors::orange, true),
    };
    return panel(parts);
}

void EnterpriseIntelligenceCenterScreen::issuePortalToken()
{
    askText(tr_(QStringLiteral("توکنی پۆرتاڵی کڕیار")), tr_(QStringLiteral("ناسنامەی کڕیار")),
            [this](const QString &answer) {
                bool whole = false;
                const qint64 customerId = answer.toLongLong(&whole);
                // A customer id that is not a whole number is refused before the manager is asked,
                // so nobody types a password for an answer that cannot be used.
                if (!whole) {
                    refuseForm();
                    return false;
                }
                const std::optional<std::function<bool()>> check = managerApproval();
                if (!check)
                    return false;
                // Nothing on the page shows the tokens: it is not read again.
                try {
                    const QString token
                        = m_enterprise.issuePortalToken(customerId, QStringLiteral("Customer self-service"),
                                                           EnterpriseIntelligenceService::kDefaultPortalTokenDays, *check);
                    // Copying is inside the try block with the issuing, so the message that the
                    // token was copied appears only when both steps went through without an
                    // exception. The token is a local value and is not kept by the page.
                    enterprise_ui::copySecret(token);
                } catch (const std::exception &error) {
                    fail(error);
                    return false;
                }
                message(tr_(QStringLiteral("توکن تەنها ئەم جارە کۆپی کرا؛ دوای نیو خولەک دەسڕدرێتەوە.")));
                return true;
            });
}

void EnterpriseIntelligenceCenterScreen::registerWebhook()
{
    askText(tr_(QStringLiteral("HTTPS Webhook")), QStringLiteral("https://…"), [this](const QString &answer) {
        // The address is not examined here, so the manager is asked even for a malformed one. What
        // the service refuses with an exception is shown by fail(), and the form receives false.
        const std::optional<std::function<bool()>> check = managerApproval();
        if (!check)
            return false;
        try {
            const WebhookRegistration registration
                = m_enterprise.registerWebhook(answer, QStringLiteral("business.document.posted"), *check);
            // Only the secret of the registration is used, and it goes straight to the clipboard.
            // The page keeps no copy, so it cannot show the secret again after the message.
            enterprise_ui::copySecret(registration.secret);
        } catch (const std::exception &error) {
            fail(error);
            return false;
        }
        message(tr_(QStringLiteral("نهێنی واژۆکردن کۆپی کرا؛ دووبارە پیشان نادرێت.")));
        return true;
    });
}

// ---- Intelligence ----

QWidget *EnterpriseIntelligenceCenterScreen::intelligence()
{
    auto *actions = new form_ui::FlowRow;
    actions->add(button(scanIcon, [] { return tr_(QStringLiteral("پشکنینی مەترسی")); }, "riskScan", [this] { runRiskScan(); }, true));
    actions->add(button(chartIcon, [] { return tr_(QStringLiteral("Cash-flow")); }, "cashFlow", [this] { forecastCashflow(); }));
    actions->add(button(chatIcon, [] { return tr_(QStringLiteral("پرسیار")); }, "askData", [this] { askBusiness(); }));
    QList<QWidget *> parts{
        title([] { return tr_(QStringLiteral("زیرەکی بە کۆنترۆڵی مرۆڤ")); }),
        note([] { return tr_(QStringLiteral("AI هیچ Journal یان Payment ـێک پۆست ناکات؛ تەنها draft و ئاگاداری دروست دەکات.")); }, ZeltoColors::muted),
        actions,
    };
    parts << live_part::list([this] {
        QList<live_part::Item> items;
        // Shows the first twelve open insights in the order they were read. Severity has two looks
        // here: "critical" gets the error colour and its own icon, and every other value, an empty
        // one included, is drawn as a warning.
        for (const Row &insight : m_lists.insights.mid(0, 12))
            items.append({insight.value(QStringLiteral("id")).toString(), insight, [this, insight] {
                              const bool critical = textOf(insight, "severity") == QLatin1String("critical");
                              return listRow(critical ? 0xe000 : icons::glyph::warning,
                                             critical ? ZeltoColors::error : ZeltoColors::orange,
                                             [insight] { return textOf(insight, "title"); },
                                             [insight] { return textOf(insight, "detail"); });
                          }});
        return items;
    });
    return panel(parts);
}

void EnterpriseIntelligenceCenterScreen::runRiskScan()
{
    // Works like generateRecurringDue(): the write fills the count, and the done text reads it
    // once the page has been refreshed. The insights found by the scan reach the list through that
    // refresh.
    int evaluated = 0;
    perform([&] { evaluated = m_enterprise.detectRisks(); }, [&] {
        return isolated(QString::number(evaluated)) + QLatin1Char(' ') + tr_(QStringLiteral("ئاگاداری هەڵسەنگێندرا."));
    });
}

void EnterpriseIntelligenceCenterScreen::forecastCashflow()
{
    // The forecast's result is not used here; the user is told that it was renewed, and the
    // refresh brings in whatever the lists show of it.
    perform(
        [&] {
            m_enterprise.forecastCashflow();
        },
        tr_(QStringLiteral("پێشبینی cash-flow نوێ کرایەوە.")));
}

// A question changes nothing, so it does not go through perform() and the page is not read again.
// The sample question serves as both hint and placeholder, and is not sent if the field is left
// empty.
void EnterpriseIntelligenceCenterScreen::askBusiness()
{
    askText(tr_(QStringLiteral("پرسیار لە داتا")), tr_(QStringLiteral("فرۆشتنی ئەم مانگە چەندە؟")),
            [this](const QString &question) {
                QString answer;
                try {
                    // The service answers with a list of named values, which answerText() turns
                    // into one text. The message is shown after the try block, so an exception
                    // leaves the error as the sole message.
                    answer = answerText(m_enterprise.askReadOnly(question));
                } catch (const std::exception &error) {
                    fail(error);
                    return false;
                }
                message(answer);
                return true;
            });
}
