/*
 * Runs the read, draw and write cycle of a tabbed page. Each read yields a closure, whether it
 * goes through the ReaderLoad from load() and readAgainQuietly() or straight from refresh();
 * land() runs that closure, notes success or failure, has redraw() fill the hero and tabs, and
 * lets showView() choose what is visible. runWrite() holds the page busy around a write and reads
 * the rows again before calling back. The tabs exist only after setUp(), which also starts the
 * first read. When a redraw rebuilds the content, typed text moves to the new fields by object
 * name.
 */
#include "screens/common/centre_frame.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/i18n/service_messages.h"
#include "widgets/message_bar.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "screens/common/reader_load.h"
#include "widgets/common.h"
#include "widgets/draws_in_place.h"
#include "widgets/icon.h"
#include "widgets/page_alignment.h"
#include "widgets/page_refresh.h"
#include "widgets/text.h"

#include <QDebug>
#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace {

// The scroll area a tab's content is, or holds at its top.
QScrollArea *scrollOf(QWidget *content)
{
    if (!content)
        return nullptr;
    if (auto *area = qobject_cast<QScrollArea *>(content))
        return area;
    // Only direct children count, so a scroll area nested deeper, inside a form for instance, is
    // not mistaken for the tab's own.
    return content->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
}


// The fields of a tab, by name; a name given twice in a tab names no field.
template<typename Field>
QHash<QString, Field *> namedFields(QWidget *content)
{
    QHash<QString, Field *> fields;
    // Remembers names already found twice. With three fields called "a", the first is inserted,
    // the second removes it and notes the name, and the third is skipped here; without this set
    // the third would be inserted as if it were unique.
    QSet<QString> repeated;
    for (Field *field : content->findChildren<Field *>()) {
        const QString name = field->objectName();
        if (name.isEmpty() || repeated.contains(name))
            continue;
        if (fields.contains(name)) {
            fields.remove(name);
            repeated.insert(name);
            continue;
        }
        fields.insert(name, field);
    }
    return fields;
}

// Puts the text typed into the old content's fields (and the caret and selection) into the
// fields of the same name in the content drawn in its place; fields nobody typed into show what
// the new content was drawn with.
void carryTypedFields(QWidget *from, QWidget *to)
{
    const auto newLines = namedFields<QLineEdit>(to);
    for (auto [name, old] : namedFields<QLineEdit>(from).asKeyValueRange()) {
        QLineEdit *field = newLines.value(name);
        if (!field || !old->isModified())
            continue;
        field->setText(old->text());
        // setText() clears the modified flag, so it is set again; otherwise the next redraw would
        // take the text for untouched and drop it.
        field->setModified(true);
        if (old->hasSelectedText())
            field->setSelection(old->selectionStart(), old->selectionLength());
        else
            field->setCursorPosition(old->cursorPosition());
    }
    const auto newPlains = namedFields<QPlainTextEdit>(to);
    for (auto [name, old] : namedFields<QPlainTextEdit>(from).asKeyValueRange()) {
        QPlainTextEdit *field = newPlains.value(name);
        if (!field || !old->document()->isModified())
            continue;
        const QTextCursor caret = old->textCursor();
        field->setPlainText(old->toPlainText());
        QTextCursor moved(field->document());
        // The anchor is placed first and the caret then moved with KeepAnchor, which restores the
        // selection along with its direction. The positions fit because the new document already
        // holds the same text.
        moved.setPosition(caret.anchor());
        moved.setPosition(caret.position(), QTextCursor::KeepAnchor);
        field->setTextCursor(moved);
        field->document()->setModified(true);
    }
    // QPlainTextEdit does not derive from QTextEdit, so the pass above does not find these fields
    // and they need their own.
    const auto newTexts = namedFields<QTextEdit>(to);
    for (auto [name, old] : namedFields<QTextEdit>(from).asKeyValueRange()) {
        QTextEdit *field = newTexts.value(name);
        if (!field || !old->document()->isModified())
            continue;
        field->setPlainText(old->toPlainText());
        field->document()->setModified(true);
    }
}

} // namespace

