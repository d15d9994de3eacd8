/*
 * Shows the day's USD rate, lets the user save a new one and converts amounts between two
 * currencies. build() creates the page for one language and gives its changing widgets object
 * names; refresh() finds them by those names and writes the current values, so the names in both
 * must agree. The line edits write their texts into members, which is why typing survives a
 * rebuild. save() checks the typed rates, stores them, reloads the state and refreshes. State and
 * language changes go through m_redraw, which chooses between a refresh and a new build.
 */
#include "screens/exchange/currency_exchange_screen.h"
#include "core/clock.h"
#include "core/i18n/service_messages.h"
#include "services/globalization/globalization_service.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/format/bidi.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "screens/common/after_write.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/page_alignment.h"
#include "widgets/page_refresh.h"
#include "widgets/text.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace daily_rate;

namespace {

// refresh() recreates the history rows at each call, keystrokes included, so this limit also
// bounds the work done while typing.
constexpr int kHistoryRows = 14;

QFrame *cardFrame()
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("rateCard"));
    // The selector names the object because QLabel is itself a QFrame: a plain "QFrame" rule would
    // draw the border around the labels in the card as well.
    frame->setStyleSheet(QStringLiteral("QFrame#rateCard { border: 1px solid %1; border-radius: 18px; }")
                             .arg(tinted(ZeltoColors::muted, 0.35).name(QColor::HexArgb)));
    return frame;
}

// Word wrap is on by default here; a caller that needs a single line turns it off. The scale
// multiplies the label's own font size, so 10 points at 1.6 become 16.
QLabel *bold(const QString &text, double scale = 1.0)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

QLabel *muted(const QString &text)
{
    // Numbers are isolated in the text passed in here; a later setText() on the label shows its
    // text as given.
    auto *label = new QLabel(format::isolateNumbers(text));
    label->setWordWrap(true);
    access_kit::setInk(label, ZeltoColors::muted, access_kit::inkMinimum(label->font().pointSizeF()));
    return label;
}

} // namespace

// The order matters: the texts and currencies are set before build() puts them into widgets,
// m_outer exists before build() adds to it, and m_redraw is created before the state's signal is
// connected to it.
CurrencyExchangeScreen::CurrencyExchangeScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("currencyExchangeScreen"));
    // The fields start as money texts (two decimals at most); a save writes what they show.
    m_usdIqd = format::money(m_state.usdRate);
    // An unset toman rate starts as an empty field, not as a zero that looks like an entered rate.
    m_tomanUsd = m_state.tomanPerUsd > 0 ? format::money(m_state.tomanPerUsd) : QString();
    // Held as a function member, so save() can test whether it is set and calls it without knowing
    // the service behind it. The rate's time is taken from the clock when the function runs.
    recordDatedRate = [this](const QString &actor, const daily_rate::DatedRate &rate, const QString &note) {
        m_state.globalization->saveExchangeRate(actor, rate.base, rate.quote, rate.rate, core::Clock::now(), note);
    };
    m_tryUsd = initialTryText(m_state.usdRate);
    // The target starts as the currency of the current language's mode; build() still passes the
    // pair through normalizeConverter() before filling the boxes.
    m_to = localCurrency(mode());
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    build();
    // A build is needed when the page's texts belong to another language or a language event asked
    // for one; otherwise new values in the existing widgets are enough. Comparing m_builtLanguage
    // also catches a language change that arrives only through the state's signal.
    m_redraw = new PageRefresh(this, [this] {
        if (m_buildPending || m_builtLanguage != lang()) {
            m_buildPending = false;
            build();
        } else {
            refresh();
        }
    });
    connect(&m_state, &AppState::changed, this, [this] {
        // Changes announced during a load are passed over; the page is redrawn at the next signal
        // that comes with loading cleared.
        if (!m_state.loading)
            m_redraw->request();
    });
}

QString CurrencyExchangeScreen::lang() const
{
    return m_state.language();
}

Mode CurrencyExchangeScreen::mode() const
{
    // The mode is derived from the language at each call and not stored, so the two cannot drift
    // apart.
    return modeFor(lang());
}

