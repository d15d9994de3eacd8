/*
 * Draws the wallets page and opens the sheets that move money. refresh() throws the page content
 * away and builds it anew from AppState and three pieces of view state: the display currency, the
 * selected wallet and the number of movements shown. Handlers change that view state and call
 * refresh(), while changes of AppState or the language arrive through m_redraw. Most operations
 * run a modal sheet that writes and reloads by itself; deleting a movement and reconciling a
 * cashbox write from here, in the order write, reload, check that the page still exists, then tell
 * the user.
 */
#include "screens/wallets/wallets_screen.h"
#include "core/clock.h"
#include "core/i18n/service_messages.h"
#include "screens/common/starting_currency.h"
#include "screens/reports/professional_report_open.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/money.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/format/bidi.h"
#include "core/i18n/stored_words.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "screens/common/after_write.h"
#include "screens/expenses/expenses_screen.h"
#include "screens/wallets/wallet_rules.h"
#include "screens/wallets/wallet_sheets.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_refresh.h"
#include "widgets/directional_icon.h"
#include "widgets/message_bar.h"
#include "widgets/text.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace wallet_rules;
using wallet_sheets::TapFrame;

namespace {

// Marks money going out, negative balances and the expense button. Labels pass it through ink(),
// so the colour on screen can be a shade of it.
const QColor kRed{0xFF, 0x62, 0x6B};


// The wordings in a Texts stand in the order Kurdish, Arabic, Persian, English, Turkish, the same
// order pick5 takes its arguments. Swapping two of them compiles without complaint and shows one
// language's words to readers of another.
constexpr Texts kPageTitle{u"صندوق و والێتەکان", u"الصناديق والمحافظ", u"صندوقها و کیف پولها", u"Wallets & cashboxes",
                           u"Cüzdanlar ve kasalar"};
// The Kurdish page reads the subtitle in its English words.
constexpr Texts kPageSubtitle{u"Multi-currency • Country-aware • Audit-ready", u"متعدد العملات • حسب البلد • سجل تدقيق",
                              u"چندارزی • متناسب با کشور • آماده ممیزی", u"Multi-currency • Country-aware • Audit-ready",
                              u"Çoklu para • Ülkeye uyumlu • Denetime hazır"};
constexpr Texts kNewWalletTip{u"والێتی نوێ", u"محفظة جديدة", u"کیف پول جدید", u"New wallet", u"Yeni cüzdan"};
constexpr Texts kTransferButton{u"گواستنەوەی نێوان هەموو والێتەکان", u"تحويل بين جميع المحافظ", u"انتقال بین همه کیف پولها",
                                u"Transfer between wallets", u"Cüzdanlar arası transfer"};
constexpr Texts kReconcileButton{u"ڕەبط و ڕێکخستنی قاسە و صندوق", u"مطابقة وتسوية الصندوق", u"تطبیق و تسویه صندوق",
                                 u"Cashbox reconciliation", u"Kasa mutabakatı"};
constexpr Texts kActionsTip{u"کردارەکانی مامەڵە", u"إجراءات الحركة", u"عملیات تراکنش", u"Transaction actions", u"İşlem seçenekleri"};
constexpr Texts kAdjustEntry{u"زیاد/کەمکردن بە Adjustment", u"زيادة/تخفيض بتسوية", u"افزایش/کاهش با تعدیل",
                             u"Increase/decrease adjustment", u"Düzeltme ile artır/azalt"};
constexpr Texts kEditEntry{u"دەستکاری مامەڵەی دەستی", u"تعديل الحركة اليدوية", u"ویرایش تراکنش دستی", u"Edit manual transaction",
                           u"Manuel işlemi düzenle"};
constexpr Texts kDeleteEntry{u"سڕینەوەی مامەڵەی دەستی", u"حذف الحركة اليدوية", u"حذف تراکنش دستی", u"Delete manual transaction",
                             u"Manuel işlemi sil"};
// Told by the operations that need at least one offered wallet, before their sheet is built.
constexpr Texts kNoWallet{u"سەرەتا صندوق یان والێتێک دروست بکە.", u"أنشئ صندوقاً أو محفظة أولاً.", u"ابتدا یک صندوق یا کیف پول ایجاد کنید.",
                          u"Create a wallet or cashbox first.", u"Önce bir kasa veya cüzdan oluşturun."};
constexpr Texts kOneWallet{u"بۆ گواستنەوە لانیکەم دوو والێت پێویستن.", u"يلزم وجود محفظتين على الأقل للتحويل.",
                           u"برای انتقال حداقل دو کیف پول لازم است.", u"At least two wallets are required for a transfer.",
                           u"Transfer için en az iki cüzdan gerekir."};
constexpr Texts kNoCashbox{u"هیچ صندوقی کاش بەردەست نییە؛ سەرەتا صندوقێک دروست بکە.", u"لا يوجد صندوق نقدي؛ أنشئ صندوقاً أولاً.",
                           u"صندوق نقدی موجود نیست؛ ابتدا یک صندوق بسازید.", u"No cashbox is available; create a cash wallet first.",
                           u"Nakit kasa yok; önce bir kasa oluşturun."};
// Told when a cash count differs from the books but no positive rate exists to book the difference
// at; a count that matches does not get this far.
constexpr Texts kRateMissing{u"نرخی دراو دیاری نەکراوە.", u"سعر العملة غير محدد.", u"نرخ ارز مشخص نیست.", u"Currency rate is not configured.",
                             u"Döviz kuru yapılandırılmamış."};
// This text and kCashMatches are the two outcomes of a successful reconciliation; the
// variance_minor value returned by the database decides between them.
constexpr Texts kVariancePosted{u"جیاوازی قاسە بە سەرکەوتوویی و بە Audit تۆمار کرا.", u"تم تسجيل فرق الصندوق مع سجل التدقيق.",
                                u"اختلاف صندوق همراه با حسابرسی ثبت شد.", u"Cashbox variance was posted with a complete audit trail.",
                                u"Kasa farkı tam denetim iziyle kaydedildi."};
constexpr Texts kCashMatches{u"قاسە و سیستەم هاوتان و پشکنینەکە لە Audit تۆمار کرا.", u"الصندوق والنظام متطابقان وتم حفظ التدقيق.",
                             u"صندوق و سیستم منطبقاند و کنترل ثبت شد.", u"Cashbox and system match; the audit was recorded.",
                             u"Kasa ve sistem eşleşiyor; denetim kaydedildi."};

// For sentences put together at run time, where a name or a currency label sits in a different
// place in each language and a fixed Texts constant cannot hold them. All five strings are built
// before one is picked.
QString pick5(const QString &ku, const QString &ar, const QString &fa, const QString &en, const QString &tr,
              const QString &language)
{
    return ZeltoI18n::pick(ku, ar, fa, en, tr, language);
}

// The frame comes back without a parent; the layout it is added to takes it over. A caller that
// drops the result without adding it leaks it.
QFrame *card(const QColor &accent)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("walletCard"));
    // The selector names the object, so the border and background stay on the card and are not
    // inherited by the frames and labels placed inside it.
    frame->setStyleSheet(QStringLiteral("QFrame#walletCard { background: %1; border: 1px solid %2; border-radius: 20px; }")
                             .arg(tinted(accent, 0.06).name(QColor::HexArgb), tinted(accent, 0.35).name(QColor::HexArgb)));
    // Tells access_kit which tint lies behind the children, so that ink() can shade their text
    // against it. The value must stay equal to the background tint in the style sheet above.
    access_kit::setGround(frame, tinted(accent, 0.06));
    return frame;
}


