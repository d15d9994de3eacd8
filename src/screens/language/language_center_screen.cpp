/*
 * Shows the installed languages as a grid of cards, switches the interface to a tapped language
 * and installs new language packs from pasted or chosen JSON. Every change ends in _load(), which
 * reads the rows through m_source and hands over to rebuild(); that picks the loading, error or
 * content view and updates existing cards in place. m_busy keeps a switch and an install from
 * overlapping, while m_loading stops a language change from starting a second read inside the
 * first. The panels are built once, after the first successful read, so pointers such as m_add and
 * m_badge stay null until then.
 */
#include "screens/language/language_center_screen.h"

#include "state/app_state.h"
#include "core/i18n/service_messages.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/globalization/globalization_service.h"
#include "widgets/common.h"
#include "widgets/draws_in_place.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/page_alignment.h"
#include "widgets/text.h"
#include "widgets/theme_apply.h"

#include <QDebug>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

// The four texts come in a fixed order: Kurdish, Arabic, Persian, English. The choice is made at
// the moment of the call, so a string kept from here does not follow a later language switch;
// picked() is for that.
QString P(const char *ku, const char *ar, const char *fa, const char *en)
{
    return ZeltoI18n::pick(QString::fromUtf8(ku), QString::fromUtf8(ar), QString::fromUtf8(fa), QString::fromUtf8(en));
}

// Wraps P() in a function so that the text can be picked again after a language switch. Only the
// four pointers are captured, not the characters, so the arguments must outlive the returned
// function; string literals do.
std::function<QString()> picked(const char *ku, const char *ar, const char *fa, const char *en)
{
    return [=] { return P(ku, ar, fa, en); };
}

// A label whose text is picked per language.
Text *pickedLabel(const char *ku, const char *ar, const char *fa, const char *en, QWidget *parent)
{
    return new Text(picked(ku, ar, fa, en), parent);
}

// Writes a colour in style-sheet form with the alpha as a fraction to two decimals: an alpha of
// 0.08 becomes "0.08", and anything below 0.005 is written as 0.00.
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}

// A hue as text on its own tint over the surface (alpha 0: on the surface itself), deepened or
// lightened until small bold text reads there.
QColor onTint(const QColor &hue, double alpha)
{
    return ZeltoContrast::readableOn(hue, ZeltoContrast::overSurface(hue, alpha), 6.0);
}

// The direction is that of the given language, but the words are in the interface's current
// language.
QString directionLabel(const QString &language)
{
    const bool rtl = ZeltoI18n::isRtl(language);
    return rtl ? P("ڕاست بۆ چەپ", "من اليمين إلى اليسار", "راست به چپ", "Right to left")
               : P("چەپ بۆ ڕاست", "من اليسار إلى اليمين", "چپ به راست", "Left to right");
}

// The sheet is bound to the object name, so the background and border stay on the frame itself and
// are not inherited by the labels placed inside it.
QFrame *panel(const QColor &tint, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("languagePanel"));
    frame->setStyleSheet(QStringLiteral("#languagePanel { background: %1; border: 1px solid %2; border-radius: 20px; }")
                             .arg(rgba(tinted(tint, 0.08)), rgba(tinted(tint, 0.30))));
    return frame;
}

// The scale multiplies the label's own point size, so 1.2 on a 10 point font gives 12 points. It
// needs a font sized in points, because a font sized in pixels reports -1 here.
Text *bold(std::function<QString()> producer, double scale, QWidget *parent)
{
    auto *text = new Text(std::move(producer), parent);
    QFont f = text->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    text->setFont(f);
    text->setWordWrap(true);
    return text;
}


} // namespace

// ---- LanguageCard ----

LanguageCard::LanguageCard(const QVariantMap &row, const QString &activeLanguage,
                           std::function<void(const QString &)> onTap, QWidget *parent)
    : QFrame(parent)
    , m_code(row.value(QStringLiteral("code")).toString())
    , m_onTap(std::move(onTap))
{
    // showRow() styles the card through the selector #languageCard, so this name must match it;
    // without it the card would lose its background and border.
    setObjectName(QStringLiteral("languageCard"));
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    auto *top = new QHBoxLayout;
    // A pack's fields are its author's text: shown as written, never read as markup.
    m_badge = new QLabel(m_code.toUpper(), this);
    m_badge->setObjectName(QStringLiteral("packCode"));
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setFixedSize(40, 40);
    m_badge->setAlignment(Qt::AlignCenter);
    top->addWidget(m_badge);
    auto *names = new QVBoxLayout;
    // The producer holds its own copy of the code instead of the card, and asks for the name again
    // each time the text is picked.
    auto *name = new Text(std::function<QString()>([code = m_code] { return ZeltoI18n::languageName(code); }), this);
    name->setObjectName(QStringLiteral("packName"));
    name->setTextFormat(Qt::PlainText);
    name->setElided(true);
    names->addWidget(name);
    // The detail reads left to right and stands under the name, on the page's reading side.
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("packDetail"));
    m_detail->setTextFormat(Qt::PlainText);
    pageAlignment::follow(m_detail, Qt::AlignLeading | Qt::AlignVCenter);
    names->addWidget(m_detail);
    top->addLayout(names, 1);
    m_mark = new QLabel(this);
    top->addWidget(m_mark);
    column->addLayout(top);
    m_bar = new QProgressBar(this);
    // A thousand steps give one step per tenth of a percent, the same precision as the single
    // decimal in the percent label.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    column->addWidget(m_bar);
    auto *bottom = new QHBoxLayout;
    m_percentLabel = new QLabel(this);
    m_percentLabel->setObjectName(QStringLiteral("percent"));
    bottom->addWidget(m_percentLabel);
    bottom->addStretch(1);
    m_word = new QLabel(this);
    bottom->addWidget(m_word);
    column->addLayout(bottom);
    // Everything that depends on the row or on the active language is set here, so a new card and
    // a reused one go through the same code. It has to come last because it writes to all the
    // child widgets made above.
    showRow(row, activeLanguage);
}

