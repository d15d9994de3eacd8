/*
 * Runs the production audit of the open business and shows its outcome as a summary, a grid of
 * check cards and shortcuts to other pages. The page is driven by three pieces of state: whether a
 * run is under way, whether the last one failed, and the last good report. _run() changes them and
 * render() rebuilds the whole page from them, so no widget is updated in place. The cards are
 * placed separately by layoutCards(), which follows the width of the scrolled column. Words are
 * looked up by check code and language at each rebuild, which is why a language change needs no
 * new audit.
 */
#include "screens/backup/production_readiness_screen.h"

#include "core/format/bidi.h"

#include "state/app_state.h"
#include "core/app_version.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_i18n.h"
#include "core/json_text.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "services/database/database_service.h"
#include "services/globalization/globalization_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/scroll_column.h"

#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gold stands for "no report yet" and for neutral controls; the other three follow the check
// states in statusColor(), and red also marks a failed run.
const QColor kGold{0xD8, 0xA3, 0x3E};
const QColor kGreen{0x35, 0xC9, 0x78};
const QColor kOrange{0xF3, 0x9B, 0x32};
const QColor kRed{0xFF, 0x62, 0x6B};

namespace glyph {
// These are private-use code points, so they show a symbol only when drawn in the icon font that
// defines them.
constexpr char16_t rocket = 0xeb9b;
constexpr char16_t checklist = 0xe6b1;
constexpr char16_t refresh = 0xe5d5;
constexpr char16_t copy = 0xe14d;
constexpr char16_t error = 0xe000;
constexpr char16_t verified = 0xef76;
constexpr char16_t warning = 0xe002;
constexpr char16_t gppBad = 0xf012;
constexpr char16_t cloudSync = 0xeb5a;
constexpr char16_t translate = 0xe8e2;
constexpr char16_t globe = 0xe80b;
constexpr char16_t bell = 0xe7f7;
} // namespace glyph


// A status colour dark enough to read on its own tint in the light theme.
QColor readable(const QColor &color)
{
    // darker(185) divides the HSV value by 1.85: the green above goes from 201 to about 108. Only
    // the chip texts pass through here; the icons keep the plain colour.
    return isLightTheme ? color.darker(185) : color;
}


// How a check's detail line is made from its metric.
enum class Detail { prefix, issues, pair, suffix, metric };

// The words of a check are the groups "readiness_check" (its title), "readiness_detail" (the
// prefix or suffix of its figure; the ready text of a pair) and "readiness_detail_other" (the other
// text of a pair), keyed by its code.
struct CheckDetail
{
    // Must equal the code the audit reports, letter for letter, since detailFor() compares the
    // whole string.
    const char *code;
    Detail detail;
};

// Looked up by code, so the order has no effect. A check that is not listed still gets a card,
// with its raw code as the title and its raw metric as the detail; a new entry here also needs its
// words in the readiness groups.
const CheckDetail kChecks[] = {
    {"database_schema", Detail::prefix},
    {"sqlite_integrity", Detail::pair},
    {"foreign_keys", Detail::issues},
    {"accounting_ledger", Detail::issues},
    {"integrity_checkpoint", Detail::pair},
    {"accounting_minor_units", Detail::issues},
    {"operational_minor_units", Detail::issues},
    {"accounting_posting_outbox", Detail::pair},
    {"admin_audit_chain", Detail::issues},
    {"sync_conflicts", Detail::suffix},
    {"delta_sync_transport", Detail::pair},
    {"backup_snapshot", Detail::prefix},
    {"notification_triggers", Detail::suffix},
    {"tax_audit_chain", Detail::issues},
    {"global_audit_chain", Detail::pair},
    {"pdf_unicode_fonts", Detail::prefix},
    {"pdf_symbol_fallback", Detail::prefix},
    {"enterprise_scope", Detail::metric},
    {"ai_human_approval", Detail::metric},
    {"recovery_identity", Detail::pair},
};

const CheckDetail *detailFor(const QString &code)
{
    // A linear search is enough for a table this short. The returned pointer stays valid for the
    // whole run of the program, as the table is static; nullptr means the code is unknown.
    for (const CheckDetail &check : kChecks)
        if (code == QLatin1String(check.code))
            return &check;
    return nullptr;
}