// The parameters run Kurdish, Arabic, English, Persian, Turkish, while pick() takes Persian before
// English; the swap happens here. Some callers leave the Turkish text out and rely on its default.
QString CurrencyExchangeScreen::t(const QString &ku, const QString &ar, const QString &en, const QString &fa, const QString &tr) const
{
    return ZeltoI18n::pick(ku, ar, fa, en, tr, lang());
}

Rates CurrencyExchangeScreen::typedRates() const
{
    // The values are positional and must stay in the order of the fields of Rates. They are parsed
    // from the texts at each call, so no parsed copy can fall behind what is typed.
    return {readValue(m_usdIqd), readValue(m_tomanUsd), readValue(m_tryUsd)};
}

double CurrencyExchangeScreen::convertedAmount() const
{
    // Uses the typed rates, not the stored ones, so the converter shows the effect of a new rate
    // before it is saved.
    return converted(mode(), m_from, m_to, readValue(m_amount), typedRates());
}

void CurrencyExchangeScreen::chooseFrom(const QString &code)
{
    // Both sides are handed over, and refresh() then sets both boxes from m_from and m_to, so the
    // boxes show whatever pair results from the choice.
    pickFrom(mode(), code, m_from, m_to);
    refresh();
}

void CurrencyExchangeScreen::chooseTo(const QString &code)
{
    pickTo(mode(), code, m_from, m_to);
    refresh();
}