// Coloured text is shaded against the card or tile it ends up on, so it reads in both themes.
void ink(QLabel *label, const QColor &color, const QString &sheet = QStringLiteral("color: %1;"))
{
    // The contrast asked for depends on the label's font size, so the font has to be set before
    // this call; boldLabel keeps to that order. The sheet must contain %1 where the colour goes.
    access_kit::setInk(label, color, access_kit::inkMinimum(label->font().pointSizeF()), sheet);
}

// The start of the line on the page's side, whatever the script of the text (a stored English
// title on an Arabic page starts at the right).
Qt::Alignment pageLeading()
{
    // AlignAbsolute stops Qt from mirroring left and right a second time in a right-to-left
    // layout, which would undo the choice made here.
    return Qt::AlignAbsolute | Qt::AlignVCenter | (ZeltoI18n::isRtl() ? Qt::AlignRight : Qt::AlignLeft);
}

// The scale multiplies the default point size, so 1.35 on a 10 point font gives 13.5 points.
// Without a valid colour the label is not inked and keeps the colour of its surroundings.
QLabel *boldLabel(const QString &text, double scale = 1.0, const QColor &color = {})
{
    auto *label = new QLabel(format::isolateNumbers(text));
    label->setAlignment(pageLeading());
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    if (color.isValid())
        ink(label, color);
    return label;
}

QLabel *mutedLabel(const QString &text)
{
    auto *label = new QLabel(format::isolateNumbers(text));
    label->setWordWrap(true);
    label->setAlignment(pageLeading());
    ink(label, ZeltoColors::muted);
    return label;
}

// A small pill in the hue, on its own tint.
QLabel *pill(QLabel *label, const QColor &color, const QString &shape)
{
    // The tint is both painted and reported as ground, so the text is shaded against the pill
    // itself and not against the card behind it.
    const QColor fill = tinted(color, 0.16);
    access_kit::setGround(label, fill);
    // The fill is joined in as finished text while %1 stays open for the ink colour. The shape
    // text must therefore bring no %1 of its own.
    ink(label, color, QStringLiteral("background: ") + fill.name(QColor::HexArgb) + QStringLiteral("; color: %1; ") + shape);
    return label;
}

// The name becomes the object name and is read as Latin-1, so it should stay plain ASCII. The
// caller connects the click and adds the button to a layout, which then owns it.
QPushButton *wideButton(const char *name, const QString &text, const QColor &color, char16_t icon)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(46);
    // The fill is deepened until white text reads on it.
    const QColor fill = ZeltoContrast::fillUnder(color);
    icons::setButtonIcon(button, icon, Qt::white, 20);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px; padding: 10px; font-weight: 700; }")
                              .arg(fill.name()));
    return button;
}

// Registers the glyph with access_kit as well as drawing it, so that its colour is fitted to the
// ground it ends up on, as ink() does for text.
QLabel *iconOn(char16_t glyph, const QColor &color, int size)
{
    QLabel *icon = icons::label(glyph, color, size);
    access_kit::inkIcon(icon, color);
    return icon;
}

// The amount must already be in the base currency: the currency code is appended and no conversion
// takes place here.
QString ledgerLine(double amount)
{
    return format::isolateNumbers(tr_(QStringLiteral("Ledger:")) + QLatin1Char(' ') + format::money(amount) + QLatin1Char(' ')
                                  + GlobalMoneyRuntime::baseCurrency());
}

} // namespace