QString checkWord(const char *group, const QString &code, const QString &language)
{
    const std::optional<ZeltoStoredWords::Forms> forms = ZeltoStoredWords::groupForms(QString::fromLatin1(group), code);
    // A code without an entry in the group gives an empty string, not an error, so missing words
    // show up as a blank text on the page.
    return forms ? forms->in(ZeltoI18n::normalizeLanguage(language)) : QString();
}

QString statusWord(ProductionCheckStatus status, const QString &language)
{
    // Indexed by the numeric value of the status, so the enum has to keep ready, warning and
    // blocker as 0, 1 and 2. A reordered enum would show the wrong word, and a fourth value would
    // read past the array.
    static const QString codes[] = {QStringLiteral("ready"), QStringLiteral("warning"), QStringLiteral("blocker")};
    return checkWord("readiness_status", codes[int(status)], language);
}

QColor statusColor(ProductionCheckStatus status)
{
    switch (status) {
    case ProductionCheckStatus::ready:
        return kGreen;
    case ProductionCheckStatus::warning:
        return kOrange;
    // Leaves the switch for the red below, which also catches a value outside the three cases: an
    // unknown state shows as the worst one.
    case ProductionCheckStatus::blocker:
        break;
    }
    return kRed;
}

QLabel *plain(const QString &text, QWidget *parent, double scale = 1.0, bool bold = false, const QColor &color = {})
{
    // A right-to-left line that begins with a Latin word or a number still reads from the right.
    auto *label = new QLabel(ZeltoI18n::isRtl() ? QChar(0x200F) + format::isolateNumbers(text) : text, parent);
    // On by default, because the sentences are long in some languages; the chips turn it off again
    // to stay on one line.
    label->setWordWrap(true);
    QFont font = label->font();
    // Scales the font the label already has instead of setting a fixed size, so the page follows
    // the application font.
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    // The default QColor is invalid, which leaves the label in the colour of the theme instead of
    // fixing one in a style sheet.
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

QFrame *tintedFrame(const QColor &color, QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    // The selector names the object because QLabel is itself a QFrame: a bare "QFrame" rule would
    // draw the border and background around every text and icon inside. HexArgb writes the alpha
    // channel too, which the plain #rrggbb form of name() would drop.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                             .arg(QString::fromLatin1(name), tinted(color, 0.10).name(QColor::HexArgb),
                                  tinted(color, 0.55).name(QColor::HexArgb)));
    return frame;
}

} // namespace

ProductionReadinessScreen::ProductionReadinessScreen(AppState &state, std::function<void(int)> openPage, QWidget *parent)
    : QWidget(parent), m_state(state), m_openPage(std::move(openPage))
{
    setObjectName(QStringLiteral("productionReadinessScreen"));
    m_column = scrollColumnIn(this, QMargins(18, 18, 18, 24), 14);
    // The cards share the width of the scrolled column, which a shown scroll bar narrows.
    m_column->parentWidget()->installEventFilter(this);
    // Gives the page its content at once, with the gold summary and its "running" sentence, before
    // the first audit has started.
    render();
    QPointer<ProductionReadinessScreen> guard(this);
    // Queued, so the audit starts from the event loop after the constructor has returned and not
    // inside it, where the caller does not hold the finished page yet.
    QMetaObject::invokeMethod(this, [guard] {
        if (guard)
            guard->_run();
    }, Qt::QueuedConnection);
}

QString ProductionReadinessScreen::t(const QString &ku, const QString &ar, const QString &fa, const QString &en,
                                     const QString &tr) const
{
    // The languages come as Kurdish, Arabic, Persian, English, Turkish. BackupCenterScreen::t
    // takes English before Persian, so a call copied from there needs its arguments reordered.
    return ZeltoI18n::pick(ku, ar, fa, en, tr, m_state.appLanguage);
}

int ProductionReadinessScreen::columnsForWidth(int width)
{
    // Both limits are inclusive: 900 gives three columns, 899 and 560 give two, 559 gives one. No
    // result may exceed 3, the number of column stretches layoutCards() resets.
    if (width >= 900)
        return 3;
    if (width >= 560)
        return 2;
    return 1;
}

QString ProductionReadinessScreen::checkTitle(const QString &code, const QString &language)
{
    // An unknown code is its own title, so a check added to the audit stays identifiable before it
    // has words.
    return detailFor(code) ? checkWord("readiness_check", code, language) : code;
}