// Builds the whole page anew for the current language and mode. Widgets whose content changes are
// only created and named here; the refresh() at the end fills them. Typed texts come back from the
// members, but focus and scroll position belong to the old widgets and are lost.
void CurrencyExchangeScreen::build()
{
    if (m_content) {
        m_content->hide();
        // Detaching takes the old page out of the layout at once, while deleteLater() leaves the
        // deletion to the event loop, so a child that is still handling an event is not destroyed
        // under it.
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    const Mode current = mode();
    // Recorded for the redraw callback, which compares it with the language at that time.
    m_builtLanguage = lang();
    normalizeConverter(current, m_from, m_to);
    auto *scroll = new QScrollArea;
    // Lets the content follow the width of the view, which the wrapped labels need to break their
    // lines.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    // Set from the app's language on the content widget, so the rows below run in the reading
    // direction of their texts.
    content->setLayoutDirection(ZeltoI18n::isRtl(lang()) ? Qt::RightToLeft : Qt::LeftToRight);
    scroll->setWidget(content);
    m_content = scroll;
    m_outer->addWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 110);
    column->setSpacing(12);

    // 1. Section title.
    column->addWidget(new SectionTitle(
        t(QStringLiteral("نرخی دراو و گۆڕینی پارە"), QStringLiteral("أسعار العملات والتحويل"), QStringLiteral("Currency rates & conversion"),
          QStringLiteral("نرخ ارز و تبدیل"), QStringLiteral("Döviz kurları ve çevirme")),
        format::localizedCurrencyPairLabel(lang())
            + t(QStringLiteral(" • نرخی سەرەکی بۆ هەژماری کار، قاسە و پڕۆژە تایبەتەکان"),
                QStringLiteral(" • السعر الأساسي لحسابات العمل والصندوق والمشاريع الخاصة"),
                QStringLiteral(" • Base rates for business, cash-account and private-project records"),
                QStringLiteral(" • نمایش فارسی مستقل و متصل به حساب کار و پروژهها"),
                QStringLiteral(" • İş, kasa ve özel proje kayıtları için temel kurlar")),
        nullptr, char16_t(0xe8d4)));

    // 2. Headline panel.
    auto *headline = cardFrame();
    auto *headLayout = new QVBoxLayout(headline);
    auto *headRow = new QHBoxLayout;
    headRow->addWidget(bold(t(QStringLiteral("ناوەندی پیشەیی نرخی دراو"), QStringLiteral("مركز أسعار العملات الاحترافي"),
                              QStringLiteral("Multi-Currency Rate Center"), QStringLiteral("مرکز حرفهای نرخ ارز"),
                              QStringLiteral("Çoklu Döviz Kuru Merkezi"))),
                       1);
    // The background is joined in by concatenation because the style text still holds a %1 for the
    // ink; arg() would fill that marker with the ground colour.
    auto *live = new Text(QStringLiteral("LIVE"));
    access_kit::setGround(live, tinted(ZeltoColors::green, 0.16));
    access_kit::setInk(live, ZeltoColors::green, access_kit::inkMinimum(live->font().pointSizeF()),
                       QStringLiteral("background: ") + tinted(ZeltoColors::green, 0.16).name(QColor::HexArgb)
                           + QStringLiteral("; color: %1; border-radius: 8px; padding: 3px 8px; font-weight: 700;"));
    headRow->addWidget(live);
    headLayout->addLayout(headRow);
    auto *value = bold(QString(), 1.6);
    // Created empty: refresh() looks it up by this name and writes either the rate or the message
    // that none is set.
    value->setObjectName(QStringLiteral("rateHeadline"));
    // "1 USD = …" opens with a Latin word: it still stands under the title, where the page starts.
    pageAlignment::follow(value, Qt::AlignLeading | Qt::AlignVCenter);
    access_kit::setInk(value, ZeltoColors::accent, 4.5);
    headLayout->addWidget(value);
    headLayout->addWidget(muted(t(QStringLiteral("تەنها IQD و USD پیشان دەدرێن؛ مامەڵە مێژووییەکان نرخە هەڵگیراوەکانی خۆیان دەپارێزن."),
                                  QStringLiteral("تعرض الشاشة IQD وUSD فقط؛ وتحتفظ المعاملات التاريخية بأسعارها المحفوظة."),
                                  QStringLiteral("The screen exposes only IQD and USD. Historical transactions keep their saved exchange rates."),
                                  QStringLiteral("نرخ نمایشی فارسی فقط تومان و دلار است. مبنای داخلی حسابداری بدون تغییر محافظت میشود."))));
    column->addWidget(headline);

    // 3. Update card.
    auto *update = cardFrame();
    auto *updateLayout = new QVBoxLayout(update);
    updateLayout->addWidget(bold(t(QStringLiteral("نوێکردنەوەی نرخی ڕۆژانە"), QStringLiteral("تحديث السعر اليومي"),
                                   QStringLiteral("Update daily rate"), QStringLiteral("بهروزرسانی نرخ روزانه"),
                                   QStringLiteral("Günlük kuru güncelle"))));
    updateLayout->addWidget(muted(t(QStringLiteral("تەنها نرخی بنچینەی IQD/USD لێرە پیشان دەدرێت؛ نرخی TOMAN لە دەرەوەی فارسی شاردراوەیە."),
                                    QStringLiteral("يعرض هنا معيار IQD/USD فقط؛ ويبقى سعر TOMAN مخفياً خارج الواجهة الفارسية."),
                                    QStringLiteral("Only the IQD/USD benchmark is shown here; the TOMAN rate stays hidden outside Persian mode."),
                                    QStringLiteral("در حالت فارسی فقط نرخ تومان نمایش و ویرایش میشود؛ دادههای حسابداری پایه دستنخورده میماند."))));
    updateLayout->addWidget(new QLabel(current == Mode::turkish
                                           ? QStringLiteral("1 USD kaç Türk lirası?")
                                           : format::isolateNumbers(t(QStringLiteral("1 دولار بە دیناری عێراقی"),
                                                                      QStringLiteral("1 دولار بالدينار العراقي"),
                                                                      QStringLiteral("1 USD in Iraqi dinar"),
                                                                      QStringLiteral("۱ دلار آمریکا به تومان")))));
    auto *rateRow = new QHBoxLayout;
    // One field serves three rates: toman per dollar in Persian mode, lira per dollar in Turkish
    // mode, dinar per dollar otherwise. The choice is fixed at build time, so a change of mode
    // needs a new build and not just a refresh. The pointer captured below points to a member, so
    // it stays valid as long as the screen exists.
    QString *target = current == Mode::persian ? &m_tomanUsd : current == Mode::turkish ? &m_tryUsd : &m_usdIqd;
    auto *rate = new QLineEdit(*target);
    rate->setObjectName(QStringLiteral("dailyRateField"));
    rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Connected after the initial text is set, so building the page does not trigger it. refresh()
    // does not write to this field, which keeps the cursor in place and leaves the typing alone
    // when the state changes.
    connect(rate, &QLineEdit::textChanged, this, [this, target](const QString &text) {
        *target = text;
        refresh();
    });
    rateRow->addWidget(rate, 1);
    rateRow->addWidget(new QLabel(format::currencyCompactLabel(localCurrency(current), lang())));
    updateLayout->addLayout(rateRow);
    auto *notice = new QHBoxLayout;
    QLabel *shield = icons::label(icons::glyph::shield, ZeltoColors::green, 18);
    access_kit::inkIcon(shield, ZeltoColors::green);
    notice->addWidget(shield);
    notice->addWidget(muted(t(QStringLiteral("یەکخستنی ژوورناڵ پارێزراوە؛ گۆڕینی دراوی پیشاندان باڵانسە کۆنەکان نانووسێتەوە."),
                              QStringLiteral("تطبيع دفتر الأستاذ محمي؛ ولا تعيد عملة العرض كتابة الأرصدة القديمة."),
                              QStringLiteral("Ledger normalization is protected; changing the display currency never rewrites old balances."),
                              QStringLiteral("لایه تبدیل و دفتر کل محافظت شده است؛ تغییر زبان یا نمایش ارز، مانده حسابها را تغییر نمیدهد."),
                              QStringLiteral("Defter dengelemesi korunur; görüntü para birimini değiştirmek eski bakiyeleri yeniden yazmaz."))),
                      1);
    updateLayout->addLayout(notice);
    updateLayout->addWidget(new QLabel(t(QStringLiteral("تێبینی"), QStringLiteral("ملاحظة"), QStringLiteral("Note"), QStringLiteral("یادداشت"), QStringLiteral("Not"))));
    auto *note = new QLineEdit(m_note);
    note->setObjectName(QStringLiteral("rateNoteField"));
    // No refresh here, since nothing else on the page depends on the note.
    connect(note, &QLineEdit::textChanged, this, [this](const QString &text) { m_note = text; });
    updateLayout->addWidget(note);
    // Its text, icon and enabled state come from refresh(), as they depend on m_saving.
    auto *save = new QPushButton;
    save->setObjectName(QStringLiteral("saveRateButton"));
    save->setMinimumHeight(46);
    save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px; font-weight: 700; }"
                                       "QPushButton:disabled { background: %3; }")
                            .arg(ZeltoColors::accent.name(), ZeltoColors::inkOnAccent.name(),
                                 tinted(ZeltoColors::accent, 0.45).name(QColor::HexArgb)));
    connect(save, &QPushButton::clicked, this, &CurrencyExchangeScreen::save);
    updateLayout->addWidget(save);
    column->addWidget(update);

    // 4. Converter.
    auto *converter = cardFrame();
    auto *convLayout = new QVBoxLayout(converter);
    convLayout->addWidget(bold(t(QStringLiteral("گۆڕینی خێرای دوو دراو"), QStringLiteral("تحويل سريع بين عملتين"),
                                 QStringLiteral("Quick two-currency converter"), QStringLiteral("تبدیل سریع دو ارز"),
                                 QStringLiteral("Hızlı iki döviz çevirici"))));
    auto *pair = new QHBoxLayout;
    // Both sides are built by the same steps, the source first, so that it stands where the page
    // starts reading.
    for (const bool fromSide : {true, false}) {
        auto *side = new QVBoxLayout;
        side->addWidget(new QLabel(fromSide ? t(QStringLiteral("لە"), QStringLiteral("من"), QStringLiteral("From"), QStringLiteral("از"),
                                                QStringLiteral("Kaynak"))
                                            : t(QStringLiteral("بۆ"), QStringLiteral("إلى"), QStringLiteral("To"), QStringLiteral("به"),
                                                QStringLiteral("Hedef"))));
        auto *box = new QComboBox;
        box->setObjectName(fromSide ? QStringLiteral("convertFrom") : QStringLiteral("convertTo"));
        // The label is for reading and the code is stored as item data; choosing and selecting
        // both go by the code, so they do not depend on the language.
        for (const QString &code : converterCurrencies(current))
            box->addItem(format::currencyNativeLabel(code, lang()), code);
        // activated() fires only for a choice by the user. currentIndexChanged() would also fire
        // when refresh() sets the index, and would call back into refresh().
        connect(box, &QComboBox::activated, this, [this, box, fromSide](int index) {
            const QString code = box->itemData(index).toString();
            fromSide ? chooseFrom(code) : chooseTo(code);
        });
        side->addWidget(box);
        pair->addLayout(side, 1);
        // In a right-to-left page the source stands on the right, so the arrow is turned to keep
        // pointing from source to target.
        if (fromSide)
            pair->addWidget(icons::label(ZeltoI18n::isRtl(lang()) ? icons::glyph::arrowBack : icons::glyph::arrowForward, ZeltoColors::accent, 22));
    }
    convLayout->addLayout(pair);
    convLayout->addWidget(new QLabel(t(QStringLiteral("بڕ"), QStringLiteral("المبلغ"), QStringLiteral("Amount"), QStringLiteral("مبلغ"),
                                       QStringLiteral("Tutar"))));
    auto *amountRow = new QHBoxLayout;
    auto *amount = new QLineEdit(m_amount);
    amount->setObjectName(QStringLiteral("convertAmountField"));
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Each edit recomputes the result through refresh(), which leaves this field itself untouched.
    connect(amount, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_amount = text;
        refresh();
    });
    amountRow->addWidget(amount, 1);
    auto *amountCode = new QLabel;
    // Shows the source currency beside the amount; refresh() keeps it equal to m_from.
    amountCode->setObjectName(QStringLiteral("convertAmountCode"));
    amountRow->addWidget(amountCode);
    convLayout->addLayout(amountRow);
    auto *result = new QFrame;
    result->setObjectName(QStringLiteral("convertResultPanel"));
    result->setStyleSheet(QStringLiteral("QFrame#convertResultPanel { background: %1; border-radius: 14px; }")
                              .arg(tinted(ZeltoColors::accent, 0.1).name(QColor::HexArgb)));
    access_kit::setGround(result, tinted(ZeltoColors::accent, 0.1));
    auto *resultLayout = new QVBoxLayout(result);
    resultLayout->addWidget(muted(t(QStringLiteral("ئەنجامی گۆڕین"), QStringLiteral("نتيجة التحويل"), QStringLiteral("Converted amount"),
                                    QStringLiteral("نتیجه تبدیل"), QStringLiteral("Çevrilen tutar"))));
    auto *resultValue = bold(QString(), 1.4);
    resultValue->setObjectName(QStringLiteral("convertResult"));
    resultLayout->addWidget(resultValue);
    convLayout->addWidget(result);
    column->addWidget(converter);

    // 5. History.
    column->addWidget(bold(t(QStringLiteral("تۆماری نرخەکان"), QStringLiteral("سجل الأسعار"), QStringLiteral("Rate history"),
                             QStringLiteral("تاریخچه نرخها"), QStringLiteral("Kur geçmişi")),
                           1.1));
    auto *history = new QWidget;
    history->setObjectName(QStringLiteral("rateHistory"));
    // The layout installs itself on the widget, which then owns it; refresh() reaches it through
    // history->layout().
    new QVBoxLayout(history);
    history->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(history);
    column->addStretch(1);
    // Must stay last: refresh() finds widgets by name and passes over those that do not exist yet.
    refresh();
}