WalletsScreen::WalletsScreen(AppState &state, std::function<void()> goHome, QWidget *parent)
    : QWidget(parent), m_state(state), m_goHome(std::move(goHome))
{
    setObjectName(QStringLiteral("walletsScreen"));
    // The starting currency comes from the language and the known rates. It is a wish and not a
    // guarantee; _currencyView() settles what is shown.
    m_displayCurrency = starting_currency::forLanguage(m_state.language(), m_state.tomanPerUsd, m_state.usdRate);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("walletsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);
    // Needs m_scroll, whose scroll bar and content refresh() uses at once, so the scroll area is
    // made first. This first build is direct because m_redraw does not exist yet.
    refresh();
    m_redraw = new PageRefresh(this, [this] { refresh(); });
    // Signals sent while AppState is loading are skipped, so the page is not rebuilt from
    // half-filled lists. The signal that follows once loading is false brings the redraw.
    connect(&m_state, &AppState::changed, this, [this] {
        if (!m_state.loading)
            m_redraw->request();
    });
}

QString WalletsScreen::lang() const
{
    return m_state.language();
}

// Readers of the display currency go through here instead of taking m_displayCurrency directly, so
// that the totals, the currency buttons and the history agree on one currency even when the wished
// one is not what currencyView returns.
QString WalletsScreen::_currencyView() const
{
    return currencyView(m_displayCurrency, lang(), m_state.countryCode, m_state.wallets);
}

// The selection is dropped because it belongs to the currency being left: history() filters by the
// selected id, and a leftover id would narrow the new currency's history to a wallet that has no
// tile on the page.
void WalletsScreen::chooseCurrency(const QString &code)
{
    m_displayCurrency = code;
    m_selectedWalletId.reset();
    m_historyShown = kHistoryPage;
    refresh();
}

// Works as a toggle: with nothing selected, tapping wallet 7 selects it and tapping it again
// clears the selection. Tapping wallet 9 instead moves the selection straight there. The history
// goes back to its first page either way, since its list changes.
void WalletsScreen::tapWallet(qint64 walletId)
{
    if (m_selectedWalletId == walletId)
        m_selectedWalletId.reset();
    else
        m_selectedWalletId = walletId;
    m_historyShown = kHistoryPage;
    refresh();
}

void WalletsScreen::clearSelection()
{
    m_selectedWalletId.reset();
    m_historyShown = kHistoryPage;
    refresh();
}

// For text that is already in the user's language. The calls to MessageBar::show in this file pass
// the Kurdish source text instead.
void WalletsScreen::message(const QString &text)
{
    MessageBar::showRaw(this, text);
}

void WalletsScreen::changeEvent(QEvent *event)
{
    // The base class handles the event first. The test of m_redraw is there because it is made
    // near the end of the constructor, and an event can reach the widget before that.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_redraw)
        m_redraw->request();
}

// The scroll position has to be read before the old content is taken out, since the scroll bar
// loses its range with it. It is put back at the end of this method.
void WalletsScreen::refresh()
{
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The call often comes from a click on a button inside the old content, so that content must
    // not be destroyed on the spot; it is handed to retireWidget instead. On the very first call
    // takeWidget() returns null.
    retireWidget(m_scroll->takeWidget());
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("walletsContent"));
    // Set on the content so that its child layouts mirror together; pageLeading() chooses the text
    // side separately.
    content->setLayoutDirection(ZeltoI18n::isRtl(lang()) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 110);
    column->setSpacing(12);

    const QString currency = _currencyView();
    const QList<WalletAccount> shownWallets = viewWallets(m_state.wallets, currency);
    // Worked out once and passed to both the balance card and the dashboard, so the two show the
    // same figure.
    const double total = pageTotal(shownWallets, m_state.walletBalances, currency);
    // Points into shownWallets and is valid for this call only; handlers capture ids or copies
    // instead. It stays null when the selected id is not among the shown wallets, and then there
    // is no banner and the expense button keeps its general text.
    const WalletAccount *selected = nullptr;
    if (m_selectedWalletId) {
        for (const WalletAccount &w : shownWallets)
            if (w.id == m_selectedWalletId) {
                selected = &w;
                break;
            }
    }

    column->addWidget(buildHeader());
    column->addWidget(buildBalanceCard(shownWallets, total));
    column->addWidget(buildPositionCentre());
    column->addWidget(buildDashboard(total));

    auto *pair = new QHBoxLayout;
    auto *inOut = wideButton("inOutButton", tr_(QStringLiteral("هاتوو / دەرچوو")), ZeltoColors::green, 0xe8d4);
    connect(inOut, &QPushButton::clicked, this, [this] { _transaction(false); });
    auto *exchange = wideButton("exchangeButton", tr_(QStringLiteral("ئاڵوگۆڕی دراو")), ZeltoColors::purple, 0xe8d4);
    connect(exchange, &QPushButton::clicked, this, &WalletsScreen::_exchangeCash);
    pair->addWidget(inOut);
    pair->addWidget(exchange);
    column->addLayout(pair);
    auto *transfer = wideButton("transferButton", l(lang(), kTransferButton), ZeltoColors::blue, 0xe8d4);
    connect(transfer, &QPushButton::clicked, this, [this] { _transaction(true); });
    column->addWidget(transfer);
    auto *reconcile = wideButton("reconcileButton", l(lang(), kReconcileButton), ZeltoColors::accent, 0xe8b0);
    connect(reconcile, &QPushButton::clicked, this, &WalletsScreen::_reconcileCashbox);
    column->addWidget(reconcile);
    auto *opening = wideButton("openingBalanceButton", tr_(QStringLiteral("باڵانسی سەرەتای صندوق")), ZeltoColors::green, 0xe227);
    connect(opening, &QPushButton::clicked, this, &WalletsScreen::_openingBalance);
    column->addWidget(opening);
    const QString expenseText = selected ? pick5(QStringLiteral("خەرجی لە "), QStringLiteral("مصروف من "), QStringLiteral("هزینه از "),
                                                 QStringLiteral("Expense from "), QStringLiteral("Gider kaynağı: "), lang())
                                               + ZeltoStoredWords::text(cleanWalletText(selected->name))
                                         : tr_(QStringLiteral("تۆمارکردنی خەرجی لە والێت"));
    // The button works with or without a selection: the handler reads m_selectedWalletId at click
    // time and passes it on, so only the wording differs here.
    auto *expense = wideButton("walletExpenseButton", expenseText, kRed, 0xe15c);
    connect(expense, &QPushButton::clicked, this, &WalletsScreen::_openExpenseFromWallet);
    column->addWidget(expense);

    if (selected)
        column->addWidget(buildSelectedBanner(*selected));

    column->addWidget(boldLabel(tr_(QStringLiteral("صندوقەکانم")), 1.15));
    for (const WalletAccount &wallet : shownWallets)
        column->addWidget(buildWalletTile(wallet));

    auto *historyHead = new QHBoxLayout;
    historyHead->addWidget(boldLabel(tr_(QStringLiteral("مێژووی مامەڵەکان")), 1.15), 1);
    // Tests the id and not `selected`, because the id is what filters the history below. The way
    // back to the full list is thus offered whenever the filter is on, even if the wallet itself
    // is not shown.
    if (m_selectedWalletId) {
        auto *all = new QPushButton(tr_(QStringLiteral("هەموو")));
        all->setObjectName(QStringLiteral("historyAllButton"));
        connect(all, &QPushButton::clicked, this, &WalletsScreen::clearSelection);
        historyHead->addWidget(all);
    }
    column->addLayout(historyHead);
    // Filtered by the display currency and, when one is selected, by wallet. The list is held here
    // because the tiles, the empty state and the remaining count are all taken from it.
    const QList<WalletTransaction> movements = history(m_state.walletTransactions, currency, m_selectedWalletId);
    if (movements.isEmpty()) {
        auto *empty = new EmptyState(icons::glyph::receiptLong, QString(), QStringLiteral("هێشتا مامەڵەیەک تۆمار نەکراوە"));
        empty->setObjectName(QStringLiteral("historyEmpty"));
        column->addWidget(empty);
    }
    // Stops at the shorter of the list and the page limit. With 55 movements and a limit of 20, 20
    // tiles are built and the button below reports 35 more; with 12 movements, 12 tiles are built
    // and no button appears.
    for (qsizetype i = 0; i < std::min<qsizetype>(movements.size(), m_historyShown); ++i)
        column->addWidget(buildMovementTile(movements[i]));
    if (movements.size() > m_historyShown) {
        // The click raises the limit by one page and rebuilds everything. The higher limit
        // survives redraws caused by AppState and goes back to one page when the currency or the
        // selection is changed by a tap.
        column->addWidget(showMoreButton(movements.size() - m_historyShown, QStringLiteral("showMoreMovements"), [this] {
            m_historyShown += kHistoryPage;
            refresh();
        }));
    }
    column->addStretch(1);

    m_content = content;
    // The scroll area takes ownership of the content here; until this line it has no parent.
    m_scroll->setWidget(content);
    // The position is restored from the event loop, because the scroll bar has no range until the
    // new content is laid out and would clamp the value too early. If the page has become shorter,
    // setValue() clamps to the new end. The pointer guards against the scroll area being gone by
    // then.
    QPointer<QScrollArea> scroll(m_scroll);
    QTimer::singleShot(0, this, [scroll, scrolled] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(scrolled);
    });
}

QWidget *WalletsScreen::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *back = new QPushButton;
    back->setObjectName(QStringLiteral("walletsBackButton"));
    icons::setButtonIcon(back, icons::directional(icons::glyph::arrowBack), ZeltoColors::accent, 22);
    back->setToolTip(tr_(QStringLiteral("گەڕانەوە بۆ سەرەکی")));
    // Without a way home the button stays visible but cannot be pressed. Here m_goHome decides
    // only that; the click itself goes to goHomeRequested.
    back->setEnabled(bool(m_goHome));
    connect(back, &QPushButton::clicked, this, &WalletsScreen::goHomeRequested);
    row->addWidget(back);
    auto *titles = new QVBoxLayout;
    auto *title = boldLabel(l(lang(), kPageTitle), 1.35);
    title->setObjectName(QStringLiteral("walletsTitle"));
    titles->addWidget(title);
    titles->addWidget(mutedLabel(l(lang(), kPageSubtitle)));
    row->addLayout(titles, 1);
    auto *add = new QPushButton;
    add->setObjectName(QStringLiteral("newWalletButton"));
    icons::setButtonIcon(add, icons::glyph::add, ZeltoColors::accent, 22);
    add->setToolTip(l(lang(), kNewWalletTip));
    connect(add, &QPushButton::clicked, this, &WalletsScreen::_addWallet);
    row->addWidget(add);
    auto *pdf = new QPushButton;
    pdf->setObjectName(QStringLiteral("walletPdfButton"));
    icons::setButtonIcon(pdf, icons::glyph::receiptLong, ZeltoColors::accent, 22);
    pdf->setToolTip(tr_(QStringLiteral("کشف حسابی والێت / PDF")));
    // The signal goes out before the report opens, so listeners hear of the request whether or not
    // a report comes of it.
    connect(pdf, &QPushButton::clicked, this, [this] {
        Q_EMIT walletReportRequested();
        openProfessionalReport(this, ProfessionalReportKind::wallets, m_state);
    });
    row->addWidget(pdf);
    return header;
}

