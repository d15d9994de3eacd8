/*
 * Implements the sheets that slide over the bottom of the window: a shared base, a searchable
 * module grid with its tiles, and an account panel. BottomSheet covers the window's area with a
 * dimmed picture of it and sets a panel at the lower edge, which subclasses fill through
 * content(). In the module sheet each change of search text or column count rebuilds the result
 * tiles, and a tap stores the chosen page before the dialog is accepted. The account sheet hands
 * navigation to callbacks given by its creator and reloads the shared state itself. Labels take
 * producers, functions that read state or captured values when the text is needed.
 */
#include "screens/shell/shell_sheets.h"

#include "widgets/sheet_geometry.h"
#include "state/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/text.h"
#include "widgets/zelto_brand.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}

QFrame *dragHandle(QWidget *parent)
{
    auto *handle = new QFrame(parent);
    handle->setFixedSize(44, 5);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(rgba(tinted(ZeltoColors::muted, 0.45))));
    return handle;
}

// The scale multiplies the label's point size, so the font has to be sized in points; for a font
// set in pixels pointSizeF() is -1 and the result means nothing.
Text *boldText(const std::function<QString()> &producer, double scale, QWidget *parent)
{
    auto *text = new Text(producer, parent);
    QFont f = text->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    text->setFont(f);
    return text;
}

QString moduleSheetSubtitle()
{
    return ZeltoI18n::pick(QStringLiteral("گەڕان و دەستگەیشتن بە هەموو مۆدیولەکان لە یەک شوێن."),
                           QStringLiteral("ابحث وافتح جميع الوحدات من مكان واحد."),
                           QStringLiteral("همه ماژولها را از یک مکان جستجو و باز کنید."),
                           QStringLiteral("Search and open every module from one place."));
}

QString noModuleFoundText()
{
    return ZeltoI18n::pick(QStringLiteral("هیچ بەشێک نەدۆزرایەوە."), QStringLiteral("لم يتم العثور على أي قسم."),
                           QStringLiteral("هیچ بخشی پیدا نشد."), QStringLiteral("No module was found."));
}

} // namespace

// ---- BottomSheet ----

BottomSheet::BottomSheet(QWidget *window, double heightShare)
    : QDialog(window, Qt::FramelessWindowHint | Qt::Dialog)
    , m_window(window)
    , m_heightShare(heightShare)
    , m_panel(new QFrame(this))
    , m_content(new QVBoxLayout(m_panel))
{
    // The panel is a child of the sheet, not the sheet itself: the dialog spans the whole overlay
    // area, which lets it catch clicks beside the panel.
    setModal(true);
    m_panel->setObjectName(QStringLiteral("sheetPanel"));
    m_panel->setStyleSheet(QStringLiteral("#sheetPanel { background: %1; border-top-left-radius: 26px; "
                                          "border-top-right-radius: 26px; }")
                               .arg(ZeltoColors::surface().name()));
    m_content->setContentsMargins(20, 10, 20, 20);
    m_content->setSpacing(12);
    // The handle is only a mark. It leaves mouse events unhandled, so they pass on to the panel,
    // where eventFilter() picks up the drag.
    m_content->addWidget(dragHandle(m_panel), 0, Qt::AlignHCenter);
    // Watching the window lets the sheet follow its moves and resizes; eventFilter() answers them
    // with place().
    if (m_window)
        m_window->installEventFilter(this);
}

// Runs on each show and again while the window moves or resizes, so position and backdrop stay in
// step. Without a window it does nothing.
void BottomSheet::place()
{
    if (!m_window)
        return;
    // The area is in screen coordinates, while grab() wants the window's own, hence the shift by
    // the window's origin. With the window at (100, 50) and the area starting at (100, 80), the
    // picture is taken from (0, 30).
    const QRect area = sheet_geometry::overlayArea(m_window);
    // The sheet paints the window under it itself: a translucent window would leave the blending
    // to the window system, and a desktop without a compositor shows it black.
    m_backdrop = m_window->grab(area.translated(-m_window->mapToGlobal(QPoint(0, 0))));
    setGeometry(area);
    placePanel();
}