// Writes the current values into the page that build() made, without touching the text fields. It
// runs after each edit of the rate or amount, after a choice of currency, at the start and end of
// a save and on state changes. A widget that is not found is skipped.
void CurrencyExchangeScreen::refresh()
{
    if (!m_content)
        return;
    const Mode current = mode();
    normalizeConverter(current, m_from, m_to);
    const QString language = lang();
    if (auto *headline = m_content->findChild<QLabel *>(QStringLiteral("rateHeadline"))) {
        // Gets the stored rates as well as the typed ones. A value of 0 or less is shown as the
        // message that no rate is set, not as "1 USD = 0".
        const double value = headlineValue(current, m_state.usdRate, m_state.tomanPerUsd, typedRates());
        headline->setText(value > 0 ? QStringLiteral("1 USD = ") + format::money(value) + QLatin1Char(' ')
                                          + format::currencyCompactLabel(localCurrency(current), language)
                                    : t(QStringLiteral("نرخی USD هێشتا ڕێک نەخراوە."), QStringLiteral("لم يتم إعداد سعر USD بعد."),
                                        QStringLiteral("USD rate is not configured."), QStringLiteral("نرخ تومان هنوز ثبت نشده است."),
                                        QStringLiteral("USD kuru henüz ayarlanmadı.")));
    }
    if (auto *save = m_content->findChild<QPushButton *>(QStringLiteral("saveRateButton"))) {
        // While a save runs the button is disabled, shows the waiting text and loses its icon; the
        // save() slot has its own check as well.
        save->setEnabled(!m_saving);
        save->setText(m_saving ? t(QStringLiteral("پاشەکەوت دەکرێت..."), QStringLiteral("جارٍ الحفظ..."), QStringLiteral("Saving..."),
                                   QStringLiteral("در حال ذخیره..."), QStringLiteral("Kaydediliyor..."))
                               : t(QStringLiteral("پاشەکەوتی نرخی ئەمڕۆ"), QStringLiteral("حفظ سعر اليوم"), QStringLiteral("Save today’s rate"),
                                   QStringLiteral("ذخیره نرخ امروز"), QStringLiteral("Bugünün kurunu kaydet")));
        save->setIcon(m_saving ? QIcon() : icons::icon(0xe161, ZeltoColors::inkOnAccent, 20));
    }
    for (const auto &[name, code] : {std::pair{"convertFrom", m_from}, std::pair{"convertTo", m_to}}) {
        // The index is looked up by currency code. For a code that is not in the box findData()
        // returns -1, which leaves the box without a selection.
        if (auto *box = m_content->findChild<QComboBox *>(QString::fromLatin1(name)))
            box->setCurrentIndex(box->findData(code));
    }
    if (auto *code = m_content->findChild<QLabel *>(QStringLiteral("convertAmountCode")))
        code->setText(m_from);
    if (auto *result = m_content->findChild<QLabel *>(QStringLiteral("convertResult")))
        result->setText(format::money(convertedAmount()) + QLatin1Char(' ') + m_to);
    if (auto *history = m_content->findChild<QWidget *>(QStringLiteral("rateHistory"))) {
        QLayout *rows = history->layout();
        // takeAt() hands the item over to the caller, and deleting a layout item does not delete
        // its widget, so the two are disposed of separately. Detaching the widget at once keeps
        // old rows from showing beside the new ones until their deletion runs.
        while (QLayoutItem *item = rows->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                w->hide();
                w->setParent(nullptr);
                w->deleteLater();
            }
            delete item;
        }
        // With no records only this notice is added, as the loop below then runs zero times.
        if (m_state.exchangeRates.isEmpty()) {
            auto *empty = new EmptyState(0xe889, t(QStringLiteral("هێشتا نرخێکی ڕۆژانە تۆمار نەکراوە"), QStringLiteral("لم يتم تسجيل سعر يومي بعد"),
                                                   QStringLiteral("No daily rate has been recorded yet"),
                                                   QStringLiteral("هنوز نرخ روزانهای ثبت نشده است"),
                                                   QStringLiteral("Henüz günlük kur kaydedilmedi")));
            empty->setObjectName(QStringLiteral("rateHistoryEmpty"));
            rows->addWidget(empty);
        }
        // Takes records from the front of the state's list, in its order: 40 records give 14 rows,
        // 3 records give 3.
        for (int i = 0; i < std::min<int>(kHistoryRows, int(m_state.exchangeRates.size())); ++i) {
            const ExchangeRateRecord &record = m_state.exchangeRates.at(i);
            auto *row = new QFrame;
            row->setObjectName(QStringLiteral("rateHistoryRow"));
            auto *line = new QHBoxLayout(row);
            QLabel *clock = icons::label(0xe889, ZeltoColors::accent, 20);
            access_kit::inkIcon(clock, ZeltoColors::accent);
            line->addWidget(clock);
            auto *texts = new QVBoxLayout;
            // The date and the note stand beside the icon, on the side the page reads from,
            // whatever the script of their own text (a date has none).
            auto *date = new QLabel(format::dateText(record.date));
            date->setObjectName(QStringLiteral("rateHistoryDate"));
            pageAlignment::follow(date, Qt::AlignLeading | Qt::AlignVCenter);
            texts->addWidget(date);
            if (!record.note.isEmpty()) {
                // Created empty so that the text can be measured with the label's own font.
                // Wrapping is turned off to keep the note on one line, and a text wider than 360
                // pixels ends in an ellipsis; the record keeps it in full.
                auto *note = muted(QString());
                note->setObjectName(QStringLiteral("rateHistoryNote"));
                note->setWordWrap(false);
                note->setText(note->fontMetrics().elidedText(record.note, Qt::ElideRight, 360));
                pageAlignment::follow(note, Qt::AlignLeading | Qt::AlignVCenter);
                texts->addWidget(note);
            }
            // The stretch gives the spare width to the date and note, which pushes the value to
            // the far end of the row.
            line->addLayout(texts, 1);
            // The mode goes along with the record, so the same record can be shown differently
            // under another language.
            auto *valueText = bold(historyValue(current, record));
            valueText->setObjectName(QStringLiteral("rateHistoryValue"));
            valueText->setWordWrap(false);
            line->addWidget(valueText);
            rows->addWidget(row);
        }
    }
}