// Updates the card in place. The code is fixed at construction and is not read from the row again,
// so the caller must pass a row of the same language, as rebuild() does by looking the card up by
// its code.
void LanguageCard::showRow(const QVariantMap &row, const QString &activeLanguage)
{
    const bool active = m_code == activeLanguage;
    const bool ready = LanguageCenterScreen::_isReady(row);
    // The active language cannot be tapped again, and an incomplete pack cannot be tapped at all.
    // In the choices below, active also wins over ready, so the language in use is marked as
    // active even if its pack is not ready.
    m_tappable = ready && !active;
    // A missing or unreadable value counts as 0, and values outside 0 to 1 are clamped. A stored
    // 0.985 shows as "98.5%" and sets the bar to 985 of its 1000 steps.
    const double completeness = std::clamp(LanguageCenterScreen::_double(row.value(QStringLiteral("completeness"))), 0.0, 1.0);
    m_percent = QString::number(completeness * 100.0, 'f', 1) + QLatin1Char('%');
    const QColor color = active ? ZeltoColors::purple : ready ? ZeltoColors::green : ZeltoColors::orange;
    const char16_t glyph = active ? icons::glyph::checkCircle : ready ? icons::glyph::verified : icons::glyph::pending;
    m_state = active ? P("چالاکە", "نشطة", "فعال", "ACTIVE")
        : ready      ? P("بۆ گۆڕین کرتە بکە", "اضغط للتبديل", "برای تغییر بزنید", "TAP TO SWITCH")
                     : P("هێشتا تەواو نییە", "غير مكتملة", "هنوز کامل نیست", "INCOMPLETE");
    // Each sheet is set only when it changes: setting one restyles the widget.
    const auto restyle = [](QWidget *widget, const QString &sheet) {
        if (widget->styleSheet() != sheet)
            widget->setStyleSheet(sheet);
    };
    restyle(this, QStringLiteral("#languageCard { background: %1; border: 1px solid %2; border-radius: 18px; }")
                      .arg(active ? rgba(tinted(ZeltoColors::purple, 0.10)) : ZeltoColors::surface().name(),
                           active ? ZeltoColors::purple.name() : rgba(tinted(ZeltoColors::muted, 0.35))));
    restyle(m_badge, QStringLiteral("background: %1; color: %2; border-radius: 10px; font-weight: 900;")
                         .arg(rgba(tinted(color, 0.16)), onTint(color, 0.16).name()));
    const QString direction = row.value(QStringLiteral("direction")).toString().toUpper();
    // The isolate characters keep the tag, direction and version in left-to-right order inside a
    // right-to-left page, for example "fa-IR • RTL • v2". A row without a direction is shown as
    // LTR.
    m_detail->setText(QChar(format::kLeftToRightIsolate) + row.value(QStringLiteral("locale_tag")).toString()
                      + QStringLiteral(" • ") + (direction.isEmpty() ? QStringLiteral("LTR") : direction)
                      + QStringLiteral(" • v") + row.value(QStringLiteral("version")).toString()
                      + QChar(format::kPopDirectionalIsolate));
    restyle(m_detail, QStringLiteral("color: %1; font-size: 10px;").arg(ZeltoContrast::mutedText().name()));
    icons::setLabelGlyph(m_mark, glyph, color, 20);
    m_bar->setValue(int(std::lround(completeness * 1000)));
    restyle(m_bar, QStringLiteral("QProgressBar::chunk { background: %1; }").arg(color.name()));
    m_percentLabel->setText(m_percent);
    m_word->setText(m_state);
    // The word stands directly on the card and not on a tint of its own, hence alpha 0, while the
    // badge above uses the same 0.16 for its background and its ink.
    restyle(m_word, QStringLiteral("color: %1; font-weight: 900; font-size: 10px;").arg(onTint(color, 0).name()));
}

// A tap counts only when the left button is released inside the card, so pressing and then
// dragging off cancels it. The callback comes last: it can start a language switch whose rebuild
// retires this very card, so nothing here may touch the card afterwards.
void LanguageCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tappable && m_onTap)
        m_onTap(m_code);
}

// ---- LanguageCenterScreen ----

bool LanguageCenterScreen::_isReady(const QVariantMap &row)
{
    // A built-in language is ready whatever its other fields say. Any other pack must be both
    // enabled and have the status "ready"; a missing field reads as 0 or as empty text and so
    // counts as not ready.
    return row.value(QStringLiteral("is_builtin")).toInt() == 1
        || (row.value(QStringLiteral("is_enabled")).toInt() == 1
            && row.value(QStringLiteral("status")).toString() == QLatin1String("ready"));
}

// Goes through text, so a number and a numeric string give the same result. The parsing expects a
// decimal point in every locale: "0.98" is read as 0.98, but "0,98" fails and gives 0.
double LanguageCenterScreen::_double(const QVariant &value)
{
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? number : 0.0;
}

// The lower bound of each step is inclusive: a width of 1050 gives four columns, 1049 three, 679
// two and 419 one. The result is never below 1, which layoutGrid() relies on when it divides by
// it.
int LanguageCenterScreen::gridColumns(int width)
{
    return width >= 1050 ? 4 : width >= 680 ? 3 : width >= 420 ? 2 : 1;
}