// Lays out the busy box, the failure box, the hero holder and a closing stretch, in that order. No
// read starts here; that waits for setUp().
CentreFrame::CentreFrame(AppState &state, const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_name(name)
{
    m_reader = new ReaderLoad(state.database, this);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(12, 12, 12, 12);
    m_root->setSpacing(8);

    // The busy bar stands in the middle of the page while the lists are read.
    m_busyBox = new QWidget(this);
    auto *busy = new QVBoxLayout(m_busyBox);
    m_busyBar = new QProgressBar(m_busyBox);
    m_busyBar->setObjectName(name + QStringLiteral("Loading"));
    // An equal minimum and maximum makes Qt show a moving bar without a percentage, as the length
    // of a read is not known.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: %1; }").arg(ZeltoColors::accent.name()));
    busy->addStretch();
    busy->addWidget(m_busyBar);
    busy->addStretch();
    m_root->addWidget(m_busyBox, 1);

    m_failure = new QWidget(this);
    m_failure->setObjectName(name + QStringLiteral("LoadError"));
    auto *failure = new QVBoxLayout(m_failure);
    failure->setAlignment(Qt::AlignCenter);
    m_failureIcon = icons::label(0xe000, ZeltoColors::error, 48, m_failure);
    m_failureIcon->setObjectName(name + QStringLiteral("LoadErrorIcon"));
    failure->addWidget(m_failureIcon, 0, Qt::AlignHCenter);
    m_failureText = new QLabel(m_failure);
    m_failureText->setObjectName(name + QStringLiteral("LoadErrorText"));
    m_failureText->setWordWrap(true);
    m_failureText->setAlignment(Qt::AlignCenter);
    failure->addWidget(m_failureText);
    m_retry = new TextButton(QStringLiteral("دووبارە هەوڵبدەوە"), m_failure);
    m_retry->setObjectName(name + QStringLiteral("Retry"));
    icons::setButtonIcon(m_retry, icons::glyph::refresh, ZeltoColors::accent, 18);
    connect(m_retry, &QPushButton::clicked, this, [this] { load(); });
    failure->addWidget(m_retry, 0, Qt::AlignHCenter);
    m_root->addWidget(m_failure, 1);

    m_heroHolder = new QWidget(this);
    m_heroLayout = new QVBoxLayout(m_heroHolder);
    m_heroLayout->setContentsMargins(0, 0, 0, 0);
    m_root->addWidget(m_heroHolder);
    m_root->addStretch();

    auto *again = new QAction(this);
    again->setShortcut(QKeySequence(Qt::Key_F5));
    // F5 acts only while the focus is in this page or one of its children, so other pages can have
    // the same shortcut.
    again->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(again, &QAction::triggered, this, [this] {
        if (!m_busy)
            load();
    });
    addAction(again);
}

CentreFrame::~CentreFrame() = default;

// Takes over the given tab widget, or makes one, and adds an empty holder per tab; the contents
// are built when the first read lands. It must run before addBusyLine(), because it removes the
// last item of the root layout and expects that to be the constructor's stretch. load() comes
// last, once the pages are in place to be filled.
void CentreFrame::setUp(const QList<Tab> &tabs, const QColor &tabIconColor, QTabWidget *tabWidget)
{
    m_tabs = tabWidget ? tabWidget : new QTabWidget;
    m_tabs->setParent(this);
    m_tabs->setObjectName(m_name + QStringLiteral("Tabs"));
    m_tabs->setUsesScrollButtons(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabIconColor = tabIconColor;
    // Called from the centre's own constructor, so the centre answers for itself.
    if (drawsInPlace())
        draws_in_place::mark(this);
    for (const Tab &tab : tabs) {
        Page page;
        page.tab = tab;
        // The holder stays in the tab widget for good and only the content inside it is replaced,
        // so tab indexes and the current tab survive a redraw.
        page.holder = new QWidget;
        page.layout = new QVBoxLayout(page.holder);
        page.layout->setContentsMargins(0, 0, 0, 0);
        const int index = m_tabs->addTab(page.holder, QString());
        if (tab.icon)
            icons::setTabIcon(m_tabs, index, tab.icon, tabIconColor);
        m_pages.append(page);
    }
    retranslateTabs();
    // The tabs take the place of the closing stretch.
    delete m_root->takeAt(m_root->count() - 1);
    m_root->addWidget(m_tabs, 1);
    load();
}

// Re-reads the rows after the state has reloaded. A change signal with loading set only raises
// m_reloadSeen; the next one with loading off lowers it and requests the read. The flag is lowered
// even when the page is busy, so a reload that ends during a write is not followed up later.
void CentreFrame::followStateReloads()
{
    auto *follow = new PageRefresh(this, [this] { readAgainQuietly(); });
    connect(&m_state, &AppState::changed, this, [this, follow] {
        if (m_state.loading) {
            m_reloadSeen = true;
            return;
        }
        // Language, theme and session notifications change none of the rows; a write of the
        // centre's own reads them after it.
        if (!std::exchange(m_reloadSeen, false) || m_busy)
            return;
        follow->request();
    });
}

// Reads without setting m_loading, so the current rows stay on screen until the new ones land.
void CentreFrame::readAgainQuietly()
{
    if (m_loading) {
        // The read under way may have begun before the change: one more follows it.
        load();
        return;
    }
    // If the count is 4 here and a write's refresh() lands first, it becomes 5 and this read's
    // result is dropped instead of being drawn a second time.
    const quint64 before = m_landings;
    m_reader->start(reading(), [this, before](const ReaderLoad::Result &result) {
        // A read that landed meanwhile (a write's own) saw the file as late as this one.
        if (m_landings == before)
            land(result);
    });
}

void CentreFrame::addBusyLine(const QColor &color)
{
    m_busyLine = new QProgressBar(this);
    m_busyLine->setObjectName(m_name + QStringLiteral("BusyLine"));
    m_busyLine->setRange(0, 0);
    m_busyLine->setTextVisible(false);
    m_busyLine->setFixedHeight(3);
    m_busyLine->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: transparent; } "
                                             "QProgressBar::chunk { background: %1; }")
                                  .arg(color.name()));
    // The line may be added while a write is already running, so it starts from the current busy
    // state.
    m_busyLine->setVisible(m_busy);
    m_root->addWidget(m_busyLine);
}

