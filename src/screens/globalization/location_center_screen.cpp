/*
 * Shows a business location with its address, coordinates, radius, hours and notes, and lets a
 * manager edit it. The editor fields hold the working state: _load fills them from the settings,
 * and each edit calls refresh, which derives the tiles, details and button states from them. _save
 * validates the fields, writes them as one batch, then reloads the shared AppState. Static helpers
 * turn the typed text into numbers, map text and Google Maps links, so display, validation and
 * saving read the input alike. The widgets must be built before loading, because _load writes
 * straight into them.
 */
#include "screens/globalization/location_center_screen.h"
#include "widgets/page_alignment.h"

#include "state/app_state.h"
#include "core/i18n/service_messages.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/number_text.h"
#include "core/theme/zelto_theme.h"
#include "platform/http_client.h"
#include "screens/common/form_ui.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/draws_in_place.h"
#include "widgets/page_refresh.h"
#include "widgets/text.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>


#include <cmath>

using form_ui::isolated;

namespace {

// Scales the point size by factor, so 1.1 turns 10 points into 11. The font must be sized in
// points, because pointSizeF() returns -1 for one sized in pixels.
QFont boldFont(QFont font, double factor = 1.0)
{
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

QString dashIfBlank(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("—") : text.trimmed();
}

// Percent-encodes text for use as one query value, leaving letters, digits, the marks - . _ ~ and
// the listed !'()* as they are. "Main St, 5" becomes "Main%20St%2C%205", and other scripts are
// encoded as their UTF-8 bytes. The result is plain ASCII, so fromLatin1 loses nothing.
QString encodeComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!'()*"));
}

const QString mapsHost = QStringLiteral("https://www.google.com");

} // namespace

// The order matters: build adds its body to layout(), so the outer layout must exist first, and
// _load needs the fields that build creates. m_redraw comes last, which is why changeEvent tests
// it before use.
LocationCenterScreen::LocationCenterScreen(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("locationCenter"));
    draws_in_place::mark(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    build();
    _load();
    m_redraw = new PageRefresh(this, [this] { redraw(); });
}

void LocationCenterScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_redraw)
        m_redraw->request();
}

// Nothing is read from the database here. refresh composes the page from the editor fields, so
// edits that are not saved yet survive a change of language.
void LocationCenterScreen::redraw()
{
    // The labels and buttons retranslate themselves; what the page composes is shown anew.
    setLayoutDirection(ZeltoI18n::isRtlLanguage(m_state.language().toLower()) ? Qt::RightToLeft : Qt::LeftToRight);
    refresh();
}

QString LocationCenterScreen::say(const QString &english) const
{
    return tr_(english);
}