QWidget *WalletsScreen::buildBalanceCard(const QList<WalletAccount> &shown, double total)
{
    // Gives the same currency that refresh() used for `total`, since nothing changes the view
    // state between the two calls. The total must be in this currency, as it is formatted with it
    // without conversion.
    const QString currency = _currencyView();
    auto *frame = card(ZeltoColors::accent);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(boldLabel(tr_(QStringLiteral("کۆی باڵانسی والێتەکان"))));
    layout->addWidget(mutedLabel(tr_(QStringLiteral("پارەکان جیا و ڕوون پیشان دەدرێن"))));
    auto *chooser = new QHBoxLayout;
    for (const QString &code : walletCurrencies(lang(), m_state.countryCode, m_state.wallets)) {
        auto *segment = new QPushButton(code);
        segment->setObjectName(QStringLiteral("viewCurrency_") + code);
        // A click flips the checked state by itself, even on the currency already in view.
        // chooseCurrency() rebuilds the row, so the marked segment again follows the display
        // currency.
        segment->setCheckable(true);
        segment->setChecked(code == currency);
        segment->setStyleSheet(code == currency
                                   ? QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 10px; padding: 6px 12px; font-weight: 700; }")
                                         .arg(tinted(ZeltoColors::accent, 0.18).name(QColor::HexArgb),
                                              ZeltoContrast::readableOn(ZeltoColors::accent, ZeltoContrast::overSurface(ZeltoColors::accent, 0.24)).name(),
                                              ZeltoColors::accent.name())
                                   : QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 10px; padding: 6px 12px; }")
                                         .arg(tinted(ZeltoColors::muted, 0.4).name(QColor::HexArgb)));
        // The code is captured by value, because the loop variable and the list behind it are gone
        // by the time the button is clicked.
        connect(segment, &QPushButton::clicked, this, [this, code] { chooseCurrency(code); });
        chooser->addWidget(segment);
    }
    chooser->addStretch(1);
    layout->addLayout(chooser);
    auto *amount = boldLabel(viewMoney(total, currency), 1.8, ZeltoColors::accent);
    amount->setObjectName(QStringLiteral("walletsTotal"));
    layout->addWidget(amount);
    // The compact label goes into all five sentences; the code itself is used for comparing and
    // for object names.
    const QString label = format::currencyCompactLabel(currency);
    auto *note = mutedLabel(pick5(QStringLiteral("ئەم کۆیە تەنها بۆ ") + label + QStringLiteral(" ـە؛ هیچ دراوێکی تر تێکەڵ ناکرێت."),
                                  QStringLiteral("هذا الإجمالي خاص بعملة ") + label + QStringLiteral(" فقط؛ لا يتم خلط العملات."),
                                  QStringLiteral("این جمع فقط مربوط به ") + label + QStringLiteral(" است؛ ارزها با هم مخلوط نمیشوند."),
                                  QStringLiteral("This total is only for ") + label + QStringLiteral("; currencies are never mixed."),
                                  QStringLiteral("Bu toplam yalnızca ") + label + QStringLiteral(" içindir; para birimleri karıştırılmaz."), lang()));
    note->setObjectName(QStringLiteral("walletsTotalNote"));
    layout->addWidget(note);
    auto *count = new QLabel(format::isolateNumbers(ZeltoI18n::counted(shown.size(), QStringLiteral("صندوق [cashboxes]"), QStringLiteral("صندوق [one cashbox]"))));
    count->setObjectName(QStringLiteral("walletsCount"));
    layout->addWidget(count);
    return frame;
}

// Sums run over all wallets of AppState and not just the shown ones, since every offered currency
// gets a tile. Tapping a tile has the same effect as the currency segment in the balance card: it
// changes the view currency and drops the selection.
QWidget *WalletsScreen::buildPositionCentre()
{
    const QString view = _currencyView();
    auto *frame = card(ZeltoColors::purple);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(boldLabel(pick5(QStringLiteral("ناوەندی پۆزیشنی دراو"), QStringLiteral("مركز مراكز العملات"),
                                      QStringLiteral("مرکز موقعیت ارزی"), QStringLiteral("Currency Position Center"),
                                      QString(), lang())));
    layout->addWidget(mutedLabel(pick5(QStringLiteral("باڵانسی ڕەسەن و بەهای مێژوویی Ledger؛ هیچ دراوێک تێکەڵ ناکرێت."),
                                       QStringLiteral("الرصيد الأصلي والقيمة التاريخية في دفتر الأستاذ؛ لا يتم خلط العملات."),
                                       QStringLiteral("مانده اصلی و ارزش تاریخی دفتر کل؛ ارزها هرگز مخلوط نمیشوند."),
                                       QStringLiteral("Native balance and historical ledger value; currencies are never mixed."),
                                       QString(), lang())));
    const QStringList codes = walletCurrencies(lang(), m_state.countryCode, m_state.wallets);
    QList<QWidget *> tiles;
    for (const QString &code : codes) {
        // `native` adds amounts in the tile's own currency and `ledger` adds base currency
        // amounts, so the two must not be mixed. Two USD wallets holding 100 and 50 give a native
        // 150, while the ledger adds whatever base values were recorded for them.
        double native = 0, ledger = 0;
        for (const WalletAccount &w : m_state.wallets) {
            if (w.currency != code)
                continue;
            // A wallet without an id is looked up under 0, and a wallet missing from the map
            // counts as 0, so a wallet without a recorded balance leaves the sum as it is.
            native += m_state.walletBalances.value(w.id.value_or(0), 0);
            ledger += m_state.walletHistoricalBaseBalances.value(w.id.value_or(0), 0);
        }
        const bool on = code == view;
        auto *tile = new TapFrame;
        tile->setObjectName(QStringLiteral("position_") + code);
        tile->setCursor(Qt::PointingHandCursor);
        const QColor border = on ? ZeltoColors::purple : tinted(ZeltoColors::muted, 0.35);
        tile->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                                .arg(tile->objectName(), on ? tinted(ZeltoColors::purple, 0.12).name(QColor::HexArgb) : QStringLiteral("transparent"),
                                     border.name(QColor::HexArgb)));
        // Only the tile in view has a tint of its own to report. The others are transparent, and
        // their text lies on the card's ground.
        if (on)
            access_kit::setGround(tile, tinted(ZeltoColors::purple, 0.12));
        auto *box = new QVBoxLayout(tile);
        auto *head = new QLabel(code + (on ? QStringLiteral("  ✓") : QString()));
        head->setObjectName(QStringLiteral("positionCode"));
        ink(head, on ? ZeltoColors::green : ZeltoColors::muted, QStringLiteral("font-weight: 700; color: %1;"));
        box->addWidget(head);
        // Text is given a function instead of a finished string. It copies the amount and the
        // code, so it stays usable after this method returns.
        auto *nativeText = new Text([native, code] { return viewMoney(native, code); });
        nativeText->setObjectName(QStringLiteral("positionNative"));
        nativeText->setElided(true);
        box->addWidget(nativeText);
        auto *ledgerText = new Text([ledger] { return ledgerLine(ledger); });
        ledgerText->setObjectName(QStringLiteral("positionLedger"));
        ledgerText->setElided(true);
        box->addWidget(ledgerText);
        connect(tile, &TapFrame::tapped, this, [this, code] { chooseCurrency(code); });
        tiles << tile;
    }
    // Above a width of 699 there is one column per currency, held between 1 and 4: no currencies
    // give 1, three give 3 and seven give 4 with the rest on a second row. At 699 or less the grid
    // uses its narrow arrangement.
    auto *grid = new wallet_sheets::ResponsiveGrid(tiles, 699, std::clamp(int(codes.size()), 1, 4));
    grid->setObjectName(QStringLiteral("positionGrid"));
    layout->addWidget(grid);
    return frame;
}