void CentreFrame::setFailureIcon(char16_t glyph)
{
    icons::setLabelGlyph(m_failureIcon, glyph, ZeltoColors::error, 48);
}

// Starts a read with the busy bar showing. The loading flag is set and the old error cleared
// before showView(), which derives the visible parts from both.
void CentreFrame::load()
{
    m_loading = true;
    m_error.clear();
    showView();
    m_reader->start(reading(), [this](const ReaderLoad::Result &result) { land(result); });
}

// Reads directly on the calling thread, so the page already shows the new rows when this returns;
// runWrite() relies on that.
void CentreFrame::refresh()
{
    // The write came from the tab on screen: its forms are drawn as the rows now stand.
    m_freshTab = m_tabs ? m_tabs->currentIndex() : -1;
    std::function<void()> result;
    try {
        result = reading()(m_state.database);
    } catch (...) {
        // The failure is packed into a closure that throws it again inside land(), so direct and
        // background reads share one error path.
        result = [error = std::current_exception()] { std::rethrow_exception(error); };
    }
    land(result);
    // Later reads did not come from a write in this tab, so they must keep what is typed there.
    m_freshTab = -1;
}

void CentreFrame::land(const std::function<void()> &result)
{
    // Counted for failed reads too; readAgainQuietly() compares this number to see whether another
    // read landed meanwhile.
    ++m_landings;
    m_loading = false;
    try {
        result();
        m_error.clear();
    } catch (const std::exception &error) {
        m_error = core::errorText(error);
        qWarning().noquote() << "ZELTO centre read failed:" << m_error;
    }
    // After a failed read the drawn content is left alone, so a page that keeps its rows still has
    // the earlier ones to show.
    if (m_error.isEmpty()) {
        rowsLanded();
        redraw();
    }
    showView();
    // The bar is used only when the rows stay visible; otherwise the failure box already carries
    // the same text.
    if (!m_error.isEmpty() && m_made && keepsRowsWhenReadFails())
        MessageBar::showRaw(this, ZeltoServiceMessages::forPerson(m_error, m_state.language()), true);
    // Sent after failed reads as well, so a listener cannot take it as proof that new rows
    // arrived.
    Q_EMIT loaded();
}