QString ProductionReadinessScreen::checkDetail(const ProductionReadinessCheck &check, const QString &language)
{
    // Tested before the table, because a check that broke off has no figure to put into its
    // sentence; "error" would otherwise end up in a line such as "error issue(s) found."
    if (check.metric == QLatin1String("error"))
        return ZeltoI18n::pick(QStringLiteral("پشکنینەکە تەواو نەبوو."), QStringLiteral("لم يكتمل الفحص."),
                               QStringLiteral("بررسی کامل نشد."), QStringLiteral("The check could not complete."),
                               QStringLiteral("Denetim tamamlanamadı."), language);
    const CheckDetail *found = detailFor(check.code);
    if (!found)
        return check.metric;
    // A lambda, so the lookup is made only by the kinds that use this group. For a pair the same
    // group holds the ready text.
    const auto first = [&] { return checkWord("readiness_detail", check.code, language); };
    const bool ready = check.status == ProductionCheckStatus::ready;
    switch (found->detail) {
    case Detail::prefix:
        // The words come first and the metric is appended without a space, so any separator has to
        // be part of the stored words. The suffix kind below has the same need at its front.
        return first() + check.metric;
    case Detail::suffix:
        return check.metric + first();
    case Detail::issues:
        // Written out per language because the figure does not stand in the same place: a metric
        // of "3" reads "3 issue(s) found." in English but sits inside the sentence in Arabic.
        return ZeltoI18n::pick(check.metric + QStringLiteral(" کێشە دۆزرایەوە."),
                               QStringLiteral("تم العثور على ") + check.metric + QStringLiteral(" مشكلة."),
                               check.metric + QStringLiteral(" مشکل یافت شد."), check.metric + QStringLiteral(" issue(s) found."),
                               check.metric + QStringLiteral(" sorun bulundu."), language);
    case Detail::pair:
        // A pair has two fixed texts and normally leaves the metric out. Every state other than
        // ready takes the second text, so warning and blocker read the same.
        if (ready)
            return first();
        // The wiring line quotes the figures it found.
        return checkWord("readiness_detail_other", check.code, language) + (check.code == QLatin1String("delta_sync_transport") ? check.metric : QString());
    case Detail::metric:
        // The approval mode is stored as a code; it is read out in the page's language.
        if (check.metric == QLatin1String("review-gated"))
            return ZeltoI18n::pick(QStringLiteral("بە پێداچوونەوەی مرۆیی"), QStringLiteral("بمراجعة بشرية"),
                                   QStringLiteral("با بازبینی انسانی"), QStringLiteral("review-gated"),
                                   QStringLiteral("insan onaylı"), language);
        break;
    }
    // Reached by the metric kind alone: apart from the approval mode, its value is shown as the
    // audit gave it.
    return check.metric;
}

void ProductionReadinessScreen::_run()
{
    QPointer<ProductionReadinessScreen> guard(this);
    // Set before render(), which reads the flags to choose what it builds. This method does not
    // check for a run already under way; its callers do, by the disabled refresh button and the
    // test in keyPressEvent().
    m_running = true;
    m_failed = false;
    render();
    try {
        // Works on a local report, so the earlier one stays in place until a new one is complete.
        // After the call returns or throws, the guard is tested before any member is touched,
        // since the page may have been destroyed meanwhile.
        ProductionReadinessReport report =
            m_service.run(m_state.database, *m_state.globalization, m_state.ownerEmail, m_state.shopName);
        if (!guard)
            return;
        m_report = std::move(report);
    } catch (...) {
        if (!guard)
            return;
        // The kind of failure is not kept: any exception leads to the same message with a retry
        // button.
        m_failed = true;
    }
    // Reached after success and failure alike, so the refresh button comes back in both cases.
    m_running = false;
    render();
}

void ProductionReadinessScreen::_copyEvidence()
{
    // Without a report there is nothing to copy, and the clipboard keeps what it had.
    if (!m_report)
        return;
    // Copies the report's own JSON and not the texts of the cards, so the evidence does not depend
    // on how the page words its checks.
    QGuiApplication::clipboard()->setText(m_report->toJson().toIndentedText());
    const QString copied = t(QStringLiteral("بەڵگەی پشکنین کۆپی کرا."), QStringLiteral("تم نسخ دليل الفحص."),
                             QStringLiteral("گزارش بررسی کپی شد."), QStringLiteral("Readiness evidence copied."), QStringLiteral("Hazırlık kanıtı kopyalandı."));
    MessageBar::showRaw(this, copied);
}