QWidget *WalletsScreen::buildDashboard(double total)
{
    const QString currency = _currencyView();
    // The movement figures are worked out for the date of core::Clock, while `total` is the
    // current balance passed in by refresh(). The page has to be redrawn after midnight before
    // these figures move to the new day.
    const Dashboard figures = dashboard(m_state.walletTransactions, currency, core::Clock::now().date());
    auto *frame = card(ZeltoColors::green);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *head = new QHBoxLayout;
    head->addWidget(iconOn(0xe6e1, ZeltoColors::accent, 22));
    auto *titles = new QVBoxLayout;
    titles->addWidget(boldLabel(tr_(QStringLiteral("داشبۆردی صندوق"))));
    titles->addWidget(mutedLabel(tr_(QStringLiteral("پوختەی ڕاستەوخۆی هاتوو، دەرچوو و گواستنەوەی ئەمڕۆ"))));
    head->addLayout(titles, 1);
    QLabel *live = pill(new Text(QStringLiteral("LIVE")), ZeltoColors::green, QStringLiteral("border-radius: 8px; padding: 3px 8px; font-weight: 700;"));
    // Keeps the pill at the size of its word; the stretch goes to the titles beside it.
    live->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    head->addWidget(live, 0, Qt::AlignTop);
    layout->addLayout(head);

    auto *panel = new QHBoxLayout;
    auto *available = new QVBoxLayout;
    available->addWidget(mutedLabel(tr_(QStringLiteral("باڵانسی بەردەست"))));
    available->addWidget(boldLabel(viewMoney(total, currency), 1.4));
    panel->addLayout(available, 1);
    // Zero counts as up, so a day without movements shows a green plus sign and not a red minus.
    const bool up = figures.net >= 0;
    // The sign and the amount are passed separately, hence the absolute value: a net of -250
    // becomes the prefix "- " and the amount 250. Formatting the signed figure would show the
    // minus twice.
    auto *net = boldLabel(format::signedAmount(up ? QStringLiteral("+ ") : QStringLiteral("- "), viewMoney(std::abs(figures.net), currency)), 1.1,
                          up ? ZeltoColors::green : kRed);
    net->setObjectName(QStringLiteral("dashboardNet"));
    panel->addWidget(net);
    layout->addLayout(panel);

    // One row per tile. The name is turned into the object name, which the tile's style selector
    // also uses, so it must be unique and a valid identifier.
    struct Metric
    {
        const char *name;
        QString label;
        double amount;
        QColor color;
        char16_t icon;
        std::function<void()> tap;
    };
    // The tiles double as shortcuts. Incoming and outgoing both open the movement sheet with no
    // direction chosen in advance, transfers opens the transfer sheet, and net clears the wallet
    // selection. The net tile takes its colour and glyph from the same `up` as the figure above,
    // and shows the amount without a sign.
    const Metric metrics[] = {
        {"metricIncoming", tr_(QStringLiteral("هاتووی ئەمڕۆ")), figures.incoming, ZeltoColors::green, 0xe8e5, [this] { _transaction(false); }},
        {"metricOutgoing", tr_(QStringLiteral("دەرچووی ئەمڕۆ")), figures.outgoing, kRed, 0xe8e3, [this] { _transaction(false); }},
        {"metricTransfers", tr_(QStringLiteral("گواستنەوە")), figures.transfers, ZeltoColors::blue, 0xe8d4, [this] { _transaction(true); }},
        {"metricNet", tr_(QStringLiteral("خالصی ئەمڕۆ")), std::abs(figures.net), up ? ZeltoColors::accent : ZeltoColors::orange,
         char16_t(up ? 0xe8e5 : 0xe8e3), [this] { clearSelection(); }},
    };
    QList<QWidget *> tiles;
    for (const Metric &metric : metrics) {
        auto *tile = new TapFrame;
        tile->setObjectName(QString::fromLatin1(metric.name));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setProperty("tone", metric.color.name());
        tile->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 14px; }")
                                .arg(tile->objectName(), tinted(metric.color, 0.1).name(QColor::HexArgb)));
        access_kit::setGround(tile, tinted(metric.color, 0.1));
        auto *box = new QVBoxLayout(tile);
        box->addWidget(iconOn(metric.icon, metric.color, 20));
        // Copies the amount out of the metric, since the array is local and is gone when the text
        // is next asked for.
        auto *value = new Text([amount = metric.amount, currency] { return viewMoney(amount, currency); });
        value->setObjectName(QStringLiteral("metricValue"));
        value->setElided(true);
        ink(value, metric.color, QStringLiteral("font-weight: 700; color: %1;"));
        box->addWidget(value);
        box->addWidget(mutedLabel(metric.label));
        // connect() stores its own copy of the function, so the tap keeps working after the local
        // array is destroyed.
        connect(tile, &TapFrame::tapped, this, metric.tap);
        tiles << tile;
    }
    // Above the named width the four tiles stand in one row; at or below it they wrap into two
    // rows of two, or into a single column where two do not fit.
    auto *grid = new wallet_sheets::ResponsiveGrid(tiles, kDashboardFourColumnWidth, 4);
    grid->setObjectName(QStringLiteral("dashboardGrid"));
    layout->addWidget(grid);
    auto *footer = new QHBoxLayout;
    footer->addWidget(mutedLabel(tr_(QStringLiteral("مامەڵەکانی گواستنەوە لە هاتوو و دەرچوو جیاکرانەتەوە تا ژمارەکان ورد بن."))), 1);
    auto *count = new QLabel(format::isolateNumbers(QString::number(figures.movements) + QLatin1Char(' ') + tr_(QStringLiteral("مامەڵە [movements]"))));
    count->setObjectName(QStringLiteral("dashboardCount"));
    footer->addWidget(count);
    layout->addLayout(footer);
    return frame;
}