std::optional<double> LocationCenterScreen::coordinate(const QString &text)
{
    bool ok = false;
    const double value = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Gives the text for the coordinates tile and the copy button. Both numbers are needed: "36.1911"
// and "44.0092" give "36.191100,44.009200", while one number alone falls back to the trimmed
// address. The result is empty when there is neither a pair nor an address.
QString LocationCenterScreen::mapText(const QString &latitude, const QString &longitude, const QString &address)
{
    const auto lat = coordinate(latitude);
    const auto lon = coordinate(longitude);
    if (lat && lon)
        return QString::number(*lat, 'f', 6) + QLatin1Char(',') + QString::number(*lon, 'f', 6);
    return address.trimmed();
}

// Builds the search link, preferring a complete coordinate pair over the address. Having neither
// gives nullopt, which refresh uses to disable the button and openUri treats as nothing to do.
std::optional<QUrl> LocationCenterScreen::googleMapsUri(const QString &latitude, const QString &longitude,
                                                        const QString &address)
{
    const auto lat = coordinate(latitude);
    const auto lon = coordinate(longitude);
    QString query;
    if (lat && lon)
        query = core::shortestNumberText(*lat) + QLatin1Char(',') + core::shortestNumberText(*lon);
    else if (!address.trimmed().isEmpty())
        query = encodeComponent(address.trimmed());
    else
        return std::nullopt;
    // StrictMode does not repair bad characters as the tolerant mode does, so the address has to
    // be percent-encoded before it is joined to the link.
    return QUrl(mapsHost + QStringLiteral("/maps/search/?api=1&query=") + query, QUrl::StrictMode);
}

std::optional<QUrl> LocationCenterScreen::googleDirectionsUri(const QString &latitude, const QString &longitude,
                                                              const QString &address)
{
    const auto lat = coordinate(latitude);
    const auto lon = coordinate(longitude);
    // The destination is chosen first and encoded afterwards, whichever kind it is, so the comma
    // of a coordinate pair appears as %2C here, while the search link keeps it as a comma.
    const QString destination = lat && lon
        ? core::shortestNumberText(*lat) + QLatin1Char(',') + core::shortestNumberText(*lon)
        : address.trimmed();
    if (destination.isEmpty())
        return std::nullopt;
    return QUrl(mapsHost + QStringLiteral("/maps/dir/?api=1&destination=") + encodeComponent(destination),
                QUrl::StrictMode);
}

// Text that is not a number, including an empty field, counts as 0, in line with the "0 m" that
// refresh shows for a blank radius. "12,5" gives 12.5. An infinite value can pass through, so
// validationError tests for it.
double LocationCenterScreen::radiusMetres(const QString &text)
{
    bool ok = false;
    const double value = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? value : 0.0;
}

// Returns the first problem as an English sentence, which _save passes through say, or an empty
// string when the input can be saved. The radius may be 0 to 100000 metres, both ends included.
QString LocationCenterScreen::validationError(const QString &name, const QString &address, const QString &latitude,
                                              const QString &longitude, const QString &radius)
{
    if (name.trimmed().isEmpty() || address.trimmed().isEmpty())
        return QStringLiteral("Location name and address are required.");
    // Coordinates are optional as a pair. Both blank passes, but once either is typed both must
    // parse and lie in range, so a latitude of "36.19" with a blank longitude is refused. The
    // limits 90 and 180 themselves are allowed.
    if (!latitude.trimmed().isEmpty() || !longitude.trimmed().isEmpty()) {
        const auto lat = coordinate(latitude);
        const auto lon = coordinate(longitude);
        if (!lat || !lon || *lat < -90 || *lat > 90 || *lon < -180 || *lon > 180)
            return QStringLiteral("Enter valid latitude and longitude.");
    }
    const double metres = radiusMetres(radius);
    if (!std::isfinite(metres) || metres < 0 || metres > 100000)
        return QStringLiteral("The location radius is invalid.");
    return {};
}

// Read from AppState at each call and not stored. The editor's visibility changes only when
// refresh runs, so _save asks again before it writes.
bool LocationCenterScreen::canManage() const
{
    return m_state.managerCenterUnlocked;
}

QString LocationCenterScreen::address() const
{
    return m_address->toPlainText().trimmed();
}

void LocationCenterScreen::message(const QString &text, bool error)
{
    MessageBar::showRaw(this, text, error);
}

// Creates the widgets once and leaves the computed texts to refresh. The textChanged connections
// come near the end because refresh touches widgets from all the panels, so a signal fired earlier
// would reach pointers that are not set yet.
void LocationCenterScreen::build()
{
    setLayoutDirection(ZeltoI18n::isRtlLanguage(m_state.language().toLower()) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *body = new QWidget(this);
    layout()->addWidget(body);
    // _load switches views by index, so the order of insertion counts: 0 is the loading view and 1
    // is the scrolling page.
    m_views = new QStackedLayout(body);
    auto *loadingView = new QWidget(body);
    auto *loadingColumn = new QVBoxLayout(loadingView);
    auto *spinner = new QProgressBar(loadingView);
    spinner->setObjectName(QStringLiteral("locationLoading"));
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(180);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_views->addWidget(loadingView);

    auto *scroll = new QScrollArea(body);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget(scroll);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 16, 16, 40);
    column->setSpacing(12);
    scroll->setWidget(m_content);
    m_views->addWidget(scroll);

    // Makes a bordered panel with its heading and returns the frame and the layout to fill. The
    // style names the frame by its object name because QLabel derives from QFrame, and a plain
    // QFrame rule would draw the border around the labels inside as well.
    const auto panel = [this](const char *objectName, const QString &kurdishTitle) {
        auto *frame = new QFrame(m_content);
        frame->setObjectName(QString::fromLatin1(objectName));
        frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 16px; }")
                                 .arg(frame->objectName(), tinted(ZeltoColors::muted, 0.45).name(QColor::HexArgb)));
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(14, 12, 14, 12);
        auto *heading = new Text(kurdishTitle, frame);
        heading->setFont(boldFont(heading->font(), 1.1));
        layout->addWidget(heading);
        return std::pair<QFrame *, QVBoxLayout *>(frame, layout);
    };

    // Header.
    auto *hero = new QFrame(m_content);
    hero->setObjectName(QStringLiteral("locationHero"));
    hero->setStyleSheet(QStringLiteral("QFrame#locationHero { border: 1px solid %1; border-radius: 18px; "
                                       "background: %2; }")
                            .arg(tinted(ZeltoColors::accent, 0.5).name(QColor::HexArgb),
                                 tinted(ZeltoColors::accent, 0.08).name(QColor::HexArgb)));
    auto *heroRow = new QHBoxLayout(hero);
    heroRow->setContentsMargins(14, 12, 14, 12);
    heroRow->addWidget(icons::label(0xe55f, ZeltoColors::accent, 34, hero));
    auto *titles = new QVBoxLayout;
    auto *title = new Text(QStringLiteral("ناوەندی لوکەیشن و لق"),
                             hero);
    title->setObjectName(QStringLiteral("locationTitle"));
    title->setFont(boldFont(title->font(), 1.35));
    titles->addWidget(title);
    m_subtitle = new QLabel(hero);
    m_subtitle->setObjectName(QStringLiteral("locationSubtitle"));
    m_subtitle->setWordWrap(true);
    titles->addWidget(m_subtitle);
    heroRow->addLayout(titles, 1);
    m_role = new QLabel(hero);
    m_role->setObjectName(QStringLiteral("locationRole"));
    heroRow->addWidget(m_role, 0, Qt::AlignTop);
    column->addWidget(hero);

    // Status tiles.
    auto *tiles = new QWidget(m_content);
    tiles->setObjectName(QStringLiteral("locationTiles"));
    m_tileGrid = new QGridLayout(tiles);
    m_tileGrid->setContentsMargins(0, 0, 0, 0);
    m_tileGrid->setSpacing(10);
    // The order here is a contract with tileTexts in refresh, which fills m_tileValues by
    // position. Adding or moving a tile means changing both lists together.
    const struct
    {
        char16_t icon;
        QString label;
    } tileKinds[] = {
        {icons::glyph::business, ZELTO_I18N("لق / لوکەیشن")},
        {0xe55c, ZELTO_I18N("پانی و درێژی")},
        {0xe558, ZELTO_I18N("ناوچەی گەیاندن")},
        {0xe192, ZELTO_I18N("کاتژمێرەکانی کار")},
    };
    for (const auto &kind : tileKinds) {
        auto *tile = new QFrame(tiles);
        tile->setObjectName(QStringLiteral("locationTile"));
        tile->setStyleSheet(QStringLiteral("QFrame#locationTile { border: 1px solid %1; border-radius: 15px; }")
                                .arg(tinted(ZeltoColors::accent, 0.5).name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(tile);
        row->addWidget(icons::label(kind.icon, ZeltoColors::accent, 24, tile), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        auto *value = new QLabel(tile);
        value->setObjectName(QStringLiteral("tileValue"));
        value->setWordWrap(true);
        value->setFont(boldFont(value->font(), 1.05));
        // Limits the value to two text lines plus 4 pixels, for example 40 pixels at a line
        // spacing of 18, so a long address cannot stretch its tile.
        value->setMaximumHeight(value->fontMetrics().lineSpacing() * 2 + 4);
        texts->addWidget(value);
        auto *label = new Text(kind.label, tile);
        label->setObjectName(QStringLiteral("tileLabel"));
        texts->addWidget(label);
        row->addLayout(texts, 1);
        m_tiles << tile;
        m_tileValues << value;
    }
    column->addWidget(tiles);

    // Verified location.
    auto [verified, verifiedLayout] = panel("locationVerified", ZELTO_I18N("لوکەیشنی پشتڕاستکراو"));
    m_verifiedAddress = new QLabel(verified);
    m_verifiedAddress->setObjectName(QStringLiteral("verifiedAddress"));
    m_verifiedAddress->setWordWrap(true);
    // The address starts where the page reads from, whatever script it was typed in.
    pageAlignment::follow(m_verifiedAddress, Qt::AlignLeading | Qt::AlignVCenter);
    verifiedLayout->addWidget(m_verifiedAddress);
    auto *buttons = new form_ui::FlowRow(verified);
    const auto action = [&](char16_t icon, const QString &kurdishLabel, const char *name) {
        auto *push = new TextButton(kurdishLabel, buttons);
        icons::setButtonIcon(push, icon, ZeltoColors::inkOnAccent, 16);
        push->setObjectName(QString::fromLatin1(name));
        buttons->add(push);
        return push;
    };
    m_copyAddress = action(0xe14d, ZELTO_I18N("کۆپی ناونیشان"),
                           "copyAddress");
    m_copyCoordinates = action(0xe55c, ZELTO_I18N("کۆپی پانی و درێژی"),
                               "copyCoordinates");
    m_maps = action(0xe55b, ZELTO_I18N("نەخشەی گووگڵ"), "openMaps");
    m_directions = action(0xe52e, ZELTO_I18N("ڕێنمایی ڕێگا"),
                          "openDirections");
    verifiedLayout->addWidget(buttons);
    m_lastUpdated = new QLabel(verified);
    m_lastUpdated->setObjectName(QStringLiteral("lastUpdated"));
    verifiedLayout->addWidget(m_lastUpdated);
    column->addWidget(verified);
    // The button handlers read the fields when pressed, so they copy or open what is typed at that
    // moment, whether or not it has been saved.
    connect(m_copyAddress, &QPushButton::clicked, this,
            [this] { copy(address(), tr_(QStringLiteral("ناونیشان"))); });
    connect(m_copyCoordinates, &QPushButton::clicked, this, [this] {
        copy(mapText(m_latitude->text(), m_longitude->text(), address()),
             tr_(QStringLiteral("پانی و درێژی")));
    });
    connect(m_maps, &QPushButton::clicked, this, [this] {
        openUri(googleMapsUri(m_latitude->text(), m_longitude->text(), address()), say(QStringLiteral("Could not open Google Maps.")));
    });
    connect(m_directions, &QPushButton::clicked, this, [this] {
        openUri(googleDirectionsUri(m_latitude->text(), m_longitude->text(), address()),
                say(QStringLiteral("Could not open directions.")));
    });

    // Operational details.
    auto [details, detailsLayout] = panel("locationDetails", ZELTO_I18N("وردەکاری کارکردنی لوکەیشن"));
    // As with the tiles, refresh fills these rows by position from detailTexts, so the two lists
    // must keep the same order.
    const QString detailLabels[] = {
        ZELTO_I18N("سنووری جوگرافی / نیوەتیرە"),
        ZELTO_I18N("ناوچەی گەیاندن"),
        ZELTO_I18N("پارکینگ / چوونەژوورەوە"),
        ZELTO_I18N("تێبینی فریاکەوتن"),
    };
    for (const QString &label : detailLabels) {
        auto *row = new QHBoxLayout;
        row->addWidget(new Text(label, details), 1);
        auto *value = new QLabel(details);
        value->setObjectName(QStringLiteral("detailValue"));
        value->setWordWrap(true);
        value->setFont(boldFont(value->font()));
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        row->addWidget(value, 1);
        detailsLayout->addLayout(row);
        m_detailValues << value;
    }
    column->addWidget(details);

    // Manager editor.
    auto [editor, editorLayout] = panel("locationEditor", ZELTO_I18N("کۆنترۆڵی بەڕێوەبەر"));
    m_editor = editor;
    // Wraps an input with its icon and label. The inputs are created without a parent, and
    // setParent hands them to the box, which from then on deletes them with the editor.
    const auto labelled = [&](const QString &kurdishLabel, char16_t icon, QWidget *input) {
        auto *box = new QWidget(editor);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(3);
        auto *head = new QHBoxLayout;
        head->addWidget(icons::label(icon, ZeltoColors::accent, 16, box));
        head->addWidget(new Text(kurdishLabel, box));
        head->addStretch();
        layout->addLayout(head);
        input->setParent(box);
        layout->addWidget(input);
        return box;
    };
    const auto line = [](const char *name, const QString &initial = {}) {
        auto *edit = new QLineEdit(initial);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    // Coordinates and the radius are laid out left to right even when the page reads right to
    // left.
    const auto number = [&](const char *name, const QString &initial = {}) {
        QLineEdit *edit = line(name, initial);
        edit->setLayoutDirection(Qt::LeftToRight);
        form_ui::acceptNumbersOnly(edit, true);
        return edit;
    };
    const auto lines = [](const char *name, int count) {
        auto *edit = new QPlainTextEdit;
        edit->setObjectName(QString::fromLatin1(name));
        // Tab moves on to the next field and does not put a tab character into the note. The fixed
        // height below is the line count times the line spacing plus 16, so two lines at a spacing
        // of 18 give 52 pixels.
        edit->setTabChangesFocus(true);
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * count + 16);
        return edit;
    };
    m_name = line("locationName");
    m_address = lines("locationAddress", 2);
    m_latitude = number("locationLatitude");
    m_longitude = number("locationLongitude");
    m_radius = number("locationRadius", QStringLiteral("250"));
    m_hours = line("locationHours");
    m_delivery = line("locationDelivery");
    m_parking = lines("locationParking", 2);
    m_emergency = lines("locationEmergency", 2);
    editorLayout->addWidget(labelled(ZELTO_I18N("ناوی لق / لوکەیشن"),
                                     icons::glyph::business, m_name));
    editorLayout->addWidget(labelled(ZELTO_I18N("ناونیشانی تەواو"),
                                     0xe0c8, m_address));
    auto *coordinates = new QHBoxLayout;
    coordinates->addWidget(labelled(ZELTO_I18N("هێڵی پانی"), 0xe55c, m_latitude));
    coordinates->addWidget(labelled(ZELTO_I18N("هێڵی درێژی"), 0xe55c, m_longitude));
    editorLayout->addLayout(coordinates);
    auto *radiusRow = new QHBoxLayout;
    radiusRow->addWidget(labelled(ZELTO_I18N("نیوەتیرە (m)"), 0xe1b7,
                                  m_radius));
    radiusRow->addWidget(labelled(ZELTO_I18N("کاتژمێرەکانی کار"),
                                  0xe192, m_hours));
    editorLayout->addLayout(radiusRow);
    editorLayout->addWidget(labelled(ZELTO_I18N("بەرفراوانی گەیاندن"),
                                     0xe558, m_delivery));
    editorLayout->addWidget(labelled(ZELTO_I18N("تێبینی پارکینگ / چوونەژوورەوە"),
                                     0xe54f, m_parking));
    editorLayout->addWidget(labelled(ZELTO_I18N("تێبینی فریاکەوتن"),
                                     icons::glyph::warning, m_emergency));
    auto *saveRow = new QHBoxLayout;
    m_saveButton = new TextButton(QStringLiteral("پاشەکەوتکردنی لوکەیشن"), editor);
    m_saveButton->setIcon(icons::icon(0xe161, ZeltoColors::inkOnAccent, 18));
    m_saveButton->setObjectName(QStringLiteral("saveLocation"));
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; "
                                               "padding: 8px 14px; font-weight: 700; }")
                                    .arg(ZeltoColors::accent.name(), ZeltoColors::inkOnAccent.name()));
    saveRow->addWidget(m_saveButton, 1);
    m_saveProgress = new QProgressBar(editor);
    m_saveProgress->setRange(0, 0);
    m_saveProgress->setTextVisible(false);
    m_saveProgress->setFixedSize(40, 6);
    m_saveProgress->setVisible(false);
    saveRow->addWidget(m_saveProgress);
    editorLayout->addLayout(saveRow);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { _save(); });
    column->addWidget(editor);
    column->addStretch();

    // From here on each change of text calls refresh, including the changes _load makes through
    // setText and setPlainText.
    for (QLineEdit *edit : {m_name, m_latitude, m_longitude, m_radius, m_hours, m_delivery})
        connect(edit, &QLineEdit::textChanged, this, [this] { refresh(); });
    for (QPlainTextEdit *edit : {m_address, m_parking, m_emergency})
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    layoutTiles();
}