void ProductionReadinessScreen::render()
{
    // Set again at each rebuild, because the language may have changed between right-to-left and
    // left-to-right.
    setLayoutDirection(ZeltoI18n::isRtlLanguage(m_state.appLanguage) ? Qt::RightToLeft : Qt::LeftToRight);
    clearLayout(m_column);
    // The grid and the cards belonged to the content just cleared, so these references must go
    // before layoutCards() can use them. A column count of 0 matches no real one and makes the
    // next layoutCards() place the new cards.
    m_grid = nullptr;
    m_cards.clear();
    m_columns = 0;
    m_column->addWidget(summary());
    // The order of the branches is the rule: a run under way hides both an old failure and old
    // cards, and a failure hides the cards of an earlier report.
    if (m_running) {
        auto *progress = new QProgressBar(this);
        progress->setObjectName(QStringLiteral("readinessProgress"));
        // An equal minimum and maximum of 0 makes Qt show a busy indicator, as the audit reports
        // no progress.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumHeight(6);
        progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; border-radius: 3px; }"
                                               "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                                    .arg(tinted(kGold, 0.2).name(QColor::HexArgb), kGold.name()));
        m_column->addSpacing(24);
        m_column->addWidget(progress);
    } else if (m_failed) {
        QFrame *failure = tintedFrame(kRed, this, "readinessFailure");
        auto *row = new QHBoxLayout(failure);
        row->setContentsMargins(16, 14, 16, 14);
        row->addWidget(icons::label(glyph::error, kRed, 26, failure));
        row->addWidget(plain(t(QStringLiteral("پشکنین تەواو نەبوو؛ دووبارە هەوڵ بدە."), QStringLiteral("لم يكتمل الفحص؛ حاول مرة أخرى."),
                               QStringLiteral("بررسی کامل نشد؛ دوباره تلاش کنید."), QStringLiteral("The audit could not complete; try again."), QStringLiteral("Denetim tamamlanamadı; yeniden deneyin.")),
                             failure),
                       1);
        auto *retry = new QToolButton(failure);
        retry->setObjectName(QStringLiteral("readinessRetry"));
        icons::setButtonIcon(retry, glyph::refresh, kRed, 22);
        connect(retry, &QToolButton::clicked, this, &ProductionReadinessScreen::_run);
        row->addWidget(retry);
        m_column->addWidget(failure);
    } else if (m_report) {
        auto *gridHost = new QWidget(this);
        gridHost->setObjectName(QStringLiteral("readinessGrid"));
        m_grid = new QGridLayout(gridHost);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(10);
        m_grid->setVerticalSpacing(10);
        for (const ProductionReadinessCheck &check : m_report->checks)
            m_cards << card(check);
        m_column->addWidget(gridHost);
        // Can run before the new grid has a size, because the column count comes from the scrolled
        // column and not from the grid.
        layoutCards();
        m_column->addWidget(completionPaths());
    }
    // Takes up the spare height, so short content stays at the top and is not spread over the
    // page.
    m_column->addStretch(1);
}

