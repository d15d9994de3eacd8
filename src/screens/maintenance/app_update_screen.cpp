/*
 * Shows whether a newer release of the program exists and starts its installer download. The page
 * draws from a few fields: the last check result and the flags for checking, failed and
 * downloading. Each step changes those fields first and then calls build(), which empties the body
 * and draws it again, so no widget is updated in place. The first check is queued by the
 * constructor; later ones come from the pull-down, F5 or the retry button. A download starts from
 * the stored result, and a future watcher brings its outcome back to the page.
 */
#include "screens/maintenance/app_update_screen.h"

#include "state/app_state.h"
#include "core/app_version.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/page_title_bar.h"
#include "widgets/progress_ring.h"
#include "widgets/pull_to_refresh.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

namespace glyph {
constexpr char16_t update = 0xe923;
constexpr char16_t cloudOff = 0xe2c1;
constexpr char16_t newReleases = 0xe031;
constexpr char16_t verified = 0xef76;
constexpr char16_t shield = 0xe9e0;
constexpr char16_t check = 0xe5ca;
constexpr char16_t download = 0xf090;
constexpr char16_t refresh = 0xe5d5;
} // namespace glyph

// Gold is the accent of the page, and darkInk is the foreground drawn on gold surfaces such as the
// product tile and the download button.
const QColor gold{0xD8, 0xA3, 0x3E};
const QColor orange{0xF3, 0x9B, 0x32};
const QColor green{0x35, 0xC9, 0x78};
const QColor red{0xFF, 0x62, 0x6B};
const QColor blue{0x4B, 0x8F, 0xFF};
const QColor darkInk{0x07, 0x10, 0x19};

// Returns the frame and hands its layout back through content. The heading row is already in that
// layout, so whatever the caller adds lands below it. The frame has no parent until the caller
// puts it into a layout.
QFrame *card(const QColor &color, char16_t icon, const QString &title, QVBoxLayout *&content)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("updateCard"));
    // The #updateCard selector keeps the border on the frame itself; a rule without a selector
    // would reach the labels inside as well. HexArgb writes the alpha channel, which the plain
    // name() form drops.
    frame->setStyleSheet(QStringLiteral("#updateCard { border: 1px solid %1; border-radius: 18px; background: %2; }")
                             .arg(tinted(color, 0.45).name(QColor::HexArgb), tinted(color, 0.06).name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    auto *head = new QHBoxLayout;
    head->addWidget(icons::label(icon, color, 24));
    auto *name = new QLabel(title);
    name->setObjectName(QStringLiteral("updateCardTitle"));
    name->setStyleSheet(QStringLiteral("font-weight: 900; font-size: 15px; color: %1;").arg(color.name()));
    name->setWordWrap(true);
    head->addWidget(name, 1);
    layout->addLayout(head);
    content = layout;
    return frame;
}

QWidget *versionRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto *name = new QLabel(label);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(ZeltoColors::muted.name()));
    layout->addWidget(name);
    layout->addStretch(1);
    // U+2066 and U+2069 isolate the value as left-to-right text, so the digits and dots of a
    // version keep their order inside a right-to-left page.
    auto *shown = new QLabel(QChar(0x2066) + value + QChar(0x2069));
    shown->setObjectName(QStringLiteral("versionValue"));
    // Every value label has the same object name; this property tells which row a label belongs
    // to.
    shown->setProperty("versionLabel", label);
    shown->setStyleSheet(QStringLiteral("font-weight: 800;"));
    layout->addWidget(shown);
    return row;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

AppUpdateScreen::AppUpdateScreen(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_bar = new PageTitleBar(_text("Application Update"));
    outer->addWidget(m_bar);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(16, 12, 16, 16);
    m_body->setSpacing(12);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // Pulled down (or F5), the page checks again; a check or a download under way goes on alone.
    new PullToRefresh(scroll, gold, [this] { checkAgain(); });
    // build() writes to m_bar and m_body, so both must exist by now. With no flag set and no
    // result yet, this first pass draws only the product row.
    build();
    // After the page is on screen, so the spinner shows while the check runs.
    QMetaObject::invokeMethod(this, &AppUpdateScreen::_check, Qt::QueuedConnection);
}

// The English wording is also the lookup key. A key without a stored group is returned as it
// stands, so changing a literal at a call site without its group turns that text English in each
// language.
QString AppUpdateScreen::_text(const char *english) const
{
    const QString key = QString::fromUtf8(english);
    const std::optional<ZeltoStoredWords::Forms> forms = ZeltoStoredWords::groupForms(QStringLiteral("update_text"), key);
    if (!forms)
        return key;
    return ZeltoI18n::literalFor(m_state.language(), forms->ku, forms->ar, forms->fa, forms->en, forms->tr);
}