// Passes an empty Source, which the other constructor fills with the functions of the
// globalization service.
LanguageCenterScreen::LanguageCenterScreen(AppState &state, std::function<void()> openAccount,
                                           std::function<void()> openGlobalization, QWidget *parent)
    : LanguageCenterScreen(state, std::move(openAccount), std::move(openGlobalization), Source{}, parent)
{
}

LanguageCenterScreen::LanguageCenterScreen(AppState &state, std::function<void()> openAccount,
                                           std::function<void()> openGlobalization, Source source, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_openAccount(std::move(openAccount))
    , m_openGlobalization(std::move(openGlobalization))
    , m_source(std::move(source))
{
    // Each function of the source is filled in separately, so a caller can supply one and leave
    // the other to the service. The defaults capture this page and look up the service at each
    // call.
    if (!m_source.languagePacks)
        m_source.languagePacks = [this] { return m_state.globalization->languagePacks(); };
    if (!m_source.installLanguagePack)
        m_source.installLanguagePack = [this](const QString &json, const QString &actor) {
            return m_state.globalization->installLanguagePack(json, actor).code;
        };
    // The dialog is called through a replaceable function, so _installPack() can be given its text
    // without a modal window being shown.
    runInstallDialog = [this] { return runDefaultInstallDialog(); };
    draws_in_place::mark(this);

    // The order in which the views are added matters: loading is index 0, error 1 and the scrolled
    // content 2, and rebuild() selects the content by its index.
    m_views = new QStackedLayout(this);
    m_loadingView = new QWidget(this);
    auto *loadingColumn = new QVBoxLayout(m_loadingView);
    auto *progress = new QProgressBar(m_loadingView);
    // An equal minimum and maximum turns the bar into a busy indicator that shows no particular
    // progress.
    progress->setRange(0, 0);
    progress->setMaximumWidth(160);
    loadingColumn->addWidget(progress, 0, Qt::AlignCenter);
    m_views->addWidget(m_loadingView);

    m_errorView = new QWidget(this);
    auto *errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->addStretch(1);
    errorColumn->addWidget(icons::label(icons::glyph::translate, ZeltoColors::error, 40, m_errorView), 0, Qt::AlignCenter);
    // The text is worked out from m_error whenever the label picks its text. A new error alone
    // does not trigger that, which is why rebuild() calls retranslate() before showing this view.
    m_errorLabel = new Text(std::function<QString()>([this] { return ZeltoServiceMessages::forPerson(m_error); }), m_errorView);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    errorColumn->addWidget(m_errorLabel);
    m_retry = new TextButton(picked("دووبارە", "إعادة المحاولة", "تلاش دوباره", "Retry"), m_errorView);
    icons::setButtonIcon(m_retry, icons::glyph::refresh, ZeltoColors::inkOnAccent, 24);
    connect(m_retry, &QPushButton::clicked, this, [this] { _load(); });
    errorColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    m_views->addWidget(m_errorView);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(18, 18, 18, 18);
    m_contentLayout->setSpacing(14);
    scroll->setWidget(m_content);
    m_views->addWidget(scroll);

    auto *refresh = new QAction(this);
    refresh->setShortcut(QKeySequence::Refresh);
    // The refresh key works only while the keyboard focus is on this page or on one of its
    // children, so it does not act for other pages of the same window.
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QAction::triggered, this, [this] { _load(); });
    addAction(refresh);

    // The first read runs before the constructor returns, so the views, the error label and the
    // source functions must all be in place by now.
    _load();
}

// Searches the cards of the last finished rebuild and returns the first one with this code, or
// null. rebuild() uses it to decide whether a card can be reused.
LanguageCard *LanguageCenterScreen::card(const QString &code) const
{
    for (auto *card : m_cards) {
        if (card->code() == code)
            return card;
    }
    return nullptr;
}

QString LanguageCenterScreen::badgeText() const
{
    return m_badge ? m_badge->text() : QString();
}

void LanguageCenterScreen::_message(const QString &text, bool isError, QWidget *over)
{
    // Nothing is shown for a page that is neither visible nor inside another widget. A hidden page
    // with a parent still gets its message.
    if (!isVisible() && !parentWidget())
        return;
    // Bold black on red for a failure, on green otherwise.
    MessageBar::Look look;
    look.tone = isError ? MessageBar::Tone::error : MessageBar::Tone::success;
    look.ink = ZeltoColors::inkOnAccent;
    // The install dialog passes itself as the place to show the bar, because it is modal and
    // stands in front of the page.
    MessageBar::showRaw(over ? over : this, text, look);
}