QWidget *ProductionReadinessScreen::summary()
{
    // Two states once a report exists, green or red; warnings have no accent of their own and show
    // only in their chip.
    const QColor accent = !m_report ? kGold : (m_report->productionReady() ? kGreen : kRed);
    QFrame *frame = tintedFrame(accent, this, "readinessSummary");
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *tile = new QFrame(frame);
    tile->setFixedSize(48, 48);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(tinted(accent, 0.18).name(QColor::HexArgb)));
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    // The accent deepened for the tile: its tint over the frame's tint over the surface.
    const QColor tileInk = ZeltoContrast::readableOn(
        accent, ZeltoContrast::blend(accent, ZeltoContrast::overSurface(accent, 0.10), 0.18), 4.0);
    QLabel *glyphLabel = icons::label(m_report && m_report->productionReady() ? glyph::rocket : glyph::checklist, tileInk, 28, tile);
    glyphLabel->setObjectName(QStringLiteral("readinessSummaryIcon"));
    glyphLabel->setAlignment(Qt::AlignCenter);
    tileLayout->addWidget(glyphLabel);
    head->addWidget(tile);
    auto *titles = new QVBoxLayout;
    QLabel *title = plain(t(QStringLiteral("ناوەندی ئامادەیی بەرهەم"), QStringLiteral("مركز جاهزية الإنتاج"),
                            QStringLiteral("مرکز آمادگی تولید"), QStringLiteral("Production Readiness Center"), QStringLiteral("Canlıya Hazırlık Merkezi")),
                          frame, 1.35, true);
    title->setObjectName(QStringLiteral("readinessTitle"));
    titles->addWidget(title);
    // Both figures are constants of the running program, not values from the report, so they can
    // be shown before the first audit ends.
    QLabel *subtitle = plain(QStringLiteral("ZELTO ") + core::applicationVersion + QStringLiteral(" • ")
                                 + t(QStringLiteral("سکیمای داتابەیس"), QStringLiteral("مخطط قاعدة البيانات"),
                                     QStringLiteral("طرح پایگاه داده"), QStringLiteral("Database schema"), QStringLiteral("Veritabanı şeması"))
                                 + QLatin1Char(' ') + QString::number(DatabaseService::schemaVersion),
                             frame, 0.9, false, ZeltoContrast::captionText());
    subtitle->setLayoutDirection(Qt::LeftToRight);
    // Always read left to right: an isolate keeps the Latin run whole in a right-to-left line.
    subtitle->setText(QChar(0x2066) + subtitle->text() + QChar(0x2069));
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    auto *refresh = new QToolButton(frame);
    refresh->setObjectName(QStringLiteral("readinessRefresh"));
    icons::setButtonIcon(refresh, glyph::refresh, accent, 22);
    // Keeps a second audit from being started during a run; the render() at the end of _run()
    // builds an enabled button.
    refresh->setEnabled(!m_running);
    connect(refresh, &QToolButton::clicked, this, &ProductionReadinessScreen::_run);
    head->addWidget(refresh);
    column->addLayout(head);

    QString sentence;
    if (!m_report)
        sentence = t(QStringLiteral("پشکنینی کۆتایی بەرهەم جێبەجێ دەکرێت."), QStringLiteral("يتم تنفيذ فحص الإنتاج النهائي."),
                     QStringLiteral("بررسی نهایی تولید در حال اجراست."), QStringLiteral("Running the final production audit."), QStringLiteral("Son canlı öncesi denetim çalışıyor."));
    else if (m_report->productionReady())
        sentence = t(QStringLiteral("هیچ ڕاگیرکەرێک نەدۆزرایەوە؛ داتای ناوخۆ و پاراستنەکان ئامادەن."),
                     QStringLiteral("لم يتم العثور على موانع؛ البيانات والحمايات المحلية جاهزة."),
                     QStringLiteral("هیچ مسدودکنندهای یافت نشد؛ داده و حفاظتهای محلی آمادهاند."),
                     QStringLiteral("No blocker was found; local data and protections are ready."), QStringLiteral("Engel bulunmadı; yerel veriler ve korumalar hazır."));
    else
        sentence = t(QStringLiteral("یەک یان زیاتر ڕاگیرکەر هەیە؛ پێش دروستکردنی وەشان چارەسەریان بکە."),
                     QStringLiteral("يوجد مانع واحد أو أكثر؛ عالجه قبل البناء."),
                     QStringLiteral("یک یا چند مسدودکننده وجود دارد؛ پیش از ساخت رفع کنید."),
                     QStringLiteral("One or more blockers must be resolved before release."), QStringLiteral("Yayından önce bir veya daha fazla engel çözülmeli."));
    QLabel *status = plain(sentence, frame);
    status->setObjectName(QStringLiteral("readinessSentence"));
    column->addWidget(status);

    if (m_report) {
        auto *chips = new QHBoxLayout;
        chips->setSpacing(8);
        // Fixes the order of the chips. A count of zero still gets its chip, so the row keeps its
        // shape from run to run.
        const std::pair<int, ProductionCheckStatus> counts[] = {
            {m_report->readyCount(), ProductionCheckStatus::ready},
            {m_report->warningCount(), ProductionCheckStatus::warning},
            {m_report->blockerCount(), ProductionCheckStatus::blocker},
        };
        for (const auto &[number, kind] : counts) {
            const QColor color = statusColor(kind);
            auto *chip = plain(QString::number(number) + QStringLiteral(" • ") + statusWord(kind, m_state.appLanguage),
                               frame, 0.95, true);
            chip->setObjectName(QStringLiteral("readinessChip_") + ProductionReadinessCheck::statusName(kind));
            // Undoes the wrapping plain() turned on; a wrapped chip would lose its pill shape.
            chip->setWordWrap(false);
            chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px; padding: 4px 12px;")
                                    .arg(readable(color).name(), tinted(color, 0.14).name(QColor::HexArgb)));
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        auto *copy = new QToolButton(frame);
        copy->setObjectName(QStringLiteral("readinessCopy"));
        icons::setButtonIcon(copy, glyph::copy, accent, 20);
        copy->setToolTip(t(QStringLiteral("کۆپی بەڵگە"), QStringLiteral("نسخ الدليل"), QStringLiteral("کپی گزارش"),
                           QStringLiteral("Copy evidence"), QStringLiteral("Kanıtı kopyala")));
        connect(copy, &QToolButton::clicked, this, &ProductionReadinessScreen::_copyEvidence);
        chips->addWidget(copy);
        column->addLayout(chips);
    }
    return frame;
}