QWidget *WalletsScreen::buildWalletTile(const WalletAccount &wallet)
{
    // A wallet without an id gets 0 here, which also finds no balance unless the maps hold an
    // entry for 0.
    const qint64 id = wallet.id.value_or(0);
    // The low 32 bits are read as alpha, red, green and blue: 0xFF336699 gives an opaque colour
    // with red 0x33, green 0x66 and blue 0x99. fromRgba keeps the stored alpha, where the plain
    // QRgb constructor would ignore it.
    const QColor colour = QColor::fromRgba(QRgb(quint32(wallet.colorValue)));
    // Compares an optional with a number. With nothing selected the result is false even for id 0,
    // so a wallet without an id is not marked by accident.
    const bool on = m_selectedWalletId == id;
    auto *tile = new TapFrame;
    tile->setObjectName(QStringLiteral("walletTile"));
    tile->setProperty("walletId", id);
    tile->setCursor(Qt::PointingHandCursor);
    // The selected tile gets a tint, a border of 2 pixels instead of 1 and the wallet's own
    // colour, so the selection does not rest on colour alone.
    tile->setStyleSheet(QStringLiteral("QFrame#walletTile { background: %1; border: %2px solid %3; border-radius: 16px; }")
                            .arg(on ? tinted(colour, 0.14).name(QColor::HexArgb) : QStringLiteral("transparent"))
                            .arg(on ? 2 : 1)
                            .arg(on ? colour.name() : tinted(ZeltoColors::muted, 0.3).name(QColor::HexArgb)));
    if (on)
        access_kit::setGround(tile, tinted(colour, 0.14));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    // The kind must match "Bank" letter for letter to get the bank glyph; other kinds share the
    // wallet glyph. The object name set next follows the same test.
    auto *icon = icons::label(wallet.kind == QLatin1String("Bank") ? char16_t(0xe84f) : icons::glyph::wallet, colour, 26);
    icon->setObjectName(wallet.kind == QLatin1String("Bank") ? QStringLiteral("bankIcon") : QStringLiteral("walletIcon"));
    access_kit::inkIcon(icon, colour);
    row->addWidget(icon);
    auto *names = new QVBoxLayout;
    auto *name = boldLabel(ZeltoStoredWords::text(cleanWalletText(wallet.name)));
    name->setObjectName(QStringLiteral("walletName"));
    names->addWidget(name);
    names->addWidget(mutedLabel(ZeltoStoredWords::text(wallet.kind) + QStringLiteral(" • ") + wallet.currency));
    row->addLayout(names, 1);
    auto *amounts = new QVBoxLayout;
    const double balance = m_state.walletBalances.value(id, 0);
    // Formatted in the wallet's own currency, unlike the ledger line below it, which is in the
    // base currency. An empty wallet counts as positive and is green.
    auto *balanceText = boldLabel(GlobalMoneyRuntime::format(balance, wallet.currency) + QLatin1Char(' ')
                                      + format::currencyCompactLabel(wallet.currency),
                                  1.0, balance >= 0 ? ZeltoColors::green : kRed);
    balanceText->setObjectName(QStringLiteral("walletBalance"));
    amounts->addWidget(balanceText);
    auto *ledger = mutedLabel(ledgerLine(m_state.walletHistoricalBaseBalances.value(id, 0)));
    ledger->setObjectName(QStringLiteral("walletLedger"));
    amounts->addWidget(ledger);
    row->addLayout(amounts);
    // Captures the id and not the wallet, because the reference points into a list local to
    // refresh().
    connect(tile, &TapFrame::tapped, this, [this, id] { tapWallet(id); });
    return tile;
}