// On any failure the text is empty and failure tells the reason; detail is filled only for a file
// that could not be opened or read. A file of exactly maxBytes is accepted.
LanguageCenterScreen::PackFile LanguageCenterScreen::_readPackFile(const QString &path, qsizetype maxBytes)
{
    PackFile result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure = PackFile::Failure::unreadable;
        result.detail = file.errorString();
        return result;
    }
    // Turns away a file that is already too large before any of it is read into memory.
    if (file.size() > maxBytes) {
        result.failure = PackFile::Failure::tooLarge;
        return result;
    }
    // A file that grew since its size was read is still read no further than the limit.
    const QByteArray bytes = file.read(maxBytes + 1);
    // The read asks for one byte more than allowed, which tells a file at the limit from a longer
    // one. With a limit of 10, a longer file yields 11 bytes and is refused, while one of exactly
    // 10 yields 10 and passes.
    if (bytes.size() > maxBytes) {
        result.failure = PackFile::Failure::tooLarge;
        return result;
    }
    // An empty result alone is not a failure, since the file may simply be empty. It counts as
    // unreadable only when the file also reports an error.
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError) {
        result.failure = PackFile::Failure::unreadable;
        result.detail = file.errorString();
        return result;
    }
    // The whole file is decoded in one call. In stateless mode a character cut off at the end of
    // the data is an error at once, instead of being held back for a next call that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    result.text = decoder.decode(bytes);
    if (decoder.hasError()) {
        // Drops what was decoded, so that a caller never gets text in which invalid bytes have
        // been replaced.
        result.text.clear();
        result.failure = PackFile::Failure::notUtf8;
    }
    return result;
}

// Reads all rows again and then draws the page from them. The read is synchronous, and the guard
// tells afterwards whether the page still exists, on the normal path as well as when the read
// throws.
void LanguageCenterScreen::_load()
{
    QPointer<LanguageCenterScreen> guard(this);
    m_loading = true;
    m_error.clear();
    m_views->setCurrentWidget(m_loadingView);
    try {
        const QList<QVariantMap> rows = m_source.languagePacks();
        if (!guard)
            return;
        // Replaced only after a successful read, so a failed one leaves the previous rows in
        // m_rows while the error view is shown.
        m_rows = rows;
        m_loading = false;
    } catch (const std::exception &error) {
        if (!guard)
            return;
        m_error = core::errorText(error);
        qWarning().noquote() << "ZELTO language packs not read:" << m_error;
        m_loading = false;
    }
    // m_loading has been cleared on both paths by now; if it were still set, rebuild() would stop
    // at the loading view.
    rebuild();
}

// Does nothing while another switch or an install is running, or when the language is already the
// active one. If the change throws, the error is shown and the page keeps its rows.
void LanguageCenterScreen::_switchLanguage(const QString &code)
{
    if (m_busy || code == m_state.appLanguage)
        return;
    QPointer<LanguageCenterScreen> guard(this);
    m_busy = true;
    if (m_add)
        m_add->setEnabled(false);
    try {
        // Cleared just before the change, so that afterwards it tells whether a LanguageChange
        // event reached this page during setAppLanguage(). changeEvent() is what sets it.
        m_heardLanguageChange = false;
        m_state.setAppLanguage(code);
        // Inside the shell the state's listeners move the interface to the new language and this
        // page hears of it; without the shell nothing else does, also when the direction stays.
        const bool rtl = ZeltoI18n::isRtl(m_state.appLanguage);
        // Any one of the three signs is enough to apply the language here. After a change from
        // Arabic to Persian both directions are right to left, so the direction check alone would
        // notice nothing.
        if (!m_heardLanguageChange || ZeltoI18n::language() != ZeltoI18n::normalizeLanguage(m_state.appLanguage)
            || (QApplication::layoutDirection() == Qt::RightToLeft) != rtl)
            applyInterfaceLanguage(m_state.appLanguage, m_state.themeMode);
        if (guard) {
            // The reload marks the new active card. The message text is picked after the switch,
            // so it already appears in the new language.
            _load();
            _message(P("زمانی سیستەم بە سەرکەوتوویی گۆڕدرا.", "تم تغيير لغة النظام بنجاح.",
                       "زبان سیستم با موفقیت تغییر کرد.", "The system language was changed successfully."));
        }
    } catch (const std::exception &error) {
        if (guard)
            _message(ZeltoServiceMessages::forPerson(error), true);
    }
    // The rebuild inside _load() ran with m_busy still set and so left the add button disabled; it
    // is enabled here, after success and failure alike.
    if (guard) {
        m_busy = false;
        if (m_add)
            m_add->setEnabled(true);
    }
}

// The text from the dialog goes to the source unchecked, and a pack that is refused comes back as
// an exception, shown as an error message. The page is marked busy only once the dialog has closed
// with a text.
void LanguageCenterScreen::_installPack()
{
    if (m_busy)
        return;
    const std::optional<QString> text = runInstallDialog();
    if (!text)
        return;
    QPointer<LanguageCenterScreen> guard(this);
    m_busy = true;
    if (m_add)
        m_add->setEnabled(false);
    try {
        // The installation is recorded under the trimmed owner address, or under "local-user" when
        // that address is empty or only spaces.
        const QString actor = m_state.ownerEmail.trimmed().isEmpty() ? QStringLiteral("local-user")
                                                                     : m_state.ownerEmail.trimmed();
        const QString code = m_source.installLanguagePack(*text, actor);
        if (guard) {
            // Reads the rows again so that the new pack gets its card before the message appears.
            // The message begins with the code the installer returned, in capitals.
            _load();
            _message(code.toUpper() + QStringLiteral(" • ")
                     + P("پشکنرا و دانرا", "تم التحقق والتثبيت", "بررسی و نصب شد", "validated and installed"));
        }
    } catch (const std::exception &error) {
        if (guard)
            _message(ZeltoServiceMessages::forPerson(error), true);
    }
    if (guard) {
        m_busy = false;
        if (m_add)
            m_add->setEnabled(true);
    }
}