QWidget *ProductionReadinessScreen::card(const ProductionReadinessCheck &check)
{
    const QColor color = statusColor(check.status);
    QFrame *frame = tintedFrame(color, this, "readinessCard");
    // The cards share one object name, which the style sheet selector needs, so the code is what
    // tells them apart.
    frame->setProperty("checkCode", check.code);
    // Keeps cards with a one-line detail from looking flat; a longer text may still make the card
    // taller.
    frame->setMinimumHeight(132);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    // The last branch takes everything that is neither ready nor a warning, in line with the red
    // of statusColor().
    const char16_t icon = check.status == ProductionCheckStatus::ready     ? glyph::verified
                          : check.status == ProductionCheckStatus::warning ? glyph::warning
                                                                           : glyph::gppBad;
    head->addWidget(icons::label(icon, color, 24, frame));
    QLabel *title = plain(checkTitle(check.code, m_state.appLanguage), frame, 1.0, true);
    title->setObjectName(QStringLiteral("readinessCardTitle"));
    head->addWidget(title, 1);
    QLabel *chip = plain(statusWord(check.status, m_state.appLanguage), frame, 0.85, true);
    chip->setObjectName(QStringLiteral("readinessCardStatus"));
    chip->setWordWrap(false);
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 10px;")
                            .arg(readable(color).name(), tinted(color, 0.16).name(QColor::HexArgb)));
    head->addWidget(chip);
    column->addLayout(head);
    QLabel *detail = plain(checkDetail(check, m_state.appLanguage), frame, 0.92);
    detail->setObjectName(QStringLiteral("readinessCardDetail"));
    column->addWidget(detail);
    // Cards in a grid row share the height of the tallest one; the stretch keeps title and detail
    // at the top of the others.
    column->addStretch(1);
    return frame;
}