// Derives visibility from m_loading, m_error and m_made alone, so it can be called after any
// change to them. A first read that fails shows the failure box, since nothing has been made yet;
// a later failure on a page that keeps its rows leaves the tabs visible.
void CentreFrame::showView()
{
    setLayoutDirection(ZeltoI18n::isRtl(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    const bool failed = !m_loading && !m_error.isEmpty();
    const bool overRows = m_made && keepsRowsWhenReadFails();
    const bool shown = !m_loading && (!failed || overRows);
    m_busyBox->setVisible(m_loading);
    m_failureText->setText(ZeltoServiceMessages::forPerson(m_error, m_state.language()));
    m_failure->setVisible(failed && !overRows);
    // On a page that keeps its rows, the hero also stays during a reload, while the tabs give way
    // to the busy bar.
    m_heroHolder->setVisible((shown || (overRows && m_loading)) && m_hero);
    if (m_tabs)
        m_tabs->setVisible(shown);
}

// Swaps one piece of content inside its layout. The pointer is taken by reference, so the caller's
// m_hero or page entry points to the new widget afterwards; a null next leaves the place empty.
void CentreFrame::replace(QWidget *&content, QVBoxLayout *layout, QWidget *next, bool keepTyped)
{
    // Read before the old content is retired; -1 means there was no scroll area, and neither that
    // nor 0 needs restoring.
    int scrolled = -1;
    if (QScrollArea *area = scrollOf(content))
        scrolled = area->verticalScrollBar()->value();
    // What the owner typed and where the caret stood go into the fields of the new content.
    if (content && next && keepTyped)
        carryTypedFields(content, next);
    if (content) {
        // The old content may hold the control whose action is drawing the page: it goes later.
        layout->removeWidget(content);
        retireWidget(content);
    }
    content = next;
    if (!next)
        return;
    layout->addWidget(next);
    if (QScrollArea *area = scrollOf(next); area && scrolled > 0)
        PageRefresh::restoreScroll(area->verticalScrollBar(), scrolled);
}

// Brings the widgets in line with the rows in one of two ways. A page that draws in place builds
// its content once and afterwards reruns its live parts; other pages rebuild the hero and every
// tab each time.
void CentreFrame::redraw()
{
    if (drawsInPlace() && m_made) {
        // The tab a write came from shows its fields as the rows now stand.
        if (m_freshTab >= 0 && m_freshTab < m_pages.size() && m_pages[m_freshTab].content)
            dropTyped(m_pages[m_freshTab].content);
        if (m_hero)
            live_part::showAll(m_hero);
        for (const Page &page : std::as_const(m_pages)) {
            if (page.content)
                live_part::showAll(page.content);
        }
        return;
    }
    m_made = true;
    // The hero and every tab register their controls again as they are made.
    m_busyControls.clear();
    replace(m_hero, m_heroLayout, makeHero(), true);
    // With m_freshTab at 2, tab 2 is built without its typed text because that was just written,
    // and the other tabs keep theirs. At -1 every tab keeps it.
    for (int i = 0; i < m_pages.size(); ++i)
        replace(m_pages[i].content, m_pages[i].layout, m_pages[i].tab.build(), i != m_freshTab);
    // During a write's refresh() the page is still busy, so controls made by this redraw start
    // disabled and are enabled by the setBusy(false) that closes the write.
    for (const QPointer<QWidget> &control : std::as_const(m_busyControls)) {
        if (control)
            control->setEnabled(!m_busy);
    }
}

// Runs one write at a time. The result tells whether write() returned, not whether it completed: a
// write that returns false still gives true here, but skips refresh() and done(). A write that
// throws a std::exception goes to failed() and gives false.
bool CentreFrame::runWrite(const std::function<bool()> &write, const std::function<void()> &done,
                           const std::function<void(const std::exception &)> &failed)
{
    if (m_busy)
        return false;
    setBusy(true);
    // The write or the redraw may end with this page destroyed. The pointer then turns null, and
    // each check below returns before a member is touched.
    QPointer<CentreFrame> self(this);
    bool ran = false;
    try {
        const bool completed = write();
        if (!self)
            return false;
        ran = true;
        if (completed) {
            // Runs before done(), so the callback finds the new rows drawn. A std::exception from
            // the read is handled in land() and does not reach failed(), which would report the
            // write itself as failed.
            refresh();
            if (!self)
                return true;
            done();
        }
    } catch (const std::exception &error) {
        if (!self)
            return false;
        failed(error);
    }
    if (self)
        setBusy(false);
    return ran;
}

// Runs the sheet with a save step that answers false, without calling save, while another write is
// in progress.
bool CentreFrame::saveFromSheet(QDialog &dialog, QPushButton *confirm, const std::function<bool()> &save)
{
    return form_ui::execUntilSaved(dialog, confirm, [this, &dialog, &save] {
        if (m_busy)
            return false;
        // The earlier sheet is put back afterwards, so a sheet saved from within another one's
        // save does not lose the outer anchor.
        const QPointer<QDialog> previous = m_savingSheet;
        m_savingSheet = &dialog;
        const bool saved = save();
        m_savingSheet = previous;
        return saved;
    });
}

// During a save from a sheet this is the sheet itself, so a refusal can be shown on it rather than
// on the page behind; at other times it is the page.
QWidget *CentreFrame::refusalAnchor()
{
    return m_savingSheet ? static_cast<QWidget *>(m_savingSheet.data()) : this;
}

// Clears only fields marked as modified; text set by code and not edited since stays.
void CentreFrame::dropTyped(QWidget *root)
{
    for (QLineEdit *field : root->findChildren<QLineEdit *>()) {
        if (field->isModified()) {
            field->clear();
            field->setModified(false);
        }
    }
    for (QPlainTextEdit *field : root->findChildren<QPlainTextEdit *>()) {
        if (field->document()->isModified()) {
            field->clear();
            field->document()->setModified(false);
        }
    }
    for (QTextEdit *field : root->findChildren<QTextEdit *>()) {
        if (field->document()->isModified()) {
            field->clear();
            field->document()->setModified(false);
        }
    }
}

// The text function is kept with the label and runs again whenever redraw() shows the live parts,
// so it must not capture anything that can go before the label does.
QLabel *CentreFrame::liveLabel(std::function<QString()> text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    live_part::add(label, [label, text = std::move(text)] { label->setText(text()); });
    // A number, code or date isolated whole gives the label no direction of its own: it follows
    // the page.
    pageAlignment::follow(label, label->alignment());
    return label;
}

Text *CentreFrame::liveText(std::function<QString()> text, QWidget *parent)
{
    auto *label = new Text(std::move(text), parent);
    live_part::add(label, [label] { label->retranslate(); });
    return label;
}

// The colour is a function as well, so an icon can change hue with the rows while its glyph and
// size stay fixed.
QLabel *CentreFrame::liveGlyph(char16_t glyph, std::function<QColor()> color, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAccessibleName(QString());
    live_part::add(label, [label, glyph, pixelSize, color = std::move(color)] { showGlyph(label, glyph, color(), pixelSize); });
    return label;
}

void CentreFrame::showGlyph(QLabel *label, char16_t glyph, const QColor &color, int pixelSize)
{
    // What the icon's sheet depends on: its hue as the theme's surface makes it readable.
    const QString drawn = ZeltoContrast::readable(color, 3.6).name(QColor::HexArgb) + QString(QChar(glyph));
    // The last drawn key is stored on the label itself, so a redraw that changes neither hue nor
    // glyph skips setting the icon again.
    if (label->property("drawnGlyph").toString() == drawn)
        return;
    icons::setLabelGlyph(label, glyph, color, pixelSize);
    label->setProperty("drawnGlyph", drawn);
}

// Ties the control's enabled state to m_busy from now on. The end of every write enables it, so a
// control that must stay disabled for another reason has to be released with untrackBusy().
void CentreFrame::trackBusy(QWidget *control)
{
    m_busyControls.append(control);
    control->setEnabled(!m_busy);
}

// Removed from the list first, so a later setBusy() cannot overrule the state given here.
void CentreFrame::untrackBusy(QWidget *control, bool enabled)
{
    m_busyControls.removeAll(control);
    control->setEnabled(enabled);
}

void CentreFrame::setBusy(bool busy)
{
    m_busy = busy;
    if (m_busyLine)
        m_busyLine->setVisible(busy);
    // Controls deleted since they were registered have become null pointers; they are dropped here
    // so the list does not grow with them.
    m_busyControls.removeAll(nullptr);
    for (const QPointer<QWidget> &control : std::as_const(m_busyControls)) {
        if (control)
            control->setEnabled(!busy);
    }
}

void CentreFrame::retranslateTabs()
{
    for (int i = 0; i < m_pages.size(); ++i) {
        // "&&": a single ampersand would mark a shortcut letter.
        const QString label = m_pages[i].tab.label ? m_pages[i].tab.label() : QString();
        m_tabs->setTabText(i, withLiteralAmpersands(label));
    }
}

// Does nothing further before setUp(), when there are no tabs to rename. Pages whose rows depend
// on the language read them again, and load() calls showView() itself; the others only redraw the
// rows they hold.
void CentreFrame::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !m_tabs)
        return;
    retranslateTabs();
    // A read in progress lands in the new language; a failure keeps its box.
    if (!m_loading && m_error.isEmpty()) {
        if (rowsFollowLanguage()) {
            load();
            return;
        }
        redraw();
    }
    showView();
}