// A share above 0 fixes the panel's height as part of the sheet; 0 lets the content decide, capped
// at the sheet's height. With a share of 0.5 on a sheet 800 high, the panel is 400 high and starts
// at y 400, so its lower edge stays on the sheet's.
void BottomSheet::placePanel()
{
    const int height = m_heightShare > 0 ? int(this->height() * m_heightShare)
                                         : std::min(this->height(), m_panel->sizeHint().height());
    m_panel->setGeometry(0, this->height() - height, width(), height);
}

// Turns dragging on, as eventFilter() ignores the panel while the maximum is not above 0. The
// current share is not clamped here, so a subclass should start with one inside the range.
void BottomSheet::setDragRange(double minShare, double maxShare)
{
    m_minShare = minShare;
    m_maxShare = maxShare;
    m_panel->installEventFilter(this);
}

void BottomSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    place();
}

// The backdrop goes first and the translucent black over it; in the other order the picture would
// hide the dimming.
void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_backdrop.isNull())
        painter.drawPixmap(0, 0, m_backdrop);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(dimming)));
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The top of the panel (its handle's band) drags the sheet.
    static constexpr int handleBand = 40;
    // The height is a divisor below, so a sheet without height must not get past this test.
    if (watched == m_panel && m_maxShare > 0 && height() > 0) {
        // The cast happens before the event's type is known, so the pointer may be used only
        // inside the mouse cases.
        auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton && mouse->position().y() < handleBand) {
                // Kept in global coordinates because the panel moves under the pointer during the
                // drag, which would shift local ones. Holding a value also marks that a drag is
                // under way.
                m_dragFrom = mouse->globalPosition().y();
                m_dragShare = m_heightShare;
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (m_dragFrom) {
                // Measured from the share at the press, not from the last step, so rounding cannot
                // add up. On a sheet 800 high, pulling down 80 pixels takes 0.84 to 0.74.
                const double share = m_dragShare + (*m_dragFrom - mouse->globalPosition().y()) / height();
                m_heightShare = std::clamp(share, m_minShare, m_maxShare);
                placePanel();
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragFrom) {
                // Worked out again without the clamp, since m_heightShare never falls below the
                // minimum and could not show how far the pull went. With a minimum of 0.5 the
                // sheet closes below 0.42: from 0.84 on a height of 800, a pull of 340 pixels
                // gives 0.415 and closes it.
                const double share = m_dragShare + (*m_dragFrom - mouse->globalPosition().y()) / height();
                m_dragFrom.reset();
                if (share < m_minShare - 0.08)
                    reject();
                return true;
            }
            break;
        default:
            break;
        }
    }
    // A hidden sheet is skipped, which saves a grab of the window; showEvent() places it afresh
    // anyway.
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible())
        place();
    return QDialog::eventFilter(watched, event);
}

// Releases that the panel's children and the panel leave unhandled arrive here as well, so the
// position decides: only one outside the panel dismisses the sheet.
void BottomSheet::mouseReleaseEvent(QMouseEvent *event)
{
    QDialog::mouseReleaseEvent(event);
    if (!m_panel->geometry().contains(event->position().toPoint()))
        reject();
}

// ---- MoreTile ----