void LocationCenterScreen::layoutTiles()
{
    // The 32 is the left and right margin of the content, 16 each. While the page has no width
    // yet, 1000 is assumed so that a column count can still be chosen.
    const int columns = tileColumns(width() > 0 ? width() - 32 : 1000);
    for (QWidget *tile : m_tiles)
        m_tileGrid->removeWidget(tile);
    // removeWidget above detaches the tiles from the grid but does not delete them, so the same
    // widgets are placed again row by row. With two columns, the tile at index 3 goes to row 1,
    // column 1. columns must not be 0, as it divides here.
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tileGrid->addWidget(m_tiles[i], i / columns, i % columns);
    m_tileGrid->parentWidget()->setProperty("columns", columns);
}

void LocationCenterScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

// Recomputes what the page shows from the fields, the manager flag and the last-saved stamp. It
// must not set the text of an editor field: that would fire textChanged, which calls refresh
// again.
void LocationCenterScreen::refresh()
{
    const bool manage = canManage();
    m_subtitle->setText(manage ? tr_(QStringLiteral("کۆنترۆڵی بەڕێوەبەر بۆ ناونیشان، پانی و درێژی، ناوچەی گەیاندن و وردەکاری کارکردن."))
                               : tr_(QStringLiteral("زانیاری پشتڕاستکراوی شوێنی کار بۆ بەکارهێنەرانی ئاسایی.")));
    const QColor roleColor = manage ? ZeltoColors::green : ZeltoColors::blue;
    m_role->setText(manage ? tr_(QStringLiteral("بەڕێوەبەر [role badge]"))
                           : tr_(QStringLiteral("بینەر")));
    m_role->setProperty("roleColor", roleColor.name());
    m_role->setStyleSheet(QStringLiteral("QLabel#locationRole { background: %1; color: %2; border-radius: 9px; "
                                         "padding: 3px 10px; font-weight: 700; }")
                              .arg(roleColor.name(), ZeltoColors::inkOnAccent.name()));

    // Empty when there is neither a full coordinate pair nor an address, so it both fills the
    // second tile and decides whether the coordinates can be copied.
    const QString where = mapText(m_latitude->text(), m_longitude->text(), address());
    const QString tileTexts[] = {m_name->text(), where, m_delivery->text(), m_hours->text()};
    for (int i = 0; i < m_tileValues.size(); ++i)
        m_tileValues[i]->setText(isolated(dashIfBlank(tileTexts[i])));

    m_verifiedAddress->setText(address().isEmpty() ? tr_(QStringLiteral("هیچ ناونیشانێک دانەنراوە."))
                                                   : address());
    m_copyAddress->setEnabled(!address().isEmpty());
    m_copyCoordinates->setEnabled(!where.isEmpty());
    m_maps->setEnabled(googleMapsUri(m_latitude->text(), m_longitude->text(), address()).has_value());
    m_directions->setEnabled(googleDirectionsUri(m_latitude->text(), m_longitude->text(), address()).has_value());
    // The line stays hidden until a time stamp has been loaded or a save has set one. The name
    // after it is added only if one is stored.
    m_lastUpdated->setVisible(!m_updatedAt.isEmpty());
    m_lastUpdated->setText(tr_(QStringLiteral("دوایین نوێکردنەوە"))
                           + QStringLiteral(": ") + isolated(m_updatedAt)
                           + (m_updatedBy.isEmpty() ? QString()
                                                     : QStringLiteral(" • ")
                                                         + isolated(ZeltoStoredWords::text(m_updatedBy))));

    // The radius is shown as typed, without parsing, so the text follows the keystrokes. A blank
    // field shows "0 m", the value radiusMetres would give it.
    const QString radius = m_radius->text().trimmed().isEmpty() ? QStringLiteral("0") : m_radius->text().trimmed();
    const QString detailTexts[] = {isolated(radius + QStringLiteral(" m")), dashIfBlank(m_delivery->text()),
                                   dashIfBlank(m_parking->toPlainText()), dashIfBlank(m_emergency->toPlainText())};
    for (int i = 0; i < m_detailValues.size(); ++i)
        m_detailValues[i]->setText(detailTexts[i]);

    // The editor is hidden from a viewer but not removed, because its fields still supply the
    // texts shown in the tiles and details.
    m_editor->setVisible(manage);
    m_saveButton->setEnabled(!m_saving);
    m_saveProgress->setVisible(m_saving);
}