// Runs in fixed steps: check the typed rates, mark the save as running, write, reload the state,
// clear the mark and report. Each way out after the mark is set clears it first, unless the screen
// itself is gone.
void CurrencyExchangeScreen::save()
{
    // Stops a second save from starting while the first is still under way, also when the call
    // does not come from the button.
    if (m_saving)
        return;
    const Mode current = mode();
    const Rates rates = typedRates();
    const QString refusal = saveRefusal(current, rates, lang());
    // Refused before m_saving is set, so this return has nothing to undo and the button stays
    // usable.
    if (!refusal.isEmpty()) {
        MessageBar::showRaw(this, refusal, true);
        return;
    }
    m_saving = true;
    refresh();
    // The screen may be destroyed while the write or the reload runs. The pointer turns null then,
    // and it is tested before members are used again.
    QPointer<CurrencyExchangeScreen> guard(this);
    try {
        const QString note = m_note.trimmed();
        // The dinar and toman rates are both passed in each mode, though at most one of them is on
        // screen; the other comes from the text kept in its member.
        m_state.database.saveDailyUsdRate(core::Clock::now(), note, rates.usdIqd, rates.tomanUsd);
        // Only Turkish mode adds dated rates, one call for each pair that turkishDatedRates()
        // returns for the current base currency.
        if (current == Mode::turkish && recordDatedRate) {
            const QString email = m_state.ownerEmail.trimmed();
            // Gives the entry an actor even when no owner email is set.
            const QString actor = email.isEmpty() ? QStringLiteral("local-user") : email;
            for (const DatedRate &dated : turkishDatedRates(GlobalMoneyRuntime::baseCurrency(), rates))
                recordDatedRate(actor, dated, note);
        }
    } catch (const std::exception &error) {
        if (!guard)
            return;
        // Cleared before refresh(), which reads it to enable the button again. The typed texts are
        // left as they are, so the user can correct them and retry.
        m_saving = false;
        refresh();
        MessageBar::showRaw(this, ZeltoServiceMessages::shown(error), true);
        return;
    }
    // The rate is stored: a reload that fails now says it was saved, so it is not taken for a
    // refused save and entered again.
    const QString savedBut = after_write::reload(m_state);
    if (!guard)
        return;
    // Cleared only now, so the button stays disabled through the reload as well as the write.
    m_saving = false;
    refresh();
    // An empty text means that the reload went through; otherwise its message takes the place of
    // the plain success message.
    if (!savedBut.isEmpty()) {
        MessageBar::showRaw(this, savedBut, true);
        return;
    }
    const QString saved = t(QStringLiteral("نرخی ئەمڕۆ پاشەکەوت کرا و بۆ مامەڵە نوێکان چالاکە."),
                            QStringLiteral("تم حفظ سعر اليوم وأصبح فعالاً للعمليات الجديدة."),
                            QStringLiteral("Today’s rate was saved and is active for new transactions."),
                            QStringLiteral("نرخ امروز ذخیره شد و برای تراکنشهای جدید فعال است."),
                            QStringLiteral("Bugünün kuru kaydedildi ve yeni işlemler için etkin."));
    MessageBar::showRaw(this, saved);
}

void CurrencyExchangeScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The event can arrive while the constructor is still running, before the page or m_redraw
    // exists; the first build then uses the current language anyway.
    if (event->type() == QEvent::LanguageChange && m_content && m_redraw) {
        // The flag forces a build even if lang() still equals m_builtLanguage. The work is left to
        // the m_redraw callback, which clears the flag.
        m_buildPending = true;
        m_redraw->request();
    }
}