MoreTile::MoreTile(const AppModuleDefinition &module, bool selected, const QString &language,
                   std::function<void()> onTap, QWidget *parent)
    : QFrame(parent)
    , m_page(module.id)
    , m_selected(selected)
    , m_onTap(std::move(onTap))
{
    // The #moreTile selector below depends on this name; it also keeps the border and background
    // off the labels inside the tile.
    setObjectName(QStringLiteral("moreTile"));
    setCursor(Qt::PointingHandCursor);
    const QColor line = isLightTheme ? QColor(0xD9, 0xDE, 0xE6) : QColor(0x22, 0x30, 0x3D);
    const QColor card = isLightTheme ? QColor(0xF5, 0xF7, 0xFA) : QColor(0x11, 0x1C, 0x27);
    setStyleSheet(selected ? QStringLiteral("#moreTile { background: %1; border: 1px solid %2; border-radius: 16px; }")
                                 .arg(rgba(tinted(ZeltoColors::accent, 0.14)), ZeltoColors::accent.name())
                           : QStringLiteral("#moreTile { background: %1; border: 1px solid %2; border-radius: 16px; }")
                                 .arg(card.name(), line.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);
    // Centred from top to bottom by the stretches; the name has the tile's whole width to wrap in.
    column->addStretch(1);
    m_icon = icons::label(module.icon, selected ? ZeltoColors::accent : ZeltoColors::muted, 22, this);
    m_icon->setFixedSize(kIconSquare, kIconSquare);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    // The producer can run long after the constructor, when the caller's module may be gone, so it
    // captures a copy and not the reference. The language is captured too: a tile keeps the one it
    // was built with.
    const AppModuleDefinition copy = module;
    m_title = new Text(std::function<QString()>([copy, language] { return copy.localizedTitle(language); }), this);
    m_title->setObjectName(QStringLiteral("moreTileTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    QFont f = m_title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 0.9);
    m_title->setFont(f);
    // Two lines of the title's own face.
    m_title->setMaximumHeight(QFontMetrics(f).lineSpacing() * 2 + 2);
    column->addWidget(m_title);
    // A module without a command label gets no third label at all, so the other methods test
    // m_command before using it.
    const QString command = module.localizedCommandLabel(language);
    if (!command.isEmpty()) {
        m_command = new Text(std::function<QString()>([command] { return command; }), this);
        m_command->setAlignment(Qt::AlignCenter);
        m_command->setElided(true);
        // The tone's hue, shaded until its small letters read on the tile.
        const QColor ground = selected ? ZeltoContrast::overSurface(ZeltoColors::accent, 0.14) : card;
        // The ground has to match the background set in the style sheet above, including the 0.14
        // tint, or the contrast is worked out against the wrong colour. The 9 is the font size in
        // pixels set below; times 0.75 it is 6.75 points at 96 dots per inch.
        const QColor ink = ZeltoContrast::readableOn(QColor::fromRgba(appModuleToneColor(module.tone)), ground,
                                                     ZeltoContrast::textMinimum(9 * 0.75));
        m_command->setStyleSheet(QStringLiteral("color: %1; font-size: 9px; font-weight: 900;").arg(ink.name()));
        column->addWidget(m_command);
    }
    column->addStretch(1);
}

// Only stores the ratio of width to height; the height changes at the next resize. Tiles that
// never call this, such as the quick ones, keep the fixed height given to them.
void MoreTile::keepRatio(double ratio)
{
    m_ratio = ratio;
}

void MoreTile::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // A grid tile's height follows the width the grid gives it, not the width guessed when the
    // grid was built.
    if (m_ratio > 0 && int(width() / m_ratio) != height())
        setFixedHeight(int(width() / m_ratio));
    // setFixedHeight() leads to another resize, and the comparison above ends that chain once the
    // height fits. A width of 120 at ratio 1.04 gives 115, and the next pass finds 115 already
    // set.
    fitIcon();
}

// Style sheet fonts are settled by the time a widget is first shown, so measurements from an
// earlier resize may be out of date and are taken again.
void MoreTile::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    fitIcon();
}

void MoreTile::fitIcon()
{
    // The grid fixes the tile's height by its width: on a narrow sheet the icon's square gives up
    // room so that the name keeps its two lines.
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    // Stretch, icon, title and stretch make four items with three gaps; a command adds a fifth
    // item and one more gap, taken off below. With 92 pixels inside the frame, margins of 6 and
    // gaps of 2, 92 - 12 - 6 leaves 74. A title of 34 and a command of 12 plus its gap then leave
    // 26 for the icon, before the clamp.
    int room = contentsRect().height() - margins.top() - margins.bottom() - 3 * spacing;
    const int titleWidth = contentsRect().width() - margins.left() - margins.right();
    // A wrapped label asks for one line's height by itself: the name is given what its lines need.
    const int titleHeight = std::min(static_cast<QWidget *>(m_title)->heightForWidth(titleWidth), m_title->maximumHeight());
    // Set only on a change, because each new minimum makes the layout run again and would bring
    // needless resizes.
    if (m_title->minimumHeight() != titleHeight)
        m_title->setMinimumHeight(titleHeight);
    room -= titleHeight;
    if (m_command)
        room -= m_command->sizeHint().height() + spacing;
    // The stretches at the top and the bottom count as items of the column.
    const int side = std::clamp(room, kSmallestIconSquare, kIconSquare);
    if (m_icon->width() != side)
        m_icon->setFixedSize(side, side);
}

// Empty when the tile has no command label. Otherwise it relies on the label's tool tip, which
// this class does not set itself.
QString MoreTile::commandText() const
{
    return m_command ? m_command->toolTip() : QString();
}

QString MoreTile::titleText() const
{
    return m_title->text();
}

void MoreTile::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // Letting go outside the tile cancels the tap. The callback comes last, since it may close the
    // sheet that holds this tile, so nothing of the tile should be used after it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

// ---- ModuleSheet ----

QList<AppModuleDefinition> ModuleSheet::matching(const QString &search, const QString &language)
{
    // Surrounding spaces and letter case do not count, so " INV " searches for "inv". A blank
    // search returns the visible modules unfiltered.
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return AppModuleRegistry::visibleModules();
    QList<AppModuleDefinition> found;
    for (const auto &module : AppModuleRegistry::visibleModules()) {
        // Title and subtitle are searched in the given language, while the command label and key
        // are searched as stored, so a key finds its module in any language.
        const QString haystacks[] = {module.localizedTitle(language), module.localizedSubtitle(language),
                                     module.commandLabel, module.key};
        for (const QString &text : haystacks) {
            if (text.toLower().contains(needle)) {
                found.append(module);
                // Stops at the first hit; a module matching in both title and key would otherwise
                // be listed twice.
                break;
            }
        }
    }
    return found;
}

// The limits belong to the wider grid: 760 gives 6 columns and 759 gives 5, 520 gives 5 and 519
// gives 4.
int ModuleSheet::gridColumns(int width)
{
    return width >= 760 ? 6 : width >= 520 ? 5 : 4;
}

ModuleSheet::ModuleSheet(AppState &state, int currentPage, QWidget *window)
    : BottomSheet(window, 0.84)
    , m_state(state)
    , m_currentPage(currentPage)
{
    setObjectName(QStringLiteral("ModuleSheet"));
    // The starting share of 0.84 lies inside this range, so the first drag does not make the panel
    // jump.
    setDragRange(0.5, 0.94);
    auto *scroll = new QScrollArea(panel());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("moduleSheetBody"));
    body->setStyleSheet(QStringLiteral("#moduleSheetBody { background: transparent; }"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    scroll->setWidget(body);
    content()->addWidget(scroll, 1);

    auto *header = new QHBoxLayout;
    header->addWidget(boldText(
        [] {
            return ZeltoI18n::pick(QStringLiteral("هەموو بەشەکانی سیستەم"), QStringLiteral("جميع أقسام النظام"),
                                   QStringLiteral("همه بخشهای سیستم"), QStringLiteral("All system modules"));
        },
        1.3, body), 1);
    m_badge = new Text(QString(), body);
    m_badge->setStyleSheet(QStringLiteral("background: %1; color: palette(link); border-radius: 10px; padding: 3px 10px; "
                                          "font-weight: 900;")
                               .arg(rgba(tinted(ZeltoColors::accent, 0.16))));
    header->addWidget(m_badge);
    column->addLayout(header);
    auto *subtitle = new Text(std::function<QString()>(moduleSheetSubtitle), body);
    subtitle->setProperty("role", QStringLiteral("muted"));
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);

    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("moduleSearch"));
    m_search->setPlaceholderText(ZeltoI18n::pick(QStringLiteral("گەڕان بە ناو یان کار..."),
                                                 QStringLiteral("بحث بالاسم أو الوظيفة..."),
                                                 QStringLiteral("جستجو با نام یا کاربرد..."),
                                                 QStringLiteral("Search by name or function...")));
    m_search->addAction(icons::readableIcon(icons::glyph::search, ZeltoColors::accent), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    // The text is stored first because rebuild() reads m_searchText, not the field.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_searchText = text;
        rebuild();
    });
    column->addWidget(m_search);

    m_quickRow = new QWidget(body);
    auto *quick = new QHBoxLayout(m_quickRow);
    quick->setContentsMargins(0, 0, 0, 0);
    quick->setSpacing(10);
    for (const int page : {10, 30, 29}) {
        // The result is dereferenced without a check, so these three ids must stay in the
        // registry. The tiles are made once here; rebuild() only shows or hides their row.
        const AppModuleDefinition *module = AppModuleRegistry::byId(page);
        auto *tile = new MoreTile(*module, page == m_currentPage, m_state.appLanguage, [this, page] { choose(page); },
                                  m_quickRow);
        tile->setFixedHeight(94);
        m_quickTiles.append(tile);
        quick->addWidget(tile, 1);
    }
    column->addWidget(m_quickRow);

    m_results = new QWidget(body);
    m_resultsLayout = new QVBoxLayout(m_results);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(10);
    column->addWidget(m_results);
    column->addStretch(1);
    m_results->installEventFilter(this);
    // Has to come last: it uses the badge, the quick row and the results layout created above.
    rebuild();
}