QWidget *WalletsScreen::buildSelectedBanner(const WalletAccount &wallet)
{
    const QColor colour = QColor::fromRgba(QRgb(quint32(wallet.colorValue)));
    auto *banner = new QFrame;
    banner->setObjectName(QStringLiteral("selectedWalletBanner"));
    banner->setStyleSheet(QStringLiteral("QFrame#selectedWalletBanner { background: %1; border-radius: 14px; }")
                              .arg(tinted(colour, 0.16).name(QColor::HexArgb)));
    access_kit::setGround(banner, tinted(colour, 0.16));
    auto *row = new QHBoxLayout(banner);
    row->addWidget(iconOn(icons::glyph::checkCircle, colour, 22));
    // The name is cleaned first and then looked up among the stored words, so that a wallet
    // carrying one of the app's own names reads in the current language. Each sentence below puts
    // it where its grammar needs it.
    const QString n = ZeltoStoredWords::text(cleanWalletText(wallet.name));
    auto *text = new QLabel(format::isolateNumbers(pick5(n + QStringLiteral(" هەڵبژێردراوە — تەنها مێژووی ئەم صندوقە پیشان دەدرێت."),
                                  QStringLiteral("تم اختيار ") + n + QStringLiteral(" — يعرض سجل هذا الصندوق فقط."),
                                  n + QStringLiteral(" انتخاب شد — فقط سابقه این صندوق نمایش داده میشود."),
                                  n + QStringLiteral(" selected — only this cash account history is shown."),
                                  n + QStringLiteral(" seçildi — yalnızca bu kasanın geçmişi gösteriliyor."), lang())));
    text->setObjectName(QStringLiteral("selectedWalletText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto *close = new QPushButton;
    close->setObjectName(QStringLiteral("bannerCloseButton"));
    icons::setButtonIcon(close, icons::glyph::close, colour, 18);
    // Has the same effect as tapping the selected wallet again or pressing the button beside the
    // history title.
    connect(close, &QPushButton::clicked, this, &WalletsScreen::clearSelection);
    row->addWidget(close);
    return banner;
}

QWidget *WalletsScreen::buildMovementTile(const WalletTransaction &movement)
{
    // Direction comes from the sign of the amount and not from the type; an amount of 0 counts as
    // incoming.
    const bool in = movement.amount >= 0;
    const bool expense = movement.type == QLatin1String("expense");
    const QColor colour = in ? ZeltoColors::green : kRed;
    auto *tile = new TapFrame;
    tile->setObjectName(QStringLiteral("movementTile"));
    tile->setProperty("movementId", movement.id.value_or(0));
    tile->setStyleSheet(QStringLiteral("QFrame#movementTile { border: 1px solid %1; border-radius: 14px; }")
                            .arg(tinted(ZeltoColors::muted, 0.3).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 8, 8);
    // An expense gets its own glyph whatever the sign of its amount; the sign decides between the
    // other two.
    auto *icon = icons::label(expense ? char16_t(0xe15b) : in ? char16_t(0xe5db) : char16_t(0xe5d8), colour, 20);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    // The new rules are appended, because setStyleSheet() replaces the whole sheet and would drop
    // what icons::label had set. The radius of 18 is half the fixed size of 36, which makes the
    // ground a circle.
    icon->setStyleSheet(icon->styleSheet() + QStringLiteral("background: %1; border-radius: 18px;").arg(tinted(colour, 0.14).name(QColor::HexArgb)));
    access_kit::setGround(icon, tinted(colour, 0.14));
    access_kit::inkIcon(icon, colour);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    auto *title = boldLabel(ZeltoStoredWords::text(cleanWalletText(movement.title)));
    title->setObjectName(QStringLiteral("movementTitle"));
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    if (expense) {
        auto *badge = new QLabel(tr_(QStringLiteral("خەرجی")));
        badge->setObjectName(QStringLiteral("expenseBadge"));
        pill(badge, kRed, QStringLiteral("border-radius: 7px; padding: 1px 6px; font-size: 8pt;"));
        titleRow->addWidget(badge);
    }
    texts->addLayout(titleRow);
    const QString note = ZeltoStoredWords::text(cleanWalletText(movement.note));
    const QString reference = cleanWalletText(movement.reference);
    // The separators work out for each mix of parts. A note "Rent" with reference "R-12" gives
    // "Rent • R-12 • date". The note alone already brings its separator and gives "Rent • date",
    // the reference alone gives "R-12 • date", and with neither only the date remains.
    QString second = note.isEmpty() ? reference : note + QStringLiteral(" • ") + reference;
    if (!movement.reference.isEmpty())
        second += QStringLiteral(" • ");
    second += format::dateTimeText(movement.date);
    auto *detail = mutedLabel(second);
    detail->setObjectName(QStringLiteral("movementDetail"));
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    auto *amounts = new QVBoxLayout;
    // The stored amount is in the base currency, as the ledger line below shows it. This line
    // presents the same value in the movement's currency at the rate kept on the movement, so a
    // later change of rate does not alter old entries.
    auto *amount = boldLabel(format::signedAmount(in ? QStringLiteral("+ ") : QStringLiteral("- "),
                                                     format::transactionMoney(std::abs(movement.amount), movement.currency, movement.exchangeRate)),
                             1.0, colour);
    amount->setObjectName(QStringLiteral("movementAmount"));
    amounts->addWidget(amount);
    amounts->addWidget(mutedLabel(ledgerLine(std::abs(movement.amount))));
    row->addLayout(amounts);
    // Without an id there is no record to act on, so the menu is left out.
    if (movement.id) {
        auto *actions = new QToolButton;
        actions->setObjectName(QStringLiteral("movementActions"));
        actions->setToolTip(l(lang(), kActionsTip));
        icons::setButtonIcon(actions, 0xe5d4, ZeltoColors::muted, 20);
        actions->setPopupMode(QToolButton::InstantPopup);
        // The button is made the menu's parent because QToolButton::setMenu() does not take
        // ownership; without a parent each redraw would leak a menu.
        auto *menu = new QMenu(actions);
        QAction *adjust = menu->addAction(l(lang(), kAdjustEntry));
        adjust->setObjectName(QStringLiteral("adjustAction"));
        // The movement is captured by value. A reload replaces the lists in AppState, and the
        // handler must not be left with a reference into them.
        connect(adjust, &QAction::triggered, this, [this, movement] { _adjustTransaction(movement); });
        // An adjustment is offered for each movement that has an id, while rewriting and deleting
        // are kept to manual ones. Both handlers repeat this test themselves.
        if (isEditableManualTransaction(movement)) {
            QAction *edit = menu->addAction(l(lang(), kEditEntry));
            edit->setObjectName(QStringLiteral("editAction"));
            connect(edit, &QAction::triggered, this, [this, movement] { _editManualTransaction(movement); });
            QAction *remove = menu->addAction(l(lang(), kDeleteEntry));
            remove->setObjectName(QStringLiteral("deleteAction"));
            connect(remove, &QAction::triggered, this, [this, movement] { _deleteManualTransaction(movement); });
        }
        actions->setMenu(menu);
        row->addWidget(actions);
    }
    // Connected for all movements, manual or not: _editManualTransaction() returns without a word
    // for those that cannot be edited, so a tap on them does nothing.
    connect(tile, &TapFrame::tapped, this, [this, movement] { _editManualTransaction(movement); });
    return tile;
}

// ---- Operations ----

void WalletsScreen::_transaction(bool transfer)
{
    // Checks the same list the sheet will offer, so the sheet does not open without a choice. The
    // empty case comes first: with no wallet at all a transfer gets the advice to create one, and
    // with exactly one it is told that two are needed.
    const QList<WalletAccount> offered = wallet_sheets::WalletMovementSheet::offeredWallets(m_state.wallets);
    if (offered.isEmpty()) {
        message(l(lang(), kNoWallet));
        return;
    }
    if (transfer && offered.size() == 1) {
        message(l(lang(), kOneWallet));
        return;
    }
    // The result of exec() is not needed. The sheet saves and reloads AppState itself, and the
    // page redraws from the changed signal.
    wallet_sheets::WalletMovementSheet sheet(m_state, transfer, m_selectedWalletId, this);
    sheet.exec();
}

void WalletsScreen::_addWallet()
{
    // Has no precondition, because this is how the first wallet comes into being. As with the
    // movement sheet, the page follows through AppState.
    wallet_sheets::NewWalletSheet sheet(m_state, this);
    sheet.exec();
}

void WalletsScreen::_openingBalance()
{
    const QList<WalletAccount> offered = wallet_sheets::WalletMovementSheet::offeredWallets(m_state.wallets);
    if (offered.isEmpty()) {
        message(l(lang(), kNoWallet));
        return;
    }
    // Picks the wallet to preselect: the selected one, else the first cash wallet in the currency
    // on view, else none, and then the sheet receives an empty optional and makes its own choice.
    std::optional<qint64> walletId = m_selectedWalletId;
    if (!walletId) {
        // The kind is compared trimmed and in lower case, so " Cash" and "cash" both match. The id
        // is copied out before the temporary list goes away.
        for (const WalletAccount &w : viewWallets(offered, _currencyView()))
            if (w.kind.trimmed().toLower() == QLatin1String("cash")) {
                walletId = w.id;
                break;
            }
    }
    wallet_sheets::WalletOpeningSheet sheet(m_state, walletId, this);
    sheet.exec();
}

void WalletsScreen::_editManualTransaction(const WalletTransaction &movement)
{
    // Stays silent on purpose of the control flow: a tap on any movement tile lands here, and a
    // message for each movement that cannot be edited would be noise.
    if (!isEditableManualTransaction(movement) || wallet_sheets::WalletMovementSheet::offeredWallets(m_state.wallets).isEmpty())
        return;
    // exec() runs its own event loop, in which this page can be destroyed. The pointer turns null
    // in that case and is tested before the page is used again.
    QPointer<WalletsScreen> guard(this);
    wallet_sheets::ManualMovementEditSheet sheet(m_state, movement, this);
    // Success is told only when the reload after the write also went through. Otherwise the sheet
    // has already shown its "saved, but …" text, and a second bar would contradict it.
    if (sheet.exec() == QDialog::Accepted && guard && sheet.afterWriteWarning().isEmpty())
        MessageBar::show(this, QStringLiteral("مامەڵەکە بە سەرکەوتوویی دەستکاری کرا."));
}

void WalletsScreen::_deleteManualTransaction(const WalletTransaction &movement)
{
    // Tested again although the menu offers the entry for editable movements only, so that the
    // rule holds for other callers as well.
    if (!isEditableManualTransaction(movement))
        return;
    QPointer<WalletsScreen> guard(this);
    // Declared outside the block so that the text outlives the dialog, which is destroyed at the
    // closing brace, before the database is touched.
    QString reason;
    {
        wallet_sheets::DeleteMovementDialog dialog(m_state, this);
        if (dialog.exec() != QDialog::Accepted || !guard)
            return;
        reason = dialog.reason();
    }
    QString warning;
    // The try block covers the delete and nothing else, so an exception caught here means the
    // delete did not go through. The method then leaves without a reload, as there is nothing new
    // to show.
    try {
        warning = m_state.database.deleteManualWalletTransaction(movement.id.value_or(0), reason);
    } catch (const std::exception &error) {
        if (guard)
            MessageBar::showRaw(this, tr_(QStringLiteral("سڕینەوە سەرکەوتوو نەبوو")) + QStringLiteral(": ") + ZeltoServiceMessages::shown(error), true);
        return;
    }
    // The movement is gone: from here on nothing reports the delete as failed.
    const QString reloadWarning = after_write::reload(m_state);
    // Tested anew because the reload notifies listeners of AppState, and one of them may have
    // closed the page.
    if (!guard)
        return;
    // One message is shown, the most pressing first: a failed reload, then the warning returned by
    // the delete, then plain success. The first means the page may still list the deleted
    // movement.
    if (!reloadWarning.isEmpty())
        MessageBar::showRaw(this, reloadWarning, true);
    else
        MessageBar::showRaw(this, warning.isEmpty() ? tr_(QStringLiteral("مامەڵە هەڵەکە سڕایەوە و حسابات نوێ کرانەوە."))
                                                    : ZeltoServiceMessages::forPerson(warning));
}

void WalletsScreen::_adjustTransaction(const WalletTransaction &movement)
{
    // Looks the wallet up among the current wallets, since the movement carries just its id. When
    // no wallet matches, nothing opens.
    for (const WalletAccount &wallet : m_state.wallets) {
        if (wallet.id == movement.walletId) {
            wallet_sheets::WalletAdjustmentSheet sheet(m_state, movement, wallet, this);
            // The sheet's write reloads AppState and can replace the list this loop walks. The
            // return right after exec() keeps the loop from touching old iterators, and the sheet
            // works on its own copies of the movement and the wallet.
            sheet.exec();
            return;
        }
    }
}

void WalletsScreen::_reconcileCashbox()
{
    // Unlike the other sheets, this one only collects the count, the reason and the confirmation.
    // The posting, the reload and the messages all happen here after it closes.
    const QList<WalletAccount> cashboxes = wallet_sheets::CashboxReconciliationSheet::cashboxes(m_state.wallets);
    if (cashboxes.isEmpty()) {
        message(l(lang(), kNoCashbox));
        return;
    }
    QPointer<WalletsScreen> guard(this);
    qint64 walletId = 0;
    QString count, reason, confirmation;
    {
        // Passes 0 when no wallet is selected. The values are copied out before the block ends, as
        // the sheet does not outlive it.
        wallet_sheets::CashboxReconciliationSheet sheet(m_state, cashboxes, m_selectedWalletId.value_or(0), this);
        if (sheet.exec() != QDialog::Accepted || !guard)
            return;
        walletId = sheet.chosenId();
        count = sheet.countText();
        reason = sheet.reasonText();
        confirmation = sheet.confirmationText();
    }
    // The count is carried as text and read again here. Should it not read, the method ends before
    // anything is written, and the optional is not dereferenced empty.
    const std::optional<double> typed = wallet_sheets::parsedCount(count);
    if (!typed)
        return;
    const double counted = *typed;
    QString currency;
    // The id can be dereferenced without a test because cashboxes() returns only wallets that have
    // one.
    for (const WalletAccount &w : cashboxes)
        if (*w.id == walletId)
            currency = w.currency;
    // Only a variance is booked at a rate: a balanced count (an empty box counted empty) needs none.
    const qint64 factor = core::minorUnitFactor(format::currencyFractionDigits(currency));
    // Both sides are compared in the currency's minor units instead of as doubles. With two
    // fraction digits and a factor of 100, a count of 125.50 is compared as 12550.
    const bool balanced = core::toMinorUnits(counted, factor) == core::toMinorUnits(m_state.walletBalances.value(walletId, 0), factor);
    const double rate = suggestedRate(currency, m_state.tomanPerUsd, m_state.usdRate);
    // Written as a negation so that a rate that is not a number is refused along with 0 and
    // negative ones. A balanced count passes with any rate, which is then handed on as it is.
    if (!balanced && !(rate > 0)) {
        message(l(lang(), kRateMissing));
        return;
    }
    QVariantMap result;
    try {
        result = m_state.database.reconcileCashbox(actorName(m_state.ownerName), confirmation.trimmed(), counted, rate,
                                                   reason.trimmed(), walletId);
    } catch (const std::exception &error) {
        // On failure the selection and the page stay as they were; only the message appears.
        if (guard)
            MessageBar::showRaw(this, ZeltoServiceMessages::shown(error), true);
        return;
    }
    // The count is posted by now, so a failing reload comes back as a text to show and is not
    // reported as a failed reconciliation.
    const QString reloadWarning = after_write::reload(m_state);
    if (!guard)
        return;
    // Selects the counted cashbox so that the history narrows to it. The selection is page state
    // that AppState knows nothing of, so the page is rebuilt here explicitly.
    m_selectedWalletId = walletId;
    refresh();
    // A reload problem takes precedence over the outcome. Otherwise any non-zero variance, over or
    // short, gives the posted text and zero gives the matching one.
    if (!reloadWarning.isEmpty())
        MessageBar::showRaw(this, reloadWarning, true);
    else
        message(l(lang(), result.value(QStringLiteral("variance_minor")).toLongLong() != 0 ? kVariancePosted : kCashMatches));
}

void WalletsScreen::_exchangeCash()
{
    // Checked before opening because an exchange needs a US dollar cashbox on one side and another
    // currency on the other: two USD boxes alone are turned away. The view currency goes to the
    // sheet along with the eligible wallets.
    const QList<WalletAccount> eligible = wallet_sheets::CashExchangeSheet::eligible(m_state.wallets, lang());
    if (!wallet_sheets::CashExchangeSheet::enough(eligible)) {
        MessageBar::show(this, QStringLiteral("صندوقی USD و صندوقی دراوی ناوخۆ پێویستن."));
        return;
    }
    wallet_sheets::CashExchangeSheet sheet(m_state, eligible, _currencyView(), this);
    sheet.exec();
}

void WalletsScreen::_openExpenseFromWallet()
{
    QPointer<WalletsScreen> guard(this);
    // Wraps the whole expenses screen in a modal dialog of the window's size. The dialog lives on
    // the stack and is parent to the screen, so both are gone when this method returns.
    QDialog page(window());
    page.setObjectName(QStringLiteral("walletExpensePage"));
    page.setModal(true);
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *expenses = new ExpensesScreen(m_state, m_selectedWalletId, &page);
    // Closing from inside the expenses screen ends exec() below; without this connection its own
    // close control would have no effect on the dialog.
    connect(expenses, &ExpensesScreen::closeRequested, &page, &QDialog::accept);
    layout->addWidget(expenses);
    page.resize(window()->size());
    page.exec();
    // Reloads however the dialog was closed, since expenses may have been saved before that. The
    // guard must stand first: isVisible() is called on this page and must not run once the page is
    // gone.
    if (guard && isVisible())
        m_state.reload();
}