// Runs its own event loop until the dialog closes. Returns nothing when it is cancelled or closed,
// and otherwise the field's text exactly as it stands, which may be empty.
std::optional<QString> LanguageCenterScreen::runDefaultInstallDialog()
{
    QDialog dialog(window());
    dialog.setFixedWidth(680);
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(bold(picked("دانانی پەکەجی زمان", "تثبيت حزمة لغة", "نصب بسته زبان", "Install language pack"), 1.2,
                           &dialog));
    auto *hint = pickedLabel("دەقی پەکەجی پڕکراو لێرە دابنێ. سیستەم شێواز، کۆد، ئاڕاستە و تەواوی وەرگێڕانەکان پشکنین دەکات.",
                                 "ألصق نص الحزمة المكتمل هنا. سيفحص النظام التنسيق والرمز والاتجاه واكتمال الترجمات.",
                                 "متن کامل بسته را اینجا جایگذاری کنید. سیستم قالب، کد، جهت و کاملبودن ترجمه را بررسی میکند.",
                                 "Paste the completed JSON here. The system validates its format, code, direction and "
                                 "translation completeness.",
                          &dialog);
    hint->setProperty("role", QStringLiteral("muted"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto *field = new QPlainTextEdit(&dialog);
    auto *choose = new TextButton(picked("پەکەجی داونلۆدکراو هەڵبژێرە", "اختر الحزمة التي تم تنزيلها",
                                         "بسته دانلودشده را انتخاب کنید", "Choose downloaded pack"),
                                  &dialog);
    choose->setProperty("variant", QStringLiteral("outlined"));
    icons::setButtonIcon(choose, icons::glyph::download, ZeltoColors::accent, 24);
    // The connection is tied to the dialog, so it ends together with the field and the dialog that
    // it uses; both live until this function returns.
    connect(choose, &QPushButton::clicked, &dialog, [this, field, &dialog] {
        const QString path = QFileDialog::getOpenFileName(&dialog, QString(), QString(),
                                                          QStringLiteral("Language pack (*.json *.zeltolang)"));
        if (path.isEmpty())
            return;
        const PackFile file = _readPackFile(path);
        // Each failure shows its message over the dialog and returns, so whatever was already in
        // the field stays there.
        switch (file.failure) {
        case PackFile::Failure::unreadable:
            qWarning().noquote() << "ZELTO language pack not read:" << file.detail;
            _message(ZeltoServiceMessages::forPerson(file.detail), true, &dialog);
            return;
        case PackFile::Failure::tooLarge:
            _message(ZeltoServiceMessages::forPerson(QStringLiteral("Language pack is too large.")), true, &dialog);
            return;
        case PackFile::Failure::notUtf8:
            _message(QStringLiteral("FormatException: The file is not valid UTF-8 text."), true, &dialog);
            return;
        case PackFile::Failure::none:
            break;
        }
        // An empty file is not reported as a failure; it just leaves the field as it was.
        if (file.text.isEmpty())
            return;
        field->setPlainText(file.text);
    });
    column->addWidget(choose, 0, Qt::AlignLeft);
    // JSON is written left to right, so the field keeps that direction even when the rest of the
    // dialog follows a right-to-left language.
    field->setLayoutDirection(Qt::LeftToRight);
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    field->setPlaceholderText(QStringLiteral(R"({"format":"zelto_language_pack", ...})"));
    // Both heights are taken from the font's metrics, so the fixed-width font has to be set first.
    // With a line spacing of 16 pixels the field is between 192 and 318 pixels high.
    field->setMinimumHeight(field->fontMetrics().lineSpacing() * 12);
    field->setMaximumHeight(field->fontMetrics().lineSpacing() * 18 + 30);
    column->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new TextButton(picked("پاشگەزبوونەوە", "إلغاء", "انصراف", "Cancel"), &dialog);
    cancel->setProperty("variant", QStringLiteral("text"));
    auto *install = new TextButton(picked("پشکنین و دانان", "تحقق وتثبيت", "بررسی و نصب", "Validate & install"), &dialog);
    icons::setButtonIcon(install, icons::glyph::verified, ZeltoColors::inkOnAccent, 24);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(install, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(install);
    column->addLayout(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->toPlainText();
}

void LanguageCenterScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Set even when no reload follows, because _switchLanguage() needs to know that the event
    // arrived. The reload is skipped during a running read, which would otherwise nest, and while
    // an error is on screen.
    if (event->type() == QEvent::LanguageChange)
        m_heardLanguageChange = true;
    // The rows are read again too: a pack installed since the last switch shows in the new language.
    if (event->type() == QEvent::LanguageChange && !m_loading && m_error.isEmpty())
        _load();
}

void LanguageCenterScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The grid holder exists only after the first successful read. The grid is laid out again only
    // when the new width calls for another number of columns.
    if (m_gridHolder && gridColumns(m_gridHolder->width()) != m_columns)
        layoutGrid();
}

// Chooses the view from the page's state: loading first, then an error, then the content. It can
// run as often as needed, since the panels are made once and later calls only refresh figures,
// colours and cards.
void LanguageCenterScreen::rebuild()
{
    if (m_loading) {
        m_views->setCurrentWidget(m_loadingView);
        return;
    }
    if (!m_error.isEmpty()) {
        m_errorLabel->retranslate();
        m_views->setCurrentWidget(m_errorView);
        return;
    }
    if (!m_grid) {
        buildContent();
        layoutHeroAndActions();
    }
    // The chips' ink is shaded against the theme's surface.
    for (const Chip &chip : std::as_const(m_chips)) {
        // The badge has a slightly weaker tint than the numbered steps. The same alpha goes into
        // the background and the ink, so the ink is adjusted to the background it really stands
        // on.
        const double alpha = chip.label == m_badge ? 0.14 : 0.16;
        const QString sheet = QStringLiteral("background: %1; color: %2; ")
                                  .arg(rgba(tinted(chip.hue, alpha)), onTint(chip.hue, alpha).name())
                              + chip.rest;
        if (chip.label->styleSheet() != sheet)
            chip.label->setStyleSheet(sheet);
    }
    const QString active = m_state.appLanguage;
    int ready = 0;
    for (const auto &row : m_rows) {
        if (_isReady(row))
            ++ready;
    }
    m_activeValue->setText(active.toUpper());
    m_readyValue->setText(QString::number(ready));
    m_directionValue->setText(directionLabel(active));
    icons::setLabelGlyph(m_directionIcon, ZeltoI18n::isRtl(active) ? icons::glyph::rtl : icons::glyph::ltr,
                         ZeltoColors::blue, 18);
    // Ready languages out of all rows, for example "3/5" when three of five packs can be used.
    m_badge->setText(QString::number(ready) + QLatin1Char('/') + QString::number(m_rows.size()));
    m_add->setEnabled(!m_busy);

    // One card per language, kept by its code and shown anew in place; only a language that came
    // or went changes the grid.
    QList<LanguageCard *> cards;
    for (const auto &row : m_rows) {
        const QString code = row.value(QStringLiteral("code")).toString();
        LanguageCard *card = this->card(code);
        // card() searches the previous list, so two rows with the same code would both find the
        // same card. The second one gets a card of its own, because one widget cannot stand in two
        // cells.
        if (card && !cards.contains(card)) {
            card->showRow(row, active);
        } else {
            // The new card calls back with its code, and taps are ignored while a switch or an
            // install is running.
            card = new LanguageCard(row, active,
                                    [this](const QString &tapped) {
                                        if (!m_busy)
                                            _switchLanguage(tapped);
                                    },
                                    m_gridHolder);
        }
        cards.append(card);
    }
    // A card may be inside its own tap (the switch it started lands here): it goes later.
    for (LanguageCard *card : std::as_const(m_cards)) {
        if (cards.contains(card))
            continue;
        // Taken out of the grid at once so that its cell is free for the new layout, even though
        // the widget itself may live a little longer.
        m_grid->removeWidget(card);
        retireWidget(card);
    }
    // The comparison includes the order, so rows that only changed places are laid out again too.
    // Zero is never a real column count, so it forces layoutGrid() past its early return.
    if (cards != m_cards) {
        m_cards = cards;
        m_columns = 0;
    }
    layoutGrid();
    m_views->setCurrentIndex(2);
}

// The page's panels, made once: their texts follow the language by themselves, the figures are
// set by rebuild().
void LanguageCenterScreen::buildContent()
{
    // Hero.
    auto *hero = panel(ZeltoColors::purple, m_content);
    m_heroLayout = new QBoxLayout(QBoxLayout::TopToBottom, hero);
    m_heroLayout->setContentsMargins(18, 18, 18, 18);
    m_heroLayout->setSpacing(14);
    auto *heroColumn = new QVBoxLayout;
    auto *heroTitle = new QHBoxLayout;
    heroTitle->addWidget(icons::label(icons::glyph::translate, ZeltoColors::purple, 28, hero));
    heroTitle->addWidget(bold(picked("ناوەندی زمانەکان", "مركز اللغات", "مرکز زبانها", "Language Center"), 1.4, hero), 1);
    heroColumn->addLayout(heroTitle);
    auto *heroSubtitle = pickedLabel("یەک شوێن بۆ گۆڕین، زیادکردن و پشکنینی هەموو زمانەکان.",
                                         "مكان واحد لتغيير جميع اللغات وإضافتها والتحقق منها.",
                                         "یک مکان برای تغییر، افزودن و بررسی همه زبانها.",
                                         "One place to switch, add and validate every language.",
                                  hero);
    heroSubtitle->setWordWrap(true);
    heroSubtitle->setProperty("role", QStringLiteral("muted"));
    heroColumn->addWidget(heroSubtitle);
    auto *metrics = new QHBoxLayout;
    // Adds one figure box to the hero and returns its value label, which stays empty until
    // rebuild() fills it. The optional last argument hands back the icon label, needed only for
    // the direction box, whose glyph changes with the language.
    const auto metric = [&](char16_t glyph, std::function<QString()> label, const QColor &color, QLabel **icon) {
        auto *box = panel(color, hero);
        auto *boxColumn = new QVBoxLayout(box);
        QLabel *mark = icons::label(glyph, color, 18, box);
        if (icon)
            *icon = mark;
        boxColumn->addWidget(mark, 0, Qt::AlignLeading);
        auto *value = new QLabel(box);
        QFont f = value->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.2);
        value->setFont(f);
        value->setWordWrap(true);
        boxColumn->addWidget(value);
        auto *caption = new Text(std::move(label), box);
        caption->setProperty("role", QStringLiteral("muted"));
        boxColumn->addWidget(caption);
        metrics->addWidget(box, 1);
        return value;
    };
    m_activeValue = metric(icons::glyph::translate, picked("زمانی ئێستا", "اللغة الحالية", "زبان فعلی", "Current language"),
                           ZeltoColors::purple, nullptr);
    m_readyValue = metric(icons::glyph::verified, picked("ئامادە", "جاهزة", "آماده", "Ready"), ZeltoColors::green, nullptr);
    m_directionValue = metric(icons::glyph::ltr, picked("ئاڕاستە", "الاتجاه", "جهت", "Direction"), ZeltoColors::blue,
                              &m_directionIcon);
    m_heroLayout->addLayout(heroColumn, 3);
    m_heroLayout->addLayout(metrics, 2);
    m_contentLayout->addWidget(hero);

    // Where language management lives.
    auto *guide = panel(ZeltoColors::blue, m_content);
    auto *guideColumn = new QVBoxLayout(guide);
    guideColumn->setContentsMargins(18, 14, 18, 14);
    auto *guideTitle = new QHBoxLayout;
    guideTitle->addWidget(icons::label(icons::glyph::route, ZeltoColors::blue, 22, guide));
    guideTitle->addWidget(bold(picked("بەشی زمانەکان لە کوێیە؟", "أين يوجد قسم اللغات؟", "بخش زبانها کجاست؟",
                                      "Where is language management?"),
                               1.1, guide),
                          1);
    guideColumn->addLayout(guideTitle);
    const struct
    {
        std::function<QString()> title;
        std::function<QString()> text;
    } steps[] = {
        {picked("مێنیوی لای ڕاست ← ناوەندی زمانەکان", "القائمة الجانبية ← مركز اللغات", "منوی کناری ← مرکز زبانها",
                "Side menu → Language Center"),
         picked("گۆڕینی زمان و پشکنینی دۆخی پەکەج.", "لتغيير اللغة وفحص حالة الحزمة.", "برای تغییر زبان و بررسی وضعیت بسته.",
                "Switch languages and inspect pack readiness.")},
        {picked("ئەکاونت ← زمان و ناوخۆییکردن", "الحساب ← اللغة والترجمة", "حساب ← زبان و محلیسازی",
                "Account → Language & localization"),
         picked("ڕێکخستنی خێرای زمانی ڕووکار.", "إعداد سريع للغة الواجهة.", "تنظیم سریع زبان رابط.",
                "Quick UI-language settings.")},
        {picked("جیهانیکردن ← زمانەکان", "التوسع العالمي ← اللغات", "جهانیسازی ← زبانها", "Globalization → Languages"),
         picked("دانانی پەکەج، قەڵب و پشکنینی مێژوو.", "تثبيت الحزمة والقالب والتدقيق.", "نصب بسته، الگو و ممیزی.",
                "Install JSON packs, templates and audit changes.")},
    };
    // The bound must match the number of entries in steps. The extra space goes between steps
    // only, so it is left out after the last one.
    for (int i = 0; i < 3; ++i) {
        auto *row = new QHBoxLayout;
        auto *number = new QLabel(QString::number(i + 1), guide);
        number->setFixedSize(26, 26);
        number->setAlignment(Qt::AlignCenter);
        // Only the fixed part of the style is stored here; rebuild() puts the colours in front of
        // it. A radius of 13 on a box of 26 by 26 makes a circle.
        m_chips.append({number, ZeltoColors::blue, QStringLiteral("border-radius: 13px; font-weight: 900;")});
        row->addWidget(number, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->addWidget(bold(steps[i].title, 1.0, guide));
        auto *description = new Text(steps[i].text, guide);
        description->setProperty("role", QStringLiteral("muted"));
        texts->addWidget(description);
        if (i < 2)
            texts->addSpacing(8);
        row->addLayout(texts, 1);
        guideColumn->addLayout(row);
    }
    m_contentLayout->addWidget(guide);

    // Actions.
    m_actionsLayout = new QBoxLayout(QBoxLayout::LeftToRight);
    QBoxLayout *actions = m_actionsLayout;
    actions->setSpacing(8);
    m_add = new TextButton(picked("زیادکردنی زمان", "إضافة لغة", "افزودن زبان", "Add Language"), m_content);
    icons::setButtonIcon(m_add, icons::glyph::add, ZeltoColors::inkOnAccent, 24);
    connect(m_add, &QPushButton::clicked, this, [this] { _installPack(); });
    m_globalization = new TextButton(picked("جیهانیکردن / زمانەکان", "التوسع العالمي / اللغات", "جهانیسازی / زبانها",
                                            "Globalization / Languages"),
                                     m_content);
    m_globalization->setProperty("variant", QStringLiteral("outlined"));
    connect(m_globalization, &QPushButton::clicked, this, [this] {
        if (m_openGlobalization)
            m_openGlobalization();
    });
    m_account = new TextButton(picked("ئەکاونت", "الحساب", "حساب", "Account"), m_content);
    m_account->setProperty("variant", QStringLiteral("outlined"));
    connect(m_account, &QPushButton::clicked, this, [this] {
        if (m_openAccount)
            m_openAccount();
    });
    actions->addWidget(m_add);
    actions->addWidget(m_globalization);
    actions->addWidget(m_account);
    actions->addStretch(1);
    m_contentLayout->addLayout(actions);
    // The buttons and the hero depend on the width of the scrolled content, which can change
    // without the page being resized, for example when a scroll bar appears. eventFilter() listens
    // for that.
    m_content->installEventFilter(this);

    // Heading and grid.
    auto *heading = new QHBoxLayout;
    heading->addWidget(bold(picked("زمان و پەکەجەکانی زمان", "اللغات وحزم اللغة", "زبانها و بستههای زبان",
                                   "Languages & language packs"),
                            1.1, m_content),
                       1);
    m_badge = new QLabel(m_content);
    // Listed with the step numbers so that its colours are worked out in rebuild() as well, where
    // it is recognised by its pointer.
    m_chips.append({m_badge, ZeltoColors::purple, QStringLiteral("border-radius: 10px; padding: 3px 10px; font-weight: 900;")});
    heading->addWidget(m_badge);
    m_contentLayout->addLayout(heading);
    m_gridHolder = new QWidget(m_content);
    m_grid = new QGridLayout(m_gridHolder);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(10);
    m_contentLayout->addWidget(m_gridHolder);

    // Protection notice.
    auto *notice = panel(ZeltoColors::green, m_content);
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(16, 14, 16, 14);
    noticeRow->addWidget(icons::label(icons::glyph::shield, ZeltoColors::green, 26, notice), 0, Qt::AlignTop);
    auto *noticeTexts = new QVBoxLayout;
    noticeTexts->addWidget(bold(picked("پاراستنی پەکەجی زمان", "حماية حزمة اللغة", "حفاظت بسته زبان", "Language-pack protection"),
                                1.0, notice));
    auto *noticeText = pickedLabel(
        "زمانە بنەڕەتییەکان ناگۆڕدرێن. پەکەجی نوێ تا 98% ـی فەرهەنگ تەواو نەبێت چالاک نابێت؛ داتای حسابداری و "
               "بنکەدراوەش بە گۆڕینی زمان دەستکاری ناکرێن.",
               "لا تُستبدل اللغات المدمجة. لا تُفعّل الحزمة الجديدة قبل اكتمال 98% من الدليل، ولا يغيّر تبديل اللغة البيانات "
               "المحاسبية أو قاعدة البيانات.",
               "زبانهای داخلی جایگزین نمیشوند. بسته جدید تا تکمیل 98٪ فهرست فعال نمیشود و تغییر زبان دادههای حسابداری یا "
               "پایگاه داده را تغییر نمیدهد.",
               "Built-in languages cannot be replaced. A new pack stays disabled until 98% of the catalog is complete, "
               "and switching language never rewrites accounting or database data.",
        notice);
    noticeText->setWordWrap(true);
    noticeTexts->addWidget(noticeText);
    noticeRow->addLayout(noticeTexts, 1);
    m_contentLayout->addWidget(notice);
    m_contentLayout->addStretch(1);
}

// False as well as long as the content has not been built, since the layout does not exist yet.
bool LanguageCenterScreen::heroIsSideBySide() const
{
    return m_heroLayout && m_heroLayout->direction() != QBoxLayout::TopToBottom;
}

bool LanguageCenterScreen::actionsAreInARow() const
{
    return m_actionsLayout && m_actionsLayout->direction() != QBoxLayout::TopToBottom;
}

bool LanguageCenterScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        layoutHeroAndActions();
    // The resize is only observed here and goes on to the content widget as usual.
    return QWidget::eventFilter(watched, event);
}

// The hero and the actions from the width inside the page's margins.
void LanguageCenterScreen::layoutHeroAndActions()
{
    if (!m_heroLayout || !m_actionsLayout)
        return;
    const QMargins margins = m_contentLayout->contentsMargins();
    // The hero is judged by the width inside its own margins too. With a content width of 1000 the
    // actions have 1000 - 36 = 964 pixels, and the hero's inner width is 964 - 36 = 928.
    const int available = m_content->width() - margins.left() - margins.right();
    const QMargins heroMargins = m_heroLayout->contentsMargins();
    const bool side = heroSideBySide(available - heroMargins.left() - heroMargins.right());
    const QBoxLayout::Direction heroDirection = side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // The direction is set only when it differs, so a resize that crosses no limit does not start
    // another round of layout.
    if (m_heroLayout->direction() != heroDirection)
        m_heroLayout->setDirection(heroDirection);
    const bool row = actionsInARow(available);
    const QBoxLayout::Direction actionsDirection = row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // The actions start out in a row, so a page that is wide from the beginning leaves here and
    // its buttons keep their own size settings.
    if (m_actionsLayout->direction() == actionsDirection)
        return;
    m_actionsLayout->setDirection(actionsDirection);
    // Stacked buttons are at least 46 pixels high and fill the width; back in a row they have no
    // minimum height and take the width of their text.
    for (QPushButton *button : {m_add, m_globalization, m_account}) {
        button->setMinimumHeight(row ? 0 : 46);
        button->setSizePolicy(row ? QSizePolicy::Minimum : QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void LanguageCenterScreen::layoutGrid()
{
    if (!m_grid)
        return;
    // Before the first layout the holder may have no width yet. The page's own width less the left
    // and right content margins, 18 + 18 = 36, then stands in for it.
    const int available = m_gridHolder->width() > 0 ? m_gridHolder->width() : std::max(width() - 36, 0);
    const int columns = gridColumns(available);
    // The cards are placed and their heights computed only when the column count changes. A caller
    // with a changed list of cards must therefore reset m_columns to 0 first, as rebuild() does.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // The cards are taken out before being added again, so that none keeps its old cell next to
    // the new one.
    for (auto *card : m_cards)
        m_grid->removeWidget(card);
    const double ratio = columns == 1 ? 2.55 : 1.42;
    // The width left after the 10 pixel gaps is shared among the columns, and the ratio turns it
    // into a minimum height. At 1060 pixels there are four columns: (1060 - 30) / 4 = 257, and 257
    // / 1.42 gives 180. At 1049 there are three of 343 pixels, whose 241 is cut to 220.
    const int cardWidth = std::max(120, (available - 10 * (columns - 1)) / columns);
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards[i]->setMinimumHeight(std::min(220, int(cardWidth / ratio)));
        // Fills the grid row by row: with three columns the card at index 5 goes to row 1, column
        // 2.
        m_grid->addWidget(m_cards[i], i / columns, i % columns);
    }
    // Goes through all four possible columns, so those left over from a wider layout lose their
    // stretch and take no share of the width.
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
}