// The page is stored before done(), because done() emits the dialog's signals and a handler there
// may already ask for the choice.
void ModuleSheet::choose(int page)
{
    m_chosen = page;
    done(QDialog::Accepted);
}

// The results may still have their old width at this point; when the layout resizes them later,
// eventFilter() makes the same test again.
void ModuleSheet::resizeEvent(QResizeEvent *event)
{
    BottomSheet::resizeEvent(event);
    if (gridColumns(m_results->width()) != m_builtColumns)
        rebuild();
}

bool ModuleSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The grids are first built before the results have their width; the number of columns
    // follows the width they are given once laid out.
    if (watched == m_results && event->type() == QEvent::Resize && m_results->width() > 0
        && gridColumns(m_results->width()) != m_builtColumns) {
        // Queued because rebuild() deletes and adds children of the very widget whose resize is
        // being handled. The columns are compared again inside, as several resizes can queue calls
        // and the first may have done the work. With the sheet as context, a pending call is
        // dropped if the sheet is destroyed.
        QMetaObject::invokeMethod(this, [this] {
            if (gridColumns(m_results->width()) != m_builtColumns)
                rebuild();
        }, Qt::QueuedConnection);
    }
    return BottomSheet::eventFilter(watched, event);
}

void ModuleSheet::rebuild()
{
    const QString language = m_state.appLanguage;
    const QList<AppModuleDefinition> found = matching(m_searchText, language);
    // Shows hits against the total, such as 3/12 when 3 of 12 visible modules match.
    m_badge->setProducer([count = found.size()] {
        return QString::number(count) + QLatin1Char('/') + QString::number(AppModuleRegistry::visibleModules().size());
    });
    m_quickRow->setVisible(m_searchText.isEmpty());

    // Holds back painting while the old sections go and the new ones come. Any early return added
    // below must switch updates on again, or the results stay frozen.
    m_results->setUpdatesEnabled(false);
    // A layout item does not own its widget, so both are deleted. Deleting at once works because
    // rebuild() is reached from the search field and from resizes, not from a click on one of
    // these tiles.
    while (QLayoutItem *item = m_resultsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        delete item;
    }
    // The tiles, headers and empty view died with their sections, so these pointers have to be
    // dropped before anything reads them.
    m_tiles.clear();
    m_groupHeaders.clear();
    m_empty = nullptr;
    const int columns = gridColumns(m_results->width() > 0 ? m_results->width() : width());
    // Remembered so that the resize handlers rebuild only when the column count really changes.
    m_builtColumns = columns;

    for (const AppModuleGroup group : AppModuleRegistry::groups()) {
        QList<AppModuleDefinition> inGroup;
        for (const auto &module : found) {
            if (module.group == group)
                inGroup.append(module);
        }
        // A group without hits gets no section, so no heading stands above an empty grid.
        if (inGroup.isEmpty())
            continue;
        auto *section = new QWidget(m_results);
        auto *sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 6, 0, 0);
        sectionColumn->setSpacing(6);
        auto *head = new QHBoxLayout;
        auto *titles = new QVBoxLayout;
        titles->setSpacing(0);
        auto *title = boldText([group, language] { return AppModuleRegistry::groupTitle(group).resolve(language); }, 1.0,
                               section);
        m_groupHeaders.append(title);
        titles->addWidget(title);
        auto *sub = new Text(std::function<QString()>([group, language] {
                                 return AppModuleRegistry::groupSubtitle(group).resolve(language);
                             }),
                             section);
        sub->setProperty("role", QStringLiteral("muted"));
        titles->addWidget(sub);
        head->addLayout(titles, 1);
        auto *count = new Text(std::function<QString()>([n = inGroup.size()] { return QString::number(n); }), section);
        count->setStyleSheet(QStringLiteral("color: palette(link); font-weight: 900;"));
        head->addWidget(count);
        sectionColumn->addLayout(head);
        auto *grid = new QGridLayout;
        grid->setSpacing(9);
        const double ratio = columns == 4 ? 1.08 : 1.04;
        // An estimate for the first layout, after which the tile corrects its height from its real
        // width. At 600 pixels and 5 columns, (600 - 36) / 5 gives 112, and 112 / 1.04 a height of
        // 107. The 9 has to match the grid's spacing.
        const int tileWidth = std::max(60, (std::max(m_results->width(), 320) - 9 * (columns - 1)) / columns);
        for (int i = 0; i < inGroup.size(); ++i) {
            const int page = inGroup[i].id;
            auto *tile = new MoreTile(inGroup[i], page == m_currentPage, language, [this, page] { choose(page); }, section);
            tile->setFixedHeight(int(tileWidth / ratio));
            tile->keepRatio(ratio);
            m_tiles.append(tile);
            // Fills row by row: with 5 columns, the tile at index 7 lands in row 1, column 2, both
            // counted from 0.
            grid->addWidget(tile, i / columns, i % columns);
        }
        // Columns without a tile get a stretch too. Otherwise a group of two would spread over the
        // whole width and its tiles would be larger than those of a full group.
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c, 1);
        sectionColumn->addLayout(grid);
        m_resultsLayout->addWidget(section);
    }
    if (found.isEmpty()) {
        m_empty = new QWidget(m_results);
        auto *emptyColumn = new QVBoxLayout(m_empty);
        emptyColumn->addWidget(icons::label(icons::glyph::searchOff, ZeltoColors::muted, 40, m_empty), 0,
                               Qt::AlignHCenter);
        auto *text = new Text(std::function<QString()>(noModuleFoundText), m_empty);
        text->setObjectName(QStringLiteral("emptyText"));
        text->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(text);
        m_resultsLayout->addWidget(m_empty);
    }
    m_results->setUpdatesEnabled(true);
}

