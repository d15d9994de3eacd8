/*
 * Builds the money and languages tabs of the globalization screen and runs the actions behind
 * their buttons. Both tabs draw from the shared m_lists, whose rows are copied into card builders
 * and handed to live_part lists under a key. The actions that write follow one path: collect the
 * input, call the service inside attempt or writeThenReload, call refresh, then report the
 * outcome. The screen can be closed while a dialog or service call runs, so those actions test a
 * QPointer to it before they use its members again.
 */
#include "screens/globalization/globalization_control_center_screen.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "widgets/common.h"
#include "widgets/icon.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

using form_ui::isolated;

namespace {

// A missing column and a database null both come back as an empty string, so callers can test
// isEmpty() without telling the two apart.
QString text(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// A stored real as it is kept (1320.0 reads 1320).
QString stored(const QVariantMap &row, const char *column)
{
    // Fifteen significant digits hide binary noise, so 0.1 prints as 0.1. The 'g' format also
    // drops trailing zeros and turns to exponent form from 1e15 upward. A missing or null value
    // gives an empty string, which keeps it distinct from a stored 0.
    const QVariant value = row.value(QLatin1String(column));
    if (!value.isValid() || value.isNull())
        return QString();
    return QString::number(value.toDouble(), 'g', 15);
}

} // namespace

// ---- money ----

QWidget *GlobalizationControlCenterScreen::moneyTab()
{
    // Looks the profile up at each call, so the rows that capture this follow a reloaded m_lists
    // and hold no old copy. It dereferences m_lists.profile untested, so the profile must be
    // loaded before these rows are evaluated.
    const auto profile = [this]() -> const GlobalBusinessProfile & { return *m_lists.profile; };
    QList<QWidget *> children;
    auto *ledger = new QWidget;
    auto *rows = new QVBoxLayout(ledger);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(dataRow([] { return tr_(QStringLiteral("دراوی بنەڕەت")); }, [profile] { return profile().baseCurrency; }));
    rows->addWidget(dataRow([] { return tr_(QStringLiteral("دراوی ڕاپۆرت")); },
                            [profile] { return profile().reportingCurrency; }));
    rows->addWidget(dataRow([] { return tr_(QStringLiteral("دراوەکانی مامەڵە")); },
                            [profile] { return profile().allowedCurrencies.join(QStringLiteral(" • ")); }));
    rows->addWidget(dataRow([] { return tr_(QStringLiteral("شێوازی نرخ")); },
                            [] { return tr_(QStringLiteral("1 دراوی نرخ = نرخ × دراوی بنەڕەت")); }));
    children << sectionBox([] { return tr_(QStringLiteral("دەفتەری فرە دراو")); }, ledger);

    children << headingRow([] { return tr_(QStringLiteral("نرخە مێژووییەکان")); }, {},
                           button(icons::glyph::add, [] { return tr_(QStringLiteral("نرخی نوێ")); }, "globalNewRate",
                                  [this] { addRate(); }));
    // Each item is a key, a value and a builder. The id ties a card to its rate across reloads,
    // and the row given as the value is what tells that the card must be made anew.
    children << live_part::list([this] {
        QList<live_part::Item> items;
        if (m_lists.exchangeRates.isEmpty())
            items.append({QStringLiteral("empty"), {}, [this] {
                              return emptyBox([] { return tr_(QStringLiteral("هێشتا هیچ نرخێکی جیهانی تۆمار نەکراوە.")); });
                          }});
        // At most the first 30 rows are shown, in the order m_lists holds them; a list of 12 gives
        // all 12. The builder captures the row by value because it may run after this loop
        // variable is gone.
        for (const QVariantMap &rate : m_lists.exchangeRates.mid(0, 30))
            items.append({rate.value(QStringLiteral("id")).toString(), rate, [this, rate] { return rateCard(rate); }});
        return items;
    });

    children << headingRow([] { return tr_(QStringLiteral("هەڵسەنگاندنەوەی نرخی دراو")); }, {},
                           button(0xe8f4, [] { return tr_(QStringLiteral("پێشبینین [fx preview]")); }, "globalPreview",
                                  [this] { createRevaluation(); }));
    children << notice(
        0xe88e, ZeltoColors::blue, [] { return tr_(QStringLiteral("قازانج و زیانی نەبەستراوی دراو")); },
        [] {
            return tr_(QStringLiteral("قەرزی کڕیار و دابینکەری کراوە بە نرخی داخستن دەپێورێن. پێشبینین دەفتەر "
                                      "ناگۆڕێت؛ تۆمارکردن ڕۆژنامەیەکی هاوسەنگ دروست دەکات."));
        });
    // The runs have no cap and no placeholder, so an empty list leaves the space under the notice
    // blank. Posting a draft changes its row, and that brings in a new card with the posted
    // colours and no post button.
    children << live_part::list([this] {
        QList<live_part::Item> items;
        for (const QVariantMap &run : m_lists.revaluationRuns)
            items.append({run.value(QStringLiteral("id")).toString(), run, [this, run] { return runCard(run); }});
        return items;
    });
    return scrollBody(children);
}

QWidget *GlobalizationControlCenterScreen::rateCard(const QVariantMap &rate)
{
    QWidget *frame = card(tinted(ZeltoColors::muted, 0.45), "rateCard");
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(inkIcon(0xe8d4, ZeltoColors::accent, 24, frame));
    auto *column = new QVBoxLayout;
    // A row with quote USD, rate 1320.0 and base IQD reads "1 USD = 1320 IQD". The title holds
    // just codes and a number, so it is fixed when built, while the subtitle below contains a
    // stored word and goes through liveText.
    auto *title = new QLabel(isolated(QStringLiteral("1 ") + text(rate, "quote_currency") + QStringLiteral(" = ")
                                      + stored(rate, "rate") + QLatin1Char(' ') + text(rate, "base_currency")),
                             frame);
    title->setObjectName(QStringLiteral("rateTitle"));
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    auto *subtitle = liveText(
        [this, rate] {
            return isolated(text(rate, "effective_at") + QStringLiteral(" • ") + storedWord(text(rate, "source"))
                            + QStringLiteral(" • ") + text(rate, "note"));
        },
        frame);
    subtitle->setObjectName(QStringLiteral("rateSubtitle"));
    column->addWidget(subtitle);
    row->addLayout(column, 1);
    // A row without is_locked reads as 0 here, so the lock icon appears just for a stored 1.
    if (rate.value(QStringLiteral("is_locked")).toInt() == 1) {
        auto *lock = inkIcon(0xe897, ZeltoColors::orange, 20, frame);
        lock->setObjectName(QStringLiteral("rateLocked"));
        row->addWidget(lock);
    }
    return frame;
}

// The status is tested in two ways: posted alone gives the green look and the verified icon, and
// draft alone gives the post button. A run with some other status is therefore orange and offers
// no action.
QWidget *GlobalizationControlCenterScreen::runCard(const QVariantMap &run)
{
    const QString status = text(run, "status");
    const bool posted = status == QLatin1String("posted");
    QWidget *frame = card(tinted(posted ? ZeltoColors::green : ZeltoColors::orange, 0.6), "revaluationCard");
    frame->setProperty("runId", run.value(QStringLiteral("id")));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(inkIcon(posted ? icons::glyph::verified : 0xe8f4, posted ? ZeltoColors::green : ZeltoColors::orange,
                           24, frame));
    auto *column = new QVBoxLayout;
    auto *title = new QLabel(isolated(text(run, "as_of_date") + QStringLiteral(" • ") + text(run, "base_currency")), frame);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    auto *subtitle = liveText(
        [run] {
            return tr_(QStringLiteral("قازانج [fx gain]")) + QStringLiteral(": ") + isolated(stored(run, "unrealized_gain"))
                 + QStringLiteral(" • ") + tr_(QStringLiteral("زیان")) + QStringLiteral(": ")
                 + isolated(stored(run, "unrealized_loss"));
        },
        frame);
    subtitle->setObjectName(QStringLiteral("runSubtitle"));
    column->addWidget(subtitle);
    row->addLayout(column, 1);
    // The badge captures the stored status and words it inside the callback, so the wording and
    // the capitals can follow a change of language.
    row->addWidget(statusBadge([this, status] { return ZeltoI18n::upper(storedWord(status)); },
                               posted ? ZeltoColors::green : ZeltoColors::orange));
    if (status == QLatin1String("draft")) {
        auto *post = new QToolButton(frame);
        post->setObjectName(QStringLiteral("runPost"));
        icons::setButtonIcon(post, 0xe86c, ZeltoColors::accent, 20);
        live_part::add(post, [post] { post->setToolTip(tr_(QStringLiteral("تۆمارکردن لە دەفتەر"))); });
        const qint64 id = run.value(QStringLiteral("id")).toLongLong();
        connect(post, &QToolButton::clicked, this, [this, id] { postRevaluation(id); });
        row->addWidget(post);
    }
    return frame;
}

// Asks for a rate against the base currency and saves it through the service. The profile is
// copied because refresh can replace m_lists while the dialog is still open, and the label and the
// save must keep naming the same base currency.
void GlobalizationControlCenterScreen::addRate()
{
    const GlobalBusinessProfile profile = *m_lists.profile;
    QStringList candidates;
    for (const QVariantMap &row : m_lists.currencies) {
        // The base currency is left out, since a rate against itself carries no information. If
        // nothing else remains, the method returns before opening the dialog, which also makes the
        // call to first() below valid.
        if (text(row, "code") != profile.baseCurrency)
            candidates << text(row, "code");
    }
    if (candidates.isEmpty())
        return;
    QString quote = profile.reportingCurrency != profile.baseCurrency ? profile.reportingCurrency : candidates.first();
    bool locked = false;

    QPointer<GlobalizationControlCenterScreen> self(this);
    QDialog dialog(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(new QLabel(tr_(QStringLiteral("دراوی بنەڕەت")), content));
    auto *base = new QLineEdit(profile.baseCurrency, content);
    base->setObjectName(QStringLiteral("rateBase"));
    base->setReadOnly(true);
    column->addWidget(base);
    column->addWidget(new QLabel(tr_(QStringLiteral("دراوی بەرامبەر")), content));
    auto *quoteBox = new QComboBox(content);
    quoteBox->setObjectName(QStringLiteral("rateQuote"));
    for (const QString &code : candidates)
        quoteBox->addItem(code, code);
    quoteBox->setCurrentIndex(std::max(0, int(candidates.indexOf(quote))));
    column->addWidget(quoteBox);
    auto *rateLabel = new QLabel(content);
    rateLabel->setObjectName(QStringLiteral("rateFieldLabel"));
    // Shows the question as "1 USD = ? IQD". It reads quote by reference, so the combo box slot
    // must update quote before calling it, or the label would name the previous currency.
    const auto showRateLabel = [&] {
        rateLabel->setText(isolated(QStringLiteral("1 ") + quote + QStringLiteral(" = ? ") + profile.baseCurrency));
    };
    showRateLabel();
    column->addWidget(rateLabel);
    auto *rate = new QLineEdit(content);
    rate->setObjectName(QStringLiteral("rateValue"));
    rate->setLayoutDirection(Qt::LeftToRight);
    form_ui::acceptNumbersOnly(rate);
    column->addWidget(rate);
    column->addWidget(new QLabel(tr_(QStringLiteral("تێبینی / سەرچاوە")), content));
    auto *note = new QLineEdit(content);
    note->setObjectName(QStringLiteral("rateNote"));
    column->addWidget(note);
    auto *lock = new QCheckBox(tr_(QStringLiteral("قوفڵکردنی نرخی مێژوویی")),
                               content);
    lock->setObjectName(QStringLiteral("rateLock"));
    column->addWidget(lock);
    column->addWidget(new QLabel(tr_(QStringLiteral("ناگۆڕدرێت و ناسڕدرێتەوە")),
                                 content));
    // These slots write to locals of this method by reference. The dialog lives in the same stack
    // frame and is the connection context, so the connections end with it. An index below 0 means
    // no selection, and the last quote is kept.
    connect(quoteBox, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
        if (index < 0)
            return;
        quote = quoteBox->itemData(index).toString();
        showRateLabel();
    });
    connect(lock, &QCheckBox::toggled, &dialog, [&](bool on) { locked = on; });
    runDialog(dialog, "globalRateDialog",
               tr_(QStringLiteral("تۆمارکردنی نرخی مێژوویی")),
               content, tr_(QStringLiteral("پاشەکەوت")), 430, [&] {
        // The texts are taken out of the fields before the service is called, so the save does not
        // depend on the widgets while it runs. Returning false keeps the dialog open with what was
        // typed; true lets it close.
        const QString typed = rate->text();
        const QString noteText = note->text();
        if (!self || !attempt([&] {
                const std::optional<double> value = parseRate(typed);
                // An unreadable rate is thrown, so it ends in attempt in the same way as a refusal
                // from the service.
                if (!value)
                    throw FormatError(QStringLiteral("Invalid double"));
                // The time passed is the moment of saving, since the dialog has no date field. The
                // value counts units of the base for one unit of the quote: for 1 USD = 1320 IQD
                // the call gets IQD, USD and 1320, and swapping the codes would invert the rate.
                service().saveExchangeRate(actor(), profile.baseCurrency, quote, *value, QDateTime::currentDateTime(),
                                           noteText, locked);
            })
            || !self)
            return false;
        refresh();
        if (self)
            message(tr_(QStringLiteral("نرخ تۆمار کرا.")));
        return true;
    });
}

// Has the service create a preview run as of now and shows its number. runId is filled inside
// attempt, so a failure returns before the starting 0 could appear in the message.
void GlobalizationControlCenterScreen::createRevaluation()
{
    QPointer<GlobalizationControlCenterScreen> self(this);
    qint64 runId = 0;
    if (!attempt([&] { runId = service().createRevaluationPreview(actor(), QDateTime::currentDateTime()); }) || !self)
        return;
    refresh();
    if (self)
        message(tr_(QStringLiteral("Preview دروست کرا"))
                + QStringLiteral(" • #") + QString::number(runId));
}

// Posts a run once the user confirms. The conditions are evaluated left to right, so self is
// tested after the confirm dialog has returned, when the screen may already be gone.
void GlobalizationControlCenterScreen::postRevaluation(qint64 runId)
{
    QPointer<GlobalizationControlCenterScreen> self(this);
    common::ConfirmOptions options;
    options.cancelText = tr_(QStringLiteral("نەخێر [cancel]"));
    options.confirmText = tr_(QStringLiteral("بەڵێ، Posting بکە"));
    if (!common::confirmDialog(this,
                               tr_(QStringLiteral("Posting ـی FX Revaluation")),
                               tr_(QStringLiteral("ڕۆژنامەیەکی هاوسەنگ دروست دەکرێت و ئەم کارە قوفڵ دەکرێت.")),
                               options)
        || !self)
        return;
    // A refused write ends here without a refresh. Any other outcome refreshes the screen, but the
    // success message needs Written::saved, so a result in between does not claim success.
    const Written written = writeThenReload([&] { service().postRevaluation(runId, actor()); });
    if (written == Written::refused || !self)
        return;
    refresh();
    if (self && written == Written::saved)
        message(tr_(QStringLiteral("Revaluation بە سەرکەوتوویی Posting کرا.")));
}

// ---- languages ----

QWidget *GlobalizationControlCenterScreen::languagesTab()
{
    QList<QWidget *> children;
    children << notice(
        icons::glyph::translate, ZeltoColors::purple, [] { return tr_(QStringLiteral("پێکهاتەی پاکێجەکانی زمان")); },
        [] {
            return tr_(QStringLiteral("زمانێکی نوێ وەک پەکەجێکی JSON دادەنرێت بەبێ گۆڕینی لۆژیکی کار، بنکەدراوە یان "
                                      "شاشەکان. دەقی نەبوو دەگەڕێتەوە سەر ئینگلیزی، هەرگیز ڕووکارێکی تێکەڵاو نابێت."));
        },
        "languageArchitecture");
    // The Turkish card is made anew when the Turkish pack's row changes.
    children << live_part::list([this] {
        // If several rows carry the code tr, the last one wins. If none does, the map stays empty
        // and the card is still built, from default values.
        QVariantMap turkish;
        for (const QVariantMap &row : m_lists.languagePacks) {
            if (text(row, "code") == QLatin1String("tr"))
                turkish = row;
        }
        return QList<live_part::Item>{{QStringLiteral("tr"), turkish, [this, turkish] { return turkishCard(turkish); }}};
    });
    children << headingRow([] { return tr_(QStringLiteral("Language Pack ـەکان")); }, {}, nullptr);
    children << live_part::list([this] {
        const QString current = m_lists.profile ? m_lists.profile->uiLanguage : QString();
        QList<live_part::Item> items;
        for (const QVariantMap &row : m_lists.languagePacks) {
            const QString code = text(row, "code");
            // The flag beside the row makes the interface language part of the compared value.
            // Switching from en to tr may leave both rows unaltered, yet both flags flip, so both
            // cards are rebuilt and the green frame moves.
            items.append({code, QVariantList{row, code == current}, [this, row] { return packCard(row); }});
        }
        return items;
    });
    return scrollBody(children);
}

// An empty row is valid input: it gives the status incomplete, an orange badge, an empty bar and
// the text "0.0% • 0/0".
QWidget *GlobalizationControlCenterScreen::turkishCard(const QVariantMap &turkish)
{
    QWidget *frame = card(tinted(ZeltoColors::accent, 0.55), "turkishCard");
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    auto *head = new QHBoxLayout;
    head->addWidget(codeBadge(QStringLiteral("TR"), ZeltoColors::accent));
    auto *titles = new QVBoxLayout;
    auto *title = liveText([] { return tr_(QStringLiteral("زمانی تورکیی Production")); }, frame);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    titles->addWidget(title);
    auto *caption =
        liveText([] { return tr_(QStringLiteral("چەپ بۆ ڕاست • فۆنتی لاتینی • ڕێکخستنی ناوچەیی tr_TR • PDF")); }, frame);
    caption->setWordWrap(true);
    titles->addWidget(caption);
    head->addLayout(titles, 1);
    const QString status = text(turkish, "status").isEmpty() ? QStringLiteral("incomplete") : text(turkish, "status");
    auto *badge = statusBadge([this, status] { return ZeltoI18n::upper(storedWord(status)); },
                              turkish.value(QStringLiteral("is_enabled")).toInt() == 1 ? ZeltoColors::green
                                                                                       : ZeltoColors::orange);
    badge->setObjectName(QStringLiteral("globalBadge"));
    badge->setProperty("turkishStatus", true);
    head->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(head);
    const double completeness = turkish.value(QStringLiteral("completeness")).toDouble();
    auto *bar = new QProgressBar(frame);
    bar->setObjectName(QStringLiteral("turkishProgress"));
    bar->setRange(0, 1000);
    // completeness is a fraction from 0 to 1, and 1000 steps let the bar show tenths of a percent:
    // 0.987 becomes 987. The clamp matters because QProgressBar ignores a value outside its range.
    bar->setValue(int(std::lround(std::clamp(completeness, 0.0, 1.0) * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    column->addWidget(bar);
    auto *counts = new QLabel(isolated(QString::number(completeness * 100, 'f', 1) + QStringLiteral("% • ")
                                       + QString::number(turkish.value(QStringLiteral("translation_count")).toLongLong())
                                       + QLatin1Char('/')
                                       + QString::number(turkish.value(QStringLiteral("canonical_count")).toLongLong())),
                              frame);
    counts->setObjectName(QStringLiteral("turkishCounts"));
    column->addWidget(counts);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button(0xe14d, [] { return tr_(QStringLiteral("کۆپی پەکەجی تورکی")); }, "globalCopyTurkish",
                              [this] { copyTurkishTemplate(); }));
    buttons->addWidget(button(icons::glyph::download, [] { return tr_(QStringLiteral("دانانی Language Pack")); },
                              "globalInstallPack", [this] { installLanguagePack(); }, true));
    column->addLayout(buttons);
    return frame;
}

QWidget *GlobalizationControlCenterScreen::packCard(const QVariantMap &row)
{
    const QString code = text(row, "code");
    // This is worked out once, when the card is built, which is why languagesTab puts the same
    // comparison into the list value. With no profile loaded, no pack is marked as current.
    const bool current = m_lists.profile && code == m_lists.profile->uiLanguage;
    // The local packCard hides the method of the same name for the rest of this body.
    QWidget *packCard = card(current ? ZeltoColors::green : tinted(ZeltoColors::muted, 0.45), "packCard");
    packCard->setProperty("packCode", code);
    auto *line = new QHBoxLayout(packCard);
    line->setContentsMargins(12, 8, 12, 8);
    line->addWidget(codeBadge(code, ZeltoColors::blue));
    auto *texts = new QVBoxLayout;
    auto *name = liveText([this, code] { return ZeltoI18n::languageName(code, m_state.language()); }, packCard);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    texts->addWidget(name);
    auto *details = liveText(
        [this, row] {
            return isolated(text(row, "locale_tag") + QStringLiteral(" • ") + storedWord(text(row, "direction"))
                            + QStringLiteral(" • v") + text(row, "version"));
        },
        packCard);
    details->setObjectName(QStringLiteral("packDetails"));
    texts->addWidget(details);
    line->addLayout(texts, 1);
    const QString status = text(row, "status");
    line->addWidget(statusBadge([this, status] { return ZeltoI18n::upper(storedWord(status)); },
                                row.value(QStringLiteral("is_enabled")).toInt() == 1 ? ZeltoColors::green
                                                                                     : ZeltoColors::orange));
    return packCard;
}

void GlobalizationControlCenterScreen::copyTurkishTemplate()
{
    // The message sits inside attempt, after the clipboard call, so a failure while the template
    // is built skips both and leaves the clipboard as it was.
    attempt([&] {
        QGuiApplication::clipboard()->setText(GlobalizationService::turkishTemplateJson());
        message(tr_(QStringLiteral("پەکەجی تەواوی تورکی کۆپی کرا.")));
    });
}

void GlobalizationControlCenterScreen::installLanguagePack()
{
    QPointer<GlobalizationControlCenterScreen> self(this);
    // Installs the pack; a refused one leaves the sheet open with the text pasted into it.
    const auto install = [&](const QString &json) {
        QString code;
        // code is filled on success only, and self is tested straight after, so false covers both
        // a refused pack and a closed screen.
        if (!attempt([&] { code = service().installLanguagePack(json, actor()).code; }) || !self)
            return false;
        refresh();
        if (self)
            message(code.toUpper() + QStringLiteral(" • ") + tr_(QStringLiteral("پشکنرا")));
        return true;
    };
    // When runPackDialog is set, it supplies the JSON in place of the dialog below, and an empty
    // optional installs nothing. The result of install is ignored here because there is no sheet
    // to keep open.
    if (runPackDialog) {
        if (const std::optional<QString> json = runPackDialog())
            install(*json);
        return;
    }
    QDialog dialog(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *field = new QPlainTextEdit(content);
    field->setObjectName(QStringLiteral("packJson"));
    field->setLayoutDirection(Qt::LeftToRight);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(10);
    field->setFont(mono);
    field->setPlaceholderText(QStringLiteral("{\"format\":\"zelto_language_pack\", ...}"));
    // The field is held between 12 and 20 text lines high, plus 12 pixels. With a line spacing of
    // 16 that is 204 to 332 pixels, and longer JSON scrolls.
    field->setMinimumHeight(QFontMetrics(mono).lineSpacing() * 12 + 12);
    field->setMaximumHeight(QFontMetrics(mono).lineSpacing() * 20 + 12);
    field->setMinimumWidth(620);
    column->addWidget(field);
    // The text is read at each confirmation, so after a refusal the user can correct the pasted
    // JSON and confirm again.
    runDialog(dialog, "globalPackDialog", tr_(QStringLiteral("JSON ـی پاکێجی زمان")), content,
              tr_(QStringLiteral("پشکنین و دانان")), 660, [&] { return install(field->toPlainText()); });
}