// Sizes below one byte count as unknown and show a dash. 1536 bytes are divided by 1024 and shown
// as 1.5 in KB; 5242880 bytes reach the second divisor and give 5 in MB. 1048575 is the last size
// still shown in KB.
QString AppUpdateScreen::_size(qint64 bytes)
{
    if (bytes < 1)
        return QStringLiteral("—");
    if (bytes < 1048576)
        return format::money(double(bytes) / 1024) + QStringLiteral(" KB");
    return format::money(double(bytes) / 1048576) + QStringLiteral(" MB");
}

// Runs one check from start to end, with m_checking turning away a second call made meanwhile. It
// does not look at m_downloading; checkAgain() does that for the pull-down and F5.
void AppUpdateScreen::_check()
{
    if (m_checking)
        return;
    m_checking = true;
    m_failed = false;
    build();
    // The page may be destroyed before check() comes back. After that no member may be touched, so
    // both the normal and the failing path test this pointer first.
    QPointer<AppUpdateScreen> alive(this);
    const QUrl manifest =
        AppUpdateService::manifestUri(m_state.database.getSetting(AppUpdateService::manifestSettingKey));
    try {
        ZeltoUpdateInfo info = AppUpdateService::check(manifest);
        if (!alive)
            return;
        m_info = std::move(info);
    } catch (const std::exception &) {
        if (!alive)
            return;
        // A result from an earlier check stays in m_info, but build() tests m_failed first, so the
        // failure card is shown in its place.
        m_failed = true;
    }
    m_checking = false;
    build();
}

// A check during a download would replace the body, and with it the busy button, and could change
// m_info while its installer is still on the way.
void AppUpdateScreen::checkAgain()
{
    if (!m_downloading)
        _check();
}

void AppUpdateScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        checkAgain();
        return;
    }
    // Other keys go to the base class, which ignores them so that the parent widget gets its turn.
    QWidget::keyPressEvent(event);
}

// Needs a finished check, since the download is described by m_info, and lets one download run at
// a time.
void AppUpdateScreen::_download()
{
    if (!m_info || m_downloading)
        return;
    m_downloading = true;
    build();
    // The installer downloads beside the window; the page waits with its button off and is free
    // to be left. A page closed meanwhile takes its watcher with it, and nothing is opened.
    auto *watcher = new QFutureWatcher<QString>(this);
    // Connected before setFuture(), so that a future which finishes at once is not missed. The
    // watcher is the sender here, so it is released with deleteLater() and can still be read
    // below.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        // The flag is cleared and the page redrawn before the result is read, because result()
        // rethrows a failure of the download. In this order the button is usable again in either
        // case.
        m_downloading = false;
        build();
        try {
            AppUpdateService::openDownloadedInstaller(watcher->future().result());
        } catch (const std::exception &error) {
            MessageBar::showRaw(this, ZeltoServiceMessages::shown(error), true);
        }
    });
    watcher->setFuture(AppUpdateService::downloadBesideWindow(*m_info));
}

// The texts are fixed when the widgets are made, so a new language needs a full redraw. m_body is
// null until the constructor has created it.
void AppUpdateScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_body)
        build();
}