QWidget *ProductionReadinessScreen::completionPaths()
{
    auto *host = new QWidget(this);
    host->setObjectName(QStringLiteral("readinessPaths"));
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(plain(t(QStringLiteral("ڕێڕەوی کۆتایی"), QStringLiteral("مسار الإكمال"), QStringLiteral("مسیر تکمیل"),
                              QStringLiteral("Completion paths"), QStringLiteral("Tamamlama yolları")),
                            host, 1.1, true));
    column->addWidget(plain(t(QStringLiteral("هەر ناوەندێک ڕاستەوخۆ بکەرەوە بۆ پێداچوونەوە یان ڕێکخستن."),
                              QStringLiteral("افتح كل مركز مباشرة للمراجعة أو الإعداد."),
                              QStringLiteral("هر مرکز را مستقیم برای بازبینی یا تنظیم باز کنید."),
                              QStringLiteral("Open each center directly for review or configuration."), QStringLiteral("İnceleme veya ayar için her merkezi doğrudan açın.")),
                            host, 0.92, false, ZeltoContrast::mutedText()));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // The labels are built at each call, so they follow the language. The page numbers belong to
    // the home shell, where 32 is the backup centre; renumbering pages there means changing them
    // here too.
    const struct
    {
        QString label;
        char16_t icon;
        int page;
    } paths[] = {
        {t(QStringLiteral("کۆپیی یەدەگ"), QStringLiteral("النسخ الاحتياطي"), QStringLiteral("پشتیبان"), QStringLiteral("Backup"),
           QStringLiteral("Yedekleme")),
         glyph::cloudSync, 32},
        {t(QStringLiteral("زمانەکان"), QStringLiteral("اللغات"), QStringLiteral("زبان‌ها"), QStringLiteral("Languages"),
           QStringLiteral("Diller")),
         glyph::translate, 30},
        {t(QStringLiteral("بازاڕەکان"), QStringLiteral("الأسواق"), QStringLiteral("بازارها"), QStringLiteral("Markets"),
           QStringLiteral("Pazarlar")),
         glyph::globe, 29},
        {t(QStringLiteral("ئاگادارکردنەوەکان"), QStringLiteral("الإشعارات"), QStringLiteral("اعلان‌ها"), QStringLiteral("Notifications"),
           QStringLiteral("Bildirimler")),
         glyph::bell, 31},
    };
    for (const auto &path : paths) {
        auto *button = new QPushButton(path.label, host);
        icons::setButtonIcon(button, path.icon, kGold, 20);
        button->setObjectName(QStringLiteral("readinessPath_%1").arg(path.page));
        button->setMinimumHeight(40);
        // Copied so that the click handler holds the number itself: the array ends with this
        // method, long before a click, and a captured reference would dangle.
        const int page = path.page;
        connect(button, &QPushButton::clicked, this, [this, page] { openPageRequested(page); });
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addLayout(row);
    return host;
}

void ProductionReadinessScreen::layoutCards()
{
    // No grid exists while a run is under way, after a failure or before the first report, yet
    // resize events arrive in those states too.
    if (!m_grid)
        return;
    // The grid spans the scrolled column less its margins.
    const int columns = columnsForWidth(gridWidth());
    // Most resizes do not cross a limit, and leaving here spares the cards being taken out and put
    // back at each pixel.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // removeWidget() only takes the card out of the layout; it stays alive under its parent and
    // can be added again below.
    for (QWidget *card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    // Runs over the largest possible number of columns and not the current one: after going from
    // three columns to one, the two unused ones would otherwise keep their stretch and take two
    // thirds of the width.
    for (int i = 0; i < 3; ++i)
        m_grid->setColumnStretch(i, i < columns ? 1 : 0);
    // Fills row by row: with three columns, card 4 goes to row 1, column 1; with two, to row 2,
    // column 0.
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards[i], i / columns, i % columns);
}

int ProductionReadinessScreen::gridWidth() const
{
    // The margins decide near a limit: with 18 on both sides, a column 930 wide leaves 894 and
    // gets two card columns, and three start at 936.
    const QMargins margins = m_column->contentsMargins();
    return m_column->parentWidget()->width() - margins.left() - margins.right();
}

void ProductionReadinessScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Forces the cards to be placed again even when the number of columns stays the same.
    m_columns = 0;
    layoutCards();
}

bool ProductionReadinessScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Catches the width changes resizeEvent() does not see, such as a scroll bar that appears
    // while the page keeps its size. The count is not reset here, so a change within the same
    // range does nothing.
    if (m_column && watched == m_column->parentWidget() && event->type() == QEvent::Resize)
        layoutCards();
    // The event is only observed and still reaches the watched widget, which needs it for its own
    // layout.
    return QWidget::eventFilter(watched, event);
}

void ProductionReadinessScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Rebuilds from the stored report, without a new audit. The test for the event type also
    // matters because render() sets the layout direction, which itself sends a change event;
    // reacting to that one would call render() from within render(). The column is checked because
    // change events can come before it exists.
    if (event->type() == QEvent::LanguageChange && m_column)
        render();
}

void ProductionReadinessScreen::keyPressEvent(QKeyEvent *event)
{
    // During a run the key is not swallowed but goes on to QWidget, which ignores it and so lets
    // it pass to the parent.
    if (event->key() == Qt::Key_F5 && !m_running) {
        _run();
        return;
    }
    QWidget::keyPressEvent(event);
}