QString ModuleSheet::badgeText() const
{
    return m_badge->text();
}

bool ModuleSheet::quickRowVisible() const
{
    // isVisible() would be false whenever the sheet itself is not on screen; isHidden() tells only
    // whether the row was hidden on its own.
    return !m_quickRow->isHidden();
}

bool ModuleSheet::emptyTextVisible() const
{
    // The empty view exists only after a rebuild without hits, so the pointer alone gives the
    // answer.
    return m_empty != nullptr;
}

QList<MoreTile *> ModuleSheet::tiles() const
{
    // These pointers hold only until the next rebuild(), which deletes the tiles; the quick tiles
    // are not touched by it.
    return m_tiles;
}

QList<MoreTile *> ModuleSheet::quickTiles() const
{
    return m_quickTiles;
}

// ---- AccountSheet ----

AccountSheet::AccountSheet(AppState &state, QWidget *window, std::function<void()> openAccount,
                           std::function<void()> openLanguageCenter)
    : BottomSheet(window, 0)
    , m_state(state)
{
    setObjectName(QStringLiteral("AccountSheet"));
    auto *identity = new QHBoxLayout;
    identity->setSpacing(12);
    identity->addWidget(new ZeltoBrandLogo(54, false, state.businessLogoData, state.shopName, panel()), 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    // The producers of this sheet read m_state through this whenever they run, so the state object
    // must outlive the sheet. A blank owner name falls back to a general title in the current
    // language.
    m_owner = boldText(
        [this] {
            return m_state.ownerName.isEmpty()
                ? ZeltoI18n::pick(QStringLiteral("خاوەنی کاروبار"), QStringLiteral("مالك العمل"),
                                  QStringLiteral("مالک کسبوکار"), QStringLiteral("Business Owner"))
                : m_state.ownerName;
        },
        1.15, panel());
    names->addWidget(m_owner);
    m_shop = new Text(std::function<QString()>([this] { return m_state.shopName; }), panel());
    // Gold text: the palette's link colour, a deeper gold in the light theme.
    m_shop->setStyleSheet(QStringLiteral("color: palette(link); font-weight: 800;"));
    names->addWidget(m_shop);
    m_email = new Text(std::function<QString()>([this] { return m_state.ownerEmail; }), panel());
    m_email->setProperty("role", QStringLiteral("muted"));
    m_email->setElided(true);
    names->addWidget(m_email);
    identity->addLayout(names, 1);
    m_close = new QToolButton(panel());
    m_close->setObjectName(QStringLiteral("closeSheet"));
    icons::setButtonIcon(m_close, icons::glyph::close, ZeltoColors::muted, 24);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    identity->addWidget(m_close, 0, Qt::AlignTop);
    content()->addLayout(identity);

    auto *actions = new QHBoxLayout;
    m_account = new TextButton(QStringLiteral("ئەکاونت و ڕێکخستن"), panel());
    m_account->setObjectName(QStringLiteral("accountSettings"));
    icons::setButtonIcon(m_account, icons::glyph::manageAccounts, ZeltoColors::inkOnAccent, 24);
    // Called without a test, and an empty std::function would throw, so the creator has to pass
    // both callbacks. Neither button closes the sheet; that is left to the callback.
    connect(m_account, &QPushButton::clicked, this, [openAccount] { openAccount(); });
    actions->addWidget(m_account, 1);
    m_refresh = new QToolButton(panel());
    m_refresh->setObjectName(QStringLiteral("accountRefresh"));
    icons::setButtonIcon(m_refresh, icons::glyph::sync, ZeltoColors::accent, 24);
    m_refresh->setToolTip(ZeltoI18n::translate(QStringLiteral("نوێکردنەوە")));
    m_refresh->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px; padding: 12px;")
                                 .arg(rgba(tinted(ZeltoColors::accent, 0.16))));
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        // The sheet may be closed or destroyed while reload() runs, for example by whatever reacts
        // to the new state. The guard turns null in that case, and no member is touched after the
        // call without asking it.
        QPointer<AccountSheet> guard(this);
        try {
            m_state.reload();
        } catch (const std::exception &error) {
            // A failed reload is only logged and the sheet stays open, so the user can press the
            // button again.
            qWarning("Account sheet refresh failed: %s", error.what());
            return;
        }
        // The visibility test keeps a sheet that was already closed during the reload from being
        // accepted a second time.
        if (guard && guard->isVisible())
            guard->accept();
    });
    actions->addWidget(m_refresh);
    content()->addLayout(actions);

    m_language = new TextButton(
        [this] {
            // Built from state each time the text is produced: the module's title, a dot and the
            // language code in capitals, so "en" ends in "EN". Id 30 must exist in the registry,
            // as the result is dereferenced unchecked.
            return AppModuleRegistry::byId(30)->localizedTitle(m_state.appLanguage) + QStringLiteral(" • ")
                + m_state.appLanguage.toUpper();
        },
        panel());
    m_language->setObjectName(QStringLiteral("languageCenter"));
    m_language->setProperty("variant", QStringLiteral("outlined"));
    icons::setButtonIcon(m_language, icons::glyph::translate, ZeltoColors::accent, 24);
    connect(m_language, &QPushButton::clicked, this, [openLanguageCenter] { openLanguageCenter(); });
    content()->addWidget(m_language);
}