// Draws the page from the current fields. The title bar lies outside the body and is only given
// its title again; everything below it is made anew.
void AppUpdateScreen::build()
{
    m_bar->setTitle(_text("Application Update"));
    clearLayout(m_body);

    auto *product = new QHBoxLayout;
    auto *tile = icons::label(glyph::update, darkInk, 26);
    // A 52 pixel square with a corner radius of 26, half its side, comes out as a circle.
    tile->setFixedSize(52, 52);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 26px;").arg(gold.name()));
    product->addWidget(tile);
    auto *names = new QVBoxLayout;
    auto *productName = new QLabel(QStringLiteral("ZELTO Zuzozuva Davazerovovu"));
    productName->setStyleSheet(QStringLiteral("font-weight: 900; font-size: 16px;"));
    names->addWidget(productName);
    names->addWidget(new QLabel(_platformName() + QStringLiteral(" • v") + core::applicationVersion));
    product->addLayout(names, 1);
    auto *productBox = new QWidget;
    productBox->setLayout(product);
    m_body->addWidget(productBox);

    // The order of these cases matters: a running check hides an old failure, and a failure hides
    // an old result. Before the first check none of them applies.
    if (m_checking) {
        auto *busy = new ProgressRing(gold, 36);
        busy->setObjectName(QStringLiteral("updateChecking"));
        m_body->addSpacing(24);
        m_body->addWidget(busy, 0, Qt::AlignHCenter);
    } else if (m_failed) {
        QVBoxLayout *content = nullptr;
        QFrame *failure = card(orange, glyph::cloudOff, _text("Could not reach the update server"), content);
        // The cards share one object name for their style; this property tells them apart.
        failure->setProperty("updateCard", QStringLiteral("failure"));
        auto *line = new QLabel(_text("Check your connection and try again. Your app and data remain safe."));
        line->setWordWrap(true);
        content->addWidget(line);
        auto *retry = new QPushButton(_text("Try again"));
        icons::setButtonIcon(retry, glyph::refresh, orange, 18);
        retry->setObjectName(QStringLiteral("updateTryAgain"));
        retry->setFlat(true);
        connect(retry, &QPushButton::clicked, this, &AppUpdateScreen::_check);
        content->addWidget(retry, 0, Qt::AlignLeading);
        m_body->addWidget(failure);
    } else if (m_info) {
        const ZeltoUpdateInfo &info = *m_info;
        // This one answer picks the colour, icon and heading of the status card and decides
        // further down whether there is a download button.
        const bool available = info.updateAvailable();
        // Each call of card() points content at the new card, so the rows of one card must be
        // added before the next card is made.
        QVBoxLayout *content = nullptr;
        QFrame *status = card(available ? gold : green, available ? glyph::newReleases : glyph::verified,
                              available ? _text("A new version is available") : _text("Your app is up to date"), content);
        status->setProperty("updateCard", QStringLiteral("status"));
        content->addWidget(versionRow(QStringLiteral("Current"), info.currentVersion));
        content->addWidget(divider());
        content->addWidget(versionRow(QStringLiteral("Latest"), info.latestVersion));
        content->addWidget(divider());
        content->addWidget(versionRow(QStringLiteral("Package"), _size(info.packageSizeBytes)));
        if (info.mandatory()) {
            auto *required = new QLabel(_text("This update is required for security and data compatibility."));
            required->setObjectName(QStringLiteral("updateRequired"));
            required->setWordWrap(true);
            required->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(red.name()));
            content->addWidget(required);
        }
        m_body->addWidget(status);

        const QStringList notes = info.notesFor(m_state.language());
        // A release without notes in this language gets no card, rather than an empty one.
        if (!notes.isEmpty()) {
            QFrame *changes = card(blue, glyph::newReleases, _text("What changed"), content);
            changes->setProperty("updateCard", QStringLiteral("notes"));
            for (const QString &note : notes) {
                auto *row = new QHBoxLayout;
                row->addWidget(icons::label(glyph::check, green, 18), 0, Qt::AlignTop);
                auto *text = new QLabel(note);
                text->setWordWrap(true);
                row->addWidget(text, 1);
                content->addLayout(row);
            }
            m_body->addWidget(changes);
        }

        QFrame *secure = card(green, glyph::shield, QStringLiteral("Secure Update"), content);
        secure->setProperty("updateCard", QStringLiteral("secure"));
        // The digest is isolated as left-to-right text like the version values, set in a
        // fixed-width font, and can be selected with the mouse for copying.
        auto *digest = new QLabel(QChar(0x2066) + QStringLiteral("SHA-256: ") + info.sha256 + QChar(0x2069));
        digest->setObjectName(QStringLiteral("updateDigest"));
        digest->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        digest->setWordWrap(true);
        digest->setTextInteractionFlags(Qt::TextSelectableByMouse);
        content->addWidget(digest);
        auto *note = new QLabel(_text("Updates download only from ") + info.trustedHost
                                + _text(". Your database and backups remain in their protected location."));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: %1;").arg(ZeltoColors::muted.name()));
        content->addWidget(note);
        m_body->addWidget(secure);

        if (available) {
            auto *button = new QPushButton(_text("Download new version"));
            button->setObjectName(QStringLiteral("updateDownload"));
            button->setFixedHeight(54);
            // The button state mirrors the test at the top of _download(), which refuses a second
            // start by itself.
            button->setEnabled(!m_downloading);
            icons::setButtonIcon(button, glyph::download, darkInk, 20);
            button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 14px; font-weight: 900; }")
                                      .arg(gold.name(), darkInk.name()));
            connect(button, &QPushButton::clicked, this, &AppUpdateScreen::_download);
            // While the installer downloads, a turning ring stands where the icon was.
            if (m_downloading) {
                button->setIcon(QIcon());
                ProgressRing::setInButton(button, true, darkInk, 20);
            }
            m_body->addWidget(button);
        }
    }
    // Takes up the spare height, so the cards stay at the top of a tall window.
    m_body->addStretch(1);
}