// Reads the settings and fills the fields. A failure shows a message and still ends on the page
// itself, with the fields left as they were if the reading failed, so the loading view does not
// stay up.
void LocationCenterScreen::_load()
{
    QPointer<LocationCenterScreen> self(this);
    m_loading = true;
    m_views->setCurrentIndex(0);
    try {
        DatabaseService &db = m_state.database;
        // All values are read before a field is touched, so an exception from the database cannot
        // leave a mix of old and new texts. The positions match the indexes used below. The name
        // and address fall back to those held by AppState, and the radius to 250.
        const QString values[] = {
            db.getSetting(QStringLiteral("location_name"), m_state.shopName),
            db.getSetting(QStringLiteral("business_address"), m_state.businessAddress),
            db.getSetting(QStringLiteral("location_latitude"), QString()),
            db.getSetting(QStringLiteral("location_longitude"), QString()),
            db.getSetting(QStringLiteral("location_geofence_radius_m"), QStringLiteral("250")),
            db.getSetting(QStringLiteral("location_opening_hours"), QString()),
            db.getSetting(QStringLiteral("location_delivery_zone"), QString()),
            db.getSetting(QStringLiteral("location_parking_notes"), QString()),
            db.getSetting(QStringLiteral("location_emergency_note"), QString()),
            db.getSetting(QStringLiteral("location_updated_at"), QString()),
            db.getSetting(QStringLiteral("location_updated_by"), QString()),
        };
        if (!self)
            return;
        m_name->setText(values[0]);
        m_address->setPlainText(values[1]);
        m_latitude->setText(values[2]);
        m_longitude->setText(values[3]);
        m_radius->setText(values[4]);
        m_hours->setText(values[5]);
        m_delivery->setText(values[6]);
        m_parking->setPlainText(values[7]);
        m_emergency->setPlainText(values[8]);
        m_updatedAt = values[9];
        m_updatedBy = values[10];
        m_loading = false;
    } catch (const std::exception &error) {
        if (!self)
            return;
        m_loading = false;
        message(say(QStringLiteral("Location could not be loaded")) + QStringLiteral(": ") + ZeltoServiceMessages::forPerson(error, m_state.language()),
                true);
    }
    // The setText calls above have already triggered refresh, but before m_updatedAt and
    // m_updatedBy were assigned. This last call brings the stamp line up to date.
    refresh();
    m_views->setCurrentIndex(1);
}

void LocationCenterScreen::_save()
{
    // The right to manage is checked here as well as in the display, and a second call during a
    // running save is ignored.
    if (!canManage() || m_saving)
        return;
    const QString refusal = validationError(m_name->text(), address(), m_latitude->text(), m_longitude->text(),
                                            m_radius->text());
    if (!refusal.isEmpty()) {
        message(say(refusal));
        return;
    }
    QPointer<LocationCenterScreen> self(this);
    // The refresh that follows disables the button and shows the progress bar. m_saving must go
    // back to false on failure as well as on success, or the page could not save again.
    m_saving = true;
    refresh();
    // The time is taken once, so the stored stamp and the one shown after the save are the same
    // text.
    const QString updatedAt = core::nowIsoUtc();
    const QString updatedBy = QStringLiteral("Manager");
    // Rounds to whole metres, halves away from zero, so "12,5" is stored as 13. validationError
    // must have passed first, because llround has no defined result for a value that is not finite
    // or does not fit.
    const qint64 radius = std::llround(radiusMetres(m_radius->text()));
    try {
        // The fields go out in one call together with the stamp. Coordinates are stored as trimmed
        // text, not as numbers, so "36,19" keeps its comma and coordinate reads it again after
        // loading.
        m_state.database.saveSettingsBatch({
            {QStringLiteral("location_name"), m_name->text().trimmed()},
            {QStringLiteral("business_address"), address()},
            {QStringLiteral("location_latitude"), m_latitude->text().trimmed()},
            {QStringLiteral("location_longitude"), m_longitude->text().trimmed()},
            {QStringLiteral("location_geofence_radius_m"), QString::number(radius)},
            {QStringLiteral("location_opening_hours"), m_hours->text().trimmed()},
            {QStringLiteral("location_delivery_zone"), m_delivery->text().trimmed()},
            {QStringLiteral("location_parking_notes"), m_parking->toPlainText().trimmed()},
            {QStringLiteral("location_emergency_note"), m_emergency->toPlainText().trimmed()},
            {QStringLiteral("location_updated_at"), updatedAt},
            {QStringLiteral("location_updated_by"), updatedBy},
        });
    } catch (const std::exception &error) {
        // Nothing was written; say why instead of leaving the press unanswered.
        if (!self)
            return;
        m_saving = false;
        refresh();
        message(ZeltoServiceMessages::forPerson(error, m_state.language()), true);
        return;
    }
    // Kept apart from the write, so a failure here does not reach the handler above, which would
    // report the save itself as failed.
    try {
        m_state.reload();
    } catch (const std::exception &) {
        // The settings are written; a failed reload is picked up by the next one.
    }
    if (!self)
        return;
    m_updatedAt = updatedAt;
    m_updatedBy = updatedBy;
    m_saving = false;
    refresh();
    message(say(QStringLiteral("Location and branch information saved.")));
}

// Text that is blank after trimming leaves the clipboard as it is and shows no message. label is
// already translated by the caller.
void LocationCenterScreen::copy(const QString &text, const QString &label)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(trimmed);
    message(label + QStringLiteral(" • ") + tr_(QStringLiteral("کۆپی کرا")));
}

void LocationCenterScreen::openUri(const std::optional<QUrl> &uri, const QString &failure)
{
    // Without a link nothing happens and no failure is shown, as there was nothing to open.
    if (!uri)
        return;
    QPointer<LocationCenterScreen> self(this);
    // self is tested after open returns, because the failure message needs a page that still
    // exists. A successful open is left without a message.
    const bool opened = UrlOpener::instance().open(*uri);
    if (!opened && self)
        message(failure, true);
}
