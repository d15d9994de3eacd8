/*
 * Draws the manager's private vault page and the sheets behind its buttons. rebuild() creates the
 * page anew from AppState, while a change of the search text refills the movement list alone. The
 * money actions open a modal sheet, read its choices back after acceptance, multiply the amount by
 * the currency's rate to get base units, and write inside runWrite. The state is then reloaded and
 * the page rebuilt, in that order, since the widgets hold texts computed when they were made. The
 * sheets themselves only collect input and do not touch the database.
 */
#include "screens/manager/manager_finance_screen.h"

#include "state/app_state.h"
#include "state/credential_checks.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/starting_currency.h"
#include "screens/manager/manager_deals_screen.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace manager_kit;

namespace {

// These glyph constants are code points in Unicode's private use area, so they show as icons only
// when drawn with the icon font, as icons::label does, and not in ordinary text.
constexpr char16_t kWalletGlyph = 0xe850;
constexpr char16_t kSwap = 0xe8d4;       // swap horiz
constexpr char16_t kIn = 0xe5db;
constexpr char16_t kOut = 0xe5d8;
constexpr char16_t kPassword = 0xf042;
constexpr char16_t kAdmin = 0xef3d;      // admin panel settings
constexpr char16_t kHandshake = 0xebcb;
constexpr char16_t kPayments = 0xef63;
constexpr char16_t kExchange = 0xeb70;

// The short label of the amount's currency beside its field, shown as it comes.
void showSuffix(QLabel *suffix, const QString &code)
{
    // Callers pass the result of findChild, which is null when no label of that name exists.
    if (!suffix)
        return;
    const QString text = format::currencyCompactLabel(code);
    // A Text label gets a producer that returns the finished string, so the code is not looked up
    // as a catalogue key. The lambda keeps its own copy of the string because it outlives this
    // call.
    if (auto *shown = qobject_cast<Text *>(suffix))
        shown->setProducer([text] { return text; });
    else
        suffix->setText(text);
}
constexpr char16_t kTune = 0xe429;
constexpr char16_t kReceipt = 0xe8b0;
constexpr char16_t kShield = 0xe9e0;

// These English words are the stored values: the movement sheet keeps them as item data and saves
// the chosen one, and only the visible label is translated. Changing a word here would separate
// new movements from the rows already stored under the old one. The order is the order of the
// drop-down.
const QStringList kCategories{QStringLiteral("Personal"), QStringLiteral("Purchase"), QStringLiteral("Sale"),
                              QStringLiteral("Government"), QStringLiteral("Office"), QStringLiteral("Travel"),
                              QStringLiteral("Family"), QStringLiteral("Other")};

// The stored English word of a category in the state's language.
QString categoryLabel(const AppState &state, const QString &category)
{
    // The group is created on the first call and kept for later ones, since this runs once for the
    // detail line of each movement row.
    static const ZeltoStoredWords::Group categories(QStringLiteral("manager_category"));
    return categories.text(category, state.language());
}

// Gives the worth of one unit of the currency in base units. With a rate of 1500, an entered 20 is
// written as 30000, and a balance of 30000 is shown as 20. Callers treat a rate that is not above
// zero as missing and refuse to write or divide with it.
double rateOf(const AppState &state, const QString &currency)
{
    return format::baseRateForCurrency(currency, state.tomanPerUsd, state.usdRate);
}

// Each sheet writes its amount at the currency's rate, so it starts in one that has a rate.
QString startingCurrency(const AppState &state)
{
    return starting_currency::forLanguage(state.language(), state.tomanPerUsd, state.usdRate);
}

// The box is made without a parent and gets its owner when a sheet adds it to a layout, so each
// caller has to place it.
QComboBox *choiceBox(const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setMinimumHeight(38);
    return box;
}

} // namespace

// ---- The vault page ----

ManagerFinanceScreen::ManagerFinanceScreen(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("managerFinanceScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    // Lets the scroll area resize the content to its own width. The cards and the wallet grid
    // choose their arrangement by width, so they would not follow the window without it.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);
    // The search field is created once here and moved into each newly built page, so the typed
    // query survives a rebuild.
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("vaultSearch"));
    m_search->setMinimumHeight(40);
    m_search->addAction(icons::readableIcon(icons::glyph::search, kGrey, 18), QLineEdit::LeadingPosition);
    // Typing refills only the list. A full rebuild on each key would detach the field while the
    // manager is writing in it.
    connect(m_search, &QLineEdit::textChanged, this, [this] { fillMovements(); });
    rebuild();
}

QString ManagerFinanceScreen::t(const QString &key) const
{
    return translated(m_state, key);
}

void ManagerFinanceScreen::message(const QString &text, bool error)
{
    showMessage(this, text, error);
}

// Adds up the values of the balance map without consulting the list of wallets, so a balance
// counts even if its wallet is not listed. The sum is in base units, as the balances are, and an
// empty map gives 0.
double ManagerFinanceScreen::fundsTotal(const AppState &state)
{
    double total = 0;
    for (double balance : state.managerWalletBalances)
        total += balance;
    return total;
}

// Sums the signed amounts of the two movement types that link the vault to the business. A
// repayment lowers the debt because its amount is negative: a loan of 500000 and a repayment of
// -200000 leave 300000. Other types do not count, whatever their title says.
double ManagerFinanceScreen::businessDebt(const AppState &state)
{
    double debt = 0;
    for (const ManagerFinanceTransaction &m : state.managerFinanceTransactions)
        if (m.type == QLatin1String("loan_from_company") || m.type == QLatin1String("repayment_to_company"))
            debt += m.amount;
    // Repayments larger than the loans would make the sum negative, which is reported as no debt.
    return std::max(0.0, debt);
}

// Chooses the wallet that the cash fund card shows and adjusts. The first wallet of kind cash wins
// wherever it stands in the list: with a bank wallet first and a cash wallet second, the second is
// returned. Only when no wallet is of that kind does the first one with an id take its place.
// Wallets without an id are passed over because the balance lookup and the posting both need it.
std::optional<ManagerWalletAccount> ManagerFinanceScreen::cashFundWallet(const AppState &state)
{
    for (const ManagerWalletAccount &w : state.managerWallets)
        if (w.id && w.kind.trimmed().toLower() == QLatin1String("cash"))
            return w;
    for (const ManagerWalletAccount &w : state.managerWallets)
        if (w.id)
            return w;
    return std::nullopt;
}

// Keeps the movements whose title, category, reference or note contains the query, ignoring case
// and outer spaces. The stored texts are searched, not their translations, so a category is found
// by its stored English word. A blank query returns the whole list in its existing order.
QList<ManagerFinanceTransaction> ManagerFinanceScreen::filtered(const AppState &state, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return state.managerFinanceTransactions;
    QList<ManagerFinanceTransaction> kept;
    for (const ManagerFinanceTransaction &m : state.managerFinanceTransactions)
        if (m.title.toLower().contains(q) || m.category.toLower().contains(q) || m.reference.toLower().contains(q)
            || m.note.toLower().contains(q))
            kept << m;
    return kept;
}

// Falls back to a generic name with the number, such as the one ending in #7 for id 7, so a
// movement whose wallet is no longer in the list still has a readable detail line.
QString ManagerFinanceScreen::_managerWalletName(qint64 id) const
{
    for (const ManagerWalletAccount &w : m_state.managerWallets)
        if (w.id && *w.id == id)
            return ZeltoStoredWords::text(w.name);
    return QStringLiteral("صندوق #") + QString::number(id);
}

// The selection marks a tile and is also the wallet that the movement, transfer and loan sheets
// start with. This runs from the tap of a tile that rebuild() replaces, so the old content must
// not be destroyed on the spot there.
void ManagerFinanceScreen::selectWallet(qint64 id)
{
    m_selectedWalletId = id;
    rebuild();
}

// Labels receive texts already translated at build time, and the reading direction is set there
// too, so a change of language needs a new page and not just a repaint.
void ManagerFinanceScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

// Replaces the whole content of the scroll area with widgets built from the current state. It does
// not reload that state, so after a write the caller has to call m_state.reload() first or the old
// figures come back.
void ManagerFinanceScreen::rebuild()
{
    // Read before the content is taken out, because the bar loses its range together with the
    // content.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The field is a child of the old content by now. It has to be detached before that content is
    // retired, or it would be destroyed with it and m_search would dangle.
    m_search->setParent(nullptr);
    retireWidget(m_scroll->takeWidget());
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("vaultContent"));
    // The direction is set on the content itself, and its child widgets inherit it.
    content->setLayoutDirection(ZeltoI18n::isRtl(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 40);
    column->setSpacing(12);

    // Heading with the PIN and new-movement buttons.
    auto *heading = new QHBoxLayout;
    heading->addWidget(sectionCaption(kAdmin,
                                      t(ZELTO_I18N("قاسە و دارایی تایبەتی بەڕێوەبەر")),
                                      t(ZELTO_I18N("داتای سەربەخۆ • قاسەی تایبەت • پڕۆژە و عقد • خەرجی • Audit trail • تەنها Loan/Repayment بە قاسەی کاروبارەوە"))),
                     1);
    QToolButton *pinButton = iconButton(kPassword, kGold, t(ZELTO_I18N("گۆڕینی کۆد")),
                                        QStringLiteral("vaultPinButton"));
    connect(pinButton, &QToolButton::clicked, this, [this] { _changePin(); });
    QToolButton *addButton = iconButton(icons::glyph::add, kGold, t(ZELTO_I18N("مامەڵەی نوێ")),
                                        QStringLiteral("vaultAddButton"));
    connect(addButton, &QToolButton::clicked, this, [this] { _addTransaction(); });
    heading->addWidget(pinButton);
    heading->addWidget(addButton);
    column->addLayout(heading);

    // Firewall banner.
    QFrame *banner = card(kBlue, QStringLiteral("vaultFirewall"));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->addWidget(icons::label(kShield, kBlue, 26));
    auto *bannerTexts = new QVBoxLayout;
    bannerTexts->addWidget(label(t(ZELTO_I18N("MANAGER DATA FIREWALL")), 0.95, true, ink(kBlue)));
    bannerTexts->addWidget(label(t(ZELTO_I18N("فرۆشتن، کڕین، کڕیار، فرۆشیار، خەرجی و ڕاپۆرتی کاروبار لەم بەشەدا بەکارناهێنرێن. تەنها قەرز و دانەوەی قەرز بە سندی هاوبەش پەیوەندی بە قاسەی کاروبارەوە هەیە.")),
                                 0.9));
    bannerRow->addLayout(bannerTexts, 1);
    column->addWidget(banner);

    // Deals account card.
    auto *deals = new TapCard;
    deals->setObjectName(QStringLiteral("vaultDealsCard"));
    deals->setCursor(Qt::PointingHandCursor);
    deals->setStyleSheet(QStringLiteral("QFrame#vaultDealsCard { border: 1px solid %1; border-radius: 16px; background: %2; }")
                             .arg(tinted(kViolet, 0.35).name(QColor::HexArgb), tinted(kViolet, 0.06).name(QColor::HexArgb)));
    auto *dealsRow = new QHBoxLayout(deals);
    dealsRow->addWidget(iconBox(kHandshake, kViolet, 44));
    auto *dealsTexts = new QVBoxLayout;
    dealsTexts->addWidget(label(t(ZELTO_I18N("حسابی کار و پڕۆژە تایبەتەکان")),
                                1.0, true));
    dealsTexts->addWidget(label(t(ZELTO_I18N("طرف حساب • ڕێککەوتن • بەهای کار • وەرگرتن • پارەدان • قەرزی ماوە • Audit trail")),
                                0.85, false, ink(kGrey)));
    dealsRow->addLayout(dealsTexts, 1);
    dealsRow->addWidget(label(QStringLiteral("OPEN"), 0.85, true, ink(kViolet), false));
    connect(deals, &TapCard::tapped, this, [this] { openDeals(); });
    column->addWidget(deals);

    // Totals card with the business debt and the loan buttons.
    const double debt = businessDebt(m_state);
    QFrame *totals = card(kGold, QStringLiteral("vaultTotals"));
    auto *totalsRow = new QHBoxLayout(totals);
    auto *totalsTexts = new QVBoxLayout;
    totalsTexts->addWidget(label(t(ZELTO_I18N("کۆی قاسە و دارایی تایبەتی بەڕێوەبەر")),
                                 0.9, false, ink(kGrey)));
    Text *total = label(money(m_state, fundsTotal(m_state)), 1.6, true);
    total->setObjectName(QStringLiteral("vaultTotal"));
    totalsTexts->addWidget(total);
    // Amounts up to 0.001 count as settled, so a remainder from floating-point sums, such as
    // 0.0004, shows green and not as an open debt.
    const QColor debtColor = debt > 0.001 ? kOrange : kGreen;
    Text *debtLine = label(t(ZELTO_I18N("قەرزی ماوە بۆ کاروبار: %1")).arg(money(m_state, debt)),
                           0.95, true, ink(debtColor));
    debtLine->setObjectName(QStringLiteral("vaultDebt"));
    debtLine->setProperty("accent", debtColor.name());
    totalsTexts->addWidget(debtLine);
    totalsRow->addLayout(totalsTexts, 1);
    auto *loanButtons = new QVBoxLayout;
    QPushButton *borrow = button(t(ZELTO_I18N("قەرز [borrow]")),
                                 kGold, false, kIn, QStringLiteral("vaultBorrow"));
    QPushButton *repay = button(t(ZELTO_I18N("دانەوە")),
                                kGold, false, kOut, QStringLiteral("vaultRepay"));
    connect(borrow, &QPushButton::clicked, this, [this] { _companyTransfer(true); });
    connect(repay, &QPushButton::clicked, this, [this] { _companyTransfer(false); });
    loanButtons->addWidget(borrow);
    loanButtons->addWidget(repay);
    totalsRow->addLayout(loanButtons);
    column->addWidget(totals);

    // Cash fund card.
    const std::optional<ManagerWalletAccount> fund = cashFundWallet(m_state);
    QFrame *fundCard = card(kGreen, QStringLiteral("vaultFund"));
    auto *fundLayout = new QBoxLayout(QBoxLayout::LeftToRight, fundCard);
    // The button stands beside the text while the card is at least 560 wide.
    followWidth(fundCard, fundLayout, 560);
    auto *fundTexts = new QVBoxLayout;
    fundTexts->addWidget(label(t(ZELTO_I18N("قاسەی بەڕێوەبەر / Manager Cashbox")), 0.9, true));
    Text *fundName = label(fund ? fund->name
                                : t(ZELTO_I18N("صندوق بەردەست نییە")),
                           1.0, true);
    fundName->setObjectName(QStringLiteral("vaultFundName"));
    fundTexts->addWidget(fundName);
    // Without a usable fund the card shows 0, and the button below is disabled by the same
    // condition. A fund that has no entry in the balance map also counts as 0.
    const double fundBalance = fund && fund->id ? m_state.managerWalletBalances.value(*fund->id, 0) : 0;
    Text *fundAmount = label(money(m_state, fundBalance), 1.1, true, ink(kGreen));
    fundAmount->setObjectName(QStringLiteral("vaultFundBalance"));
    fundTexts->addWidget(fundAmount);
    fundLayout->addLayout(fundTexts);
    QPushButton *setFund = button(t(ZELTO_I18N("دیاریکردنی بڕی صندوق")),
                                  kGreen, false, kTune, QStringLiteral("vaultSetFund"));
    setFund->setEnabled(fund && fund->id);
    connect(setFund, &QPushButton::clicked, this, [this] { _setCashFundBalance(); });
    fundLayout->addWidget(setFund);
    column->addWidget(fundCard);

    // Transfer card.
    int walletsWithId = 0;
    for (const ManagerWalletAccount &wallet : m_state.managerWallets)
        walletsWithId += wallet.id ? 1 : 0;
    QFrame *transferCard = card(kBlue, QStringLiteral("vaultTransferCard"));
    auto *transferLayout = new QBoxLayout(QBoxLayout::LeftToRight, transferCard);
    followWidth(transferCard, transferLayout, 590);
    auto *transferTexts = new QVBoxLayout;
    transferTexts->addWidget(label(t(ZELTO_I18N("گواستنەوەی پارە لە نێوان صندوقەکان")),
                                   1.0, true));
    transferTexts->addWidget(label(t(ZELTO_I18N("ناردن و وەرگرتن لە صندوقێکی بەڕێوەبەر بۆ صندوقێکی تر؛ بە دوو تۆماری هاوتا و Audit trail ـی تەواو.")),
                                   0.85, false, ink(kGrey)));
    transferLayout->addLayout(transferTexts);
    QPushButton *transfer = button(t(ZELTO_I18N("ناردن / وەرگرتن")),
                                   kBlue, false, kSwap, QStringLiteral("vaultTransfer"));
    transfer->setEnabled(walletsWithId >= 2);
    connect(transfer, &QPushButton::clicked, this, [this] { _managerWalletTransfer(); });
    transferLayout->addWidget(transfer);
    column->addWidget(transferCard);

    // Wallet grid.
    QList<QWidget *> tiles;
    // A wallet without an id still gets a tile, but with a balance of 0 and no tap action, since
    // there is nothing to select it by.
    for (const ManagerWalletAccount &wallet : m_state.managerWallets) {
        auto *tile = new TapCard;
        tile->setObjectName(QStringLiteral("vaultWallet"));
        tile->setCursor(Qt::PointingHandCursor);
        // Two empty optionals compare equal, so without the first test a wallet lacking an id
        // would look selected whenever nothing is selected.
        const bool selected = wallet.id && m_selectedWalletId == wallet.id;
        tile->setProperty("selected", selected);
        // The width goes in through its own arg call because the form with several arguments
        // accepts strings only. It fills %1, and the two colours then take %2 and %3.
        tile->setStyleSheet(QStringLiteral("QFrame#vaultWallet { border: %1px solid %2; border-radius: 14px; background: %3; }")
                                .arg(selected ? 2 : 1)
                                .arg(selected ? kGold.name() : tinted(kGrey, 0.4).name(QColor::HexArgb),
                                     selected ? tinted(kGold, 0.12).name(QColor::HexArgb) : QStringLiteral("transparent")));
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->addWidget(icons::label(kWalletGlyph, kGold, 22));
        Text *name = label(wallet.name, 1.0, true, {}, false);
        name->setElided(true);
        tileColumn->addWidget(name);
        tileColumn->addWidget(label(money(m_state, wallet.id ? m_state.managerWalletBalances.value(*wallet.id, 0) : 0), 0.9));
        if (wallet.id) {
            // The lambda needs its own copy of the id, since the loop variable is gone by the time
            // the tile is tapped.
            const qint64 id = *wallet.id;
            connect(tile, &TapCard::tapped, this, [this, id] { selectWallet(id); });
        }
        tiles << tile;
    }
    // Four columns while the grid is at least 760 wide, else two.
    auto *grid = new WidthGrid([](int width) { return width >= 760 ? 4 : 2; }, 10);
    grid->setObjectName(QStringLiteral("vaultWalletGrid"));
    grid->setCells(tiles);
    column->addWidget(grid);

    m_search->setPlaceholderText(t(ZELTO_I18N("گەڕان لە مامەڵەکانی بەڕێوەبەر...")));
    column->addWidget(m_search);
    // The previous layout belonged to the retired content, so the member must point to the new one
    // before fillMovements() runs again.
    m_movements = new QVBoxLayout;
    m_movements->setSpacing(8);
    column->addLayout(m_movements);
    column->addStretch(1);
    // The content is handed over once its layout is complete, as QScrollArea expects, and the
    // scroll area then owns it.
    m_scroll->setWidget(content);
    fillMovements();
    // Comes last because the remembered position means something only when the page has its rows
    // again.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Shows the movements that match the search text, or a single placeholder when none do. It is
// called at the end of rebuild() and on each change of the search field, and it clears the earlier
// rows first so that they do not pile up.
void ManagerFinanceScreen::fillMovements()
{
    // The search field is connected before the first page is built, so a change of its text could
    // arrive without a layout to fill.
    if (!m_movements)
        return;
    clearLayout(m_movements);
    const QList<ManagerFinanceTransaction> rows = filtered(m_state, m_search->text());
    if (rows.isEmpty()) {
        auto *empty = new EmptyState(kReceipt, t(ZELTO_I18N("هیچ مامەڵەی تایبەتی بەڕێوەبەر تۆمار نەکراوە")));
        empty->setObjectName(QStringLiteral("vaultEmpty"));
        m_movements->addWidget(empty);
        return;
    }
    for (const ManagerFinanceTransaction &m : rows) {
        // Transfers are recognised by type before the sign is looked at. They move money inside
        // the vault, so both halves get the same blue look instead of passing for income and
        // expense.
        const bool transfer = m.type == QLatin1String("transfer_in") || m.type == QLatin1String("transfer_out");
        // For the other types the sign decides: 5000 is green and incoming, -5000 is red and
        // outgoing, and exactly 0 counts as incoming. The glyph and the kind property below follow
        // the same rule and have to change together with it.
        const QColor color = transfer ? kBlue : m.amount >= 0 ? kGreen : kRed;
        const char16_t glyph = transfer ? kSwap : m.amount >= 0 ? kIn : kOut;
        QFrame *row = card(color, QStringLiteral("vaultMovement"), 0.04);
        row->setProperty("kind", transfer ? QStringLiteral("transfer") : m.amount >= 0 ? QStringLiteral("in") : QStringLiteral("out"));
        auto *layout = new QHBoxLayout(row);
        layout->addWidget(iconBox(glyph, color, 38));
        auto *texts = new QVBoxLayout;
        // The vault's own titles and categories are stored words, read in the page's language; a
        // title the manager typed stays as typed (the label shows them as they come, untranslated).
        const QString titleText =
            m.title.isEmpty() ? categoryLabel(m_state, m.category) : ZeltoStoredWords::text(m.title, m_state.language());
        Text *title = label({}, 1.0, true, {}, false);
        title->setProducer([titleText] { return titleText; });
        title->setObjectName(QStringLiteral("movementTitle"));
        // A typed title can be of any length, so it is shortened to keep the amounts at the end of
        // the row visible.
        title->setElided(true);
        texts->addWidget(title);
        // The detail text is composed once, when the row is built, from parts already in the
        // page's language. A language change therefore reaches it through rebuild().
        const QString detailText = _managerWalletName(m.managerWalletId) + QStringLiteral(" • ")
            + categoryLabel(m_state, m.category) + QStringLiteral(" • ") + format::dateTimeText(m.date)
            + QStringLiteral(" • ") + m.reference;
        Text *detail = label({}, 0.8, false, ink(kGrey));
        detail->setProducer([detailText] { return detailText; });
        detail->setObjectName(QStringLiteral("movementDetail"));
        texts->addWidget(detail);
        layout->addLayout(texts, 1);
        auto *amounts = new QVBoxLayout;
        // The sign is dropped because the colour and the icon already tell the direction.
        Text *amount = label(money(m_state, std::abs(m.amount)), 1.0, true, ink(color), false);
        amount->setObjectName(QStringLiteral("movementAmount"));
        amount->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        amounts->addWidget(amount);
        // The second line gives the amount in the movement's own currency at the rate kept in the
        // row, not at the rate rateOf() would give now. It thus shows what was entered even after
        // rates have moved.
        Text *own = label(format::historicalCurrencyMoney(m.currency, m_state.language(), std::abs(m.amount), m.exchangeRate),
                          0.8, false, ink(kGrey), false);
        own->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        amounts->addWidget(own);
        layout->addLayout(amounts);
        m_movements->addWidget(row);
    }
}

// Each opening creates a new deals screen on the same application state, so filters and loaded
// lists are not carried over from the last visit.
void ManagerFinanceScreen::openDeals()
{
    openFullPage(this,
                 t(ZELTO_I18N("پڕۆژە تایبەتەکان")),
                 new ManagerDealsScreen(m_state), {});
}

// Records a private income or expense that the manager enters in a sheet. Cancelling, a missing
// amount or a currency without a rate ends it with nothing written.
void ManagerFinanceScreen::_addTransaction()
{
    // Guards the call of first() below, which requires a list that is not empty.
    if (m_state.managerWallets.isEmpty())
        return;
    // Starts with the tapped wallet, else with the first one. An id of 0 stands for no usable
    // wallet, and the sheet then falls back to the first entry of its own list.
    qint64 walletId = m_selectedWalletId.value_or(m_state.managerWallets.first().id.value_or(0));
    ManagerMovementSheet sheet(m_state, walletId, this);
    // exec() blocks until the sheet closes, but the sheet object lives on this stack frame, so its
    // fields can still be read afterwards.
    if (sheet.exec() != QDialog::Accepted)
        return;
    const double amount = parseAmount(sheet.amountText(), 0);
    const double rate = rateOf(m_state, sheet.currency());
    // The conditions are written as negated comparisons so that a NaN is refused too, because any
    // comparison with NaN is false.
    if (!(amount > 0) || !(rate > 0))
        return;
    // The pointer becomes null if the page is destroyed before the write is done, and rebuild() is
    // then left out.
    QPointer<ManagerFinanceScreen> guard(this);
    runWrite(this, m_state,
             [&] {
                 // The amount is stored in base units together with the chosen currency and its
                 // rate: 20 at a rate of 1500 goes in as 30000. The rate has to be passed along,
                 // as fillMovements() uses it to show the original figure.
                 m_state.database.addManagerFinanceTransaction(sheet.walletId(), sheet.type(), sheet.category(), amount * rate,
                                                               sheet.titleText(), sheet.noteText(), sheet.currency(), rate);
                 return QString();
             },
             [&] {
                 m_state.reload();
                 if (guard)
                     rebuild();
             },
             fullError);
}

// Brings the cash fund to a counted amount by posting the difference as a movement, not by
// overwriting the balance. The history thus still adds up to the balance. The counted figure is
// read in the sheet's currency and compared with the recorded balance in base units.
void ManagerFinanceScreen::_setCashFundBalance()
{
    const std::optional<ManagerWalletAccount> fund = cashFundWallet(m_state);
    if (!fund || !fund->id) {
        message(t(ZELTO_I18N("هیچ صندوقێکی بەڕێوەبەر بەردەست نییە.")),
                true);
        return;
    }
    const double current = m_state.managerWalletBalances.value(*fund->id, 0);
    CashFundSheet sheet(m_state, *fund, current, this);
    if (sheet.exec() != QDialog::Accepted)
        return;
    const QString currency = sheet.currency();
    const double rate = rateOf(m_state, currency);
    // Zero is a valid count for an emptied fund, so the second argument is -1 here where the other
    // actions pass 0, and only negative figures are refused.
    const double entered = parseAmount(sheet.amountText(), -1);
    if (entered < 0 || !(rate > 0)) {
        message(t(ZELTO_I18N("بڕی پارە یان نرخی دراو دروست نییە.")),
                true);
        return;
    }
    // The proposed figure left as it was stands for the recorded balance itself, so an unchanged
    // count never posts the rounding of the proposal.
    const bool unchanged = sheet.amountText().trimmed() == sheet.proposal(currency);
    // With a recorded 140000, a count of 100 at a rate of 1500 makes 150000, so the difference is
    // 10000. For the untouched proposal, suppose 1000 at a rate of 3 is displayed as 333.33:
    // multiplying back would give 999.99 and post a false 0.01.
    const double difference = unchanged ? 0.0 : entered * rate - current;
    // A difference of at most 0.005 base units in either direction is treated as a match, and no
    // movement is posted for it.
    if (std::abs(difference) <= 0.005) {
        message(t(ZELTO_I18N("باڵانسی صندوق پێشتر لە هەمان بڕدایە.")),
                false);
        return;
    }
    QString note = sheet.noteText().trimmed();
    // A blank note is replaced by a sentence that names the counted amount and currency, so the
    // adjustment explains itself in the list.
    if (note.isEmpty())
        note = QStringLiteral("باڵانسی صندوق بۆ ") + format::money(entered) + QLatin1Char(' ') + currency
            + QStringLiteral(" ڕێکخرایەوە.");
    const qint64 fundId = *fund->id;
    QPointer<ManagerFinanceScreen> guard(this);
    const Written saved = runWrite(
        this, m_state,
        [&] {
            // The direction goes into the type and the amount is passed without its sign: a
            // difference of -2500 becomes an expense of 2500. The rate is passed only as a record,
            // since the difference is already in base units.
            m_state.database.addManagerFinanceTransaction(fundId, difference > 0 ? QStringLiteral("income") : QStringLiteral("expense"),
                                                          QStringLiteral("Cash Adjustment"), std::abs(difference),
                                                          QStringLiteral("ڕێکخستنی باڵانسی قاسەی بەڕێوەبەر"), note, currency, rate);
            return QString();
        },
        [&] { m_state.reload(); }, fullError);
    // The page refreshes for any result other than no, while the success message is kept for a
    // plain yes. The fund also becomes the selected wallet, so its tile stands out after the
    // change.
    if (saved != Written::no && guard) {
        m_selectedWalletId = fundId;
        rebuild();
        if (saved == Written::yes)
            message(t(ZELTO_I18N("باڵانسی صندوق بە سەرکەوتوویی نوێکرایەوە.")),
                    false);
    }
}

// Asks for the current and the new code, then has the current one checked asynchronously. The
// dialog is already closed when the answer comes, and _changePinChecked() decides what happens
// next.
void ManagerFinanceScreen::_changePin()
{
    // The flag is tested in addition to disabling the button, because a rebuild during the check
    // creates a new button that is enabled.
    if (m_checkingPin)
        return;
    ManagerPinDialog dialog(m_state, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Copied out now because the dialog is destroyed when this method returns, which can be before
    // the callback runs. The callback captures the copies by value for the same reason.
    const QString fresh = dialog.fresh();
    const QString repeat = dialog.repeat();
    // The current code is hashed beside the window; the code button waits meanwhile.
    const auto pinButtonsEnabled = [this](bool enabled) {
        for (QWidget *button : findChildren<QWidget *>(QStringLiteral("vaultPinButton")))
            button->setEnabled(enabled);
    };
    // Set before the check is started, so that an answer arriving at once still finds the flag
    // raised and clears it last.
    m_checkingPin = true;
    pinButtonsEnabled(false);
    credential_checks::checkSecurityPin(m_state, dialog.current(), /*manager=*/true, this,
                                        [this, fresh, repeat, pinButtonsEnabled](bool accepted, std::exception_ptr error) {
                                            // Cleared before the result is handled, so a refused
                                            // code or an error still leaves the manager able to
                                            // try again.
                                            m_checkingPin = false;
                                            pinButtonsEnabled(true);
                                            _changePinChecked(accepted, error, fresh, repeat);
                                        });
}

// Finishes the change once the current code has been checked. The new code is stored only if the
// check raised no error and none of the rules below is broken, and each outcome is told in a
// message.
void ManagerFinanceScreen::_changePinChecked(bool currentOk, std::exception_ptr error, const QString &fresh,
                                             const QString &repeat)
{
    if (error) {
        // An exception_ptr cannot be read directly, so it is thrown again here to reach the text
        // of the failure.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &failure) {
            message(shown(cleanError(failure)), true);
        }
        return;
    }
    // Only the first broken rule is reported. The current code comes first, so nothing about the
    // new one is revealed until the old one is accepted. With it accepted, 1234 repeated as 1235
    // passes the length rule and stops at the mismatch. The comparison with the main code comes
    // last, when the new code is known to be well formed.
    QString problem;
    if (!currentOk)
        problem = t(ZELTO_I18N("کۆدی بەڕێوەبەر هەڵەیە."));
    else if (!isFourDigits(fresh))
        problem = t(ZELTO_I18N("کۆدەکە دەبێت تەنها ٤ ژمارە بێت."));
    else if (fresh != repeat)
        problem = t(ZELTO_I18N("دوو کۆدەکە وەک یەک نین."));
    else if (isMainPin(m_state.database, fresh))
        problem = t(ZELTO_I18N("کۆدی بەڕێوەبەر دەبێت جیاواز بێت لە کۆدی سەرەکی."));
    if (!problem.isEmpty()) {
        message(problem, true);
        return;
    }
    // Storing the code can fail as well, and the return in the handler keeps the success message
    // from following an error.
    try {
        m_state.setSecurityPin(fresh, /*manager=*/true);
    } catch (const std::exception &error) {
        message(shown(cleanError(error)), true);
        return;
    }
    message(t(ZELTO_I18N("کۆدی بەڕێوەبەر نوێکرایەوە.")),
            false);
}

// Moves money between two of the manager's own wallets. The sheet disables its confirm button for
// unsuitable input, and the amount and rate are tested again here before the write.
void ManagerFinanceScreen::_managerWalletTransfer()
{
    // The sheet needs two wallets with ids to fill both of its sides, so fewer end in an
    // explanation instead of an unusable form.
    if (ManagerTransferSheet::offered(m_state).size() < 2) {
        message(t(ZELTO_I18N("بۆ گواستنەوەی ناوخۆ لانیکەم دوو صندوقی بەڕێوەبەر پێویستە.")),
                true);
        return;
    }
    ManagerTransferSheet sheet(m_state, m_selectedWalletId, this);
    if (sheet.exec() != QDialog::Accepted)
        return;
    const double amount = parseAmount(sheet.amountText(), 0);
    const double rate = rateOf(m_state, sheet.currency());
    // The product is tested too, because two tiny positive numbers can multiply to zero, which
    // would be an empty transfer.
    if (!(amount > 0) || !(rate > 0) || !(amount * rate > 0)) {
        message(t(ZELTO_I18N("بڕی پارە یان نرخی دراو دروست نییە.")),
                true);
        return;
    }
    // Read into locals because they are needed in the write and again after it, for the selection
    // and the message.
    const qint64 source = sheet.source();
    const qint64 destination = sheet.destination();
    QPointer<ManagerFinanceScreen> guard(this);
    const Written saved = runWrite(
        this, m_state,
        [&] {
            // One call covers both halves of the transfer, so this code has no state in which only
            // one wallet has been changed.
            m_state.database.transferBetweenManagerWallets(source, destination, amount * rate, sheet.currency(), rate,
                                                           sheet.noteText());
            return QString();
        },
        [&] { m_state.reload(); },
        [](const std::exception &error) {
            // Strips the technical prefixes from the error, so the manager reads only the sentence
            // that follows them.
            return shown(stripPrefixes(ZeltoServiceMessages::shown(error),
                                       {QStringLiteral("Bad state: "), QStringLiteral("Invalid argument(s): ")}));
        });
    if (saved != Written::no && guard) {
        // The receiving wallet becomes the selected one, and rebuild() marks its tile with the
        // reloaded balance.
        m_selectedWalletId = destination;
        rebuild();
        if (saved == Written::yes) {
            const QString from = _managerWalletName(source);
            const QString to = _managerWalletName(destination);
            message(t(ZELTO_I18N("پارە لە %1 بۆ %2 بە سەرکەوتوویی گوازرایەوە.")).arg(from, to),
                    false);
        }
    }
}

// Handles both directions of the loan between the vault and the business: borrow true takes money
// from a company wallet, false pays it back. The two share the sheet and the checks and differ
// only in the database call.
void ManagerFinanceScreen::_companyTransfer(bool borrow)
{
    // A loan needs a wallet on each side, and first() below needs at least one manager wallet.
    if (m_state.managerWallets.isEmpty() || m_state.wallets.isEmpty())
        return;
    qint64 managerWallet = m_selectedWalletId.value_or(m_state.managerWallets.first().id.value_or(0));
    // The sheet lists only company wallets in its current currency, so it should open in one that
    // has some. The language's starting currency is tried first, then USD, and without wallets in
    // either the sheet does not open.
    QString currency = startingCurrency(m_state);
    if (ManagerLoanSheet::companyWallets(m_state, currency).isEmpty())
        currency = QStringLiteral("USD");
    if (ManagerLoanSheet::companyWallets(m_state, currency).isEmpty())
        return;
    ManagerLoanSheet sheet(m_state, borrow, managerWallet, currency, this);
    if (sheet.exec() != QDialog::Accepted)
        return;
    const double amount = parseAmount(sheet.amountText(), 0);
    const double rate = rateOf(m_state, sheet.currency());
    // The product is the amount in base units, and it is what both calls below receive: 200 at a
    // rate of 1500 becomes 300000. The currency and rate travel with it to record how it was
    // entered.
    const double base = amount * rate;
    if (!(base > 0) || !(rate > 0))
        return;
    QPointer<ManagerFinanceScreen> guard(this);
    runWrite(
        this, m_state,
        [&] {
            // The base amount is positive in both cases, so the direction lies solely in which
            // method is called.
            if (borrow)
                m_state.database.managerBorrowFromCompany(sheet.companyWalletId(), sheet.managerWalletId(), base,
                                                          sheet.currency(), rate, sheet.noteText());
            else
                m_state.database.managerRepayToCompany(sheet.companyWalletId(), sheet.managerWalletId(), base,
                                                       sheet.currency(), rate, sheet.noteText());
            return QString();
        },
        [&] {
            m_state.reload();
            if (guard)
                rebuild();
        },
        fullError);
}

// ---- Private income and expense ----

ManagerMovementSheet::ManagerMovementSheet(AppState &state, qint64 walletId, QWidget *anchor)
    : ManagerSheet(anchor, QStringLiteral("managerMovementSheet")), m_state(state),
      m_currency(startingCurrency(state)), m_walletId(walletId)
{
    const auto t = [&](const QString &key) {
        return translated(m_state, key);
    };
    addTitle(kPayments, kGold, t(ZELTO_I18N("مامەڵەی تایبەتی بەڕێوەبەر")));
    // The segment keys are the movement types as they are stored. They are passed on unchanged by
    // _addTransaction(), so they must stay in English whatever the labels say.
    body()->addWidget(segments({{QStringLiteral("expense"), t(ZELTO_I18N("خەرجی"))},
                                {QStringLiteral("income"), t(ZELTO_I18N("داهات [income]"))}},
                               m_type, QStringLiteral("type_"), [this](const QString &v) { m_type = v; }));
    body()->addWidget(label(t(ZELTO_I18N("صندوقی تایبەتی بەڕێوەبەر")),
                            0.9, true));
    QComboBox *wallets = choiceBox(QStringLiteral("movementWallet"));
    // Wallets without an id are left out, since the id is the item data that a choice is read back
    // from.
    for (const ManagerWalletAccount &w : state.managerWallets)
        if (w.id)
            wallets->addItem(ZeltoStoredWords::text(w.name) + QStringLiteral(" • ") + money(state, state.managerWalletBalances.value(*w.id, 0)), *w.id);
    // findData() gives -1 for a wallet that is not listed, and max turns that into 0, the first
    // entry. An id of 0 from the page therefore ends up on the first wallet if none carries it.
    wallets->setCurrentIndex(std::max(0, wallets->findData(walletId)));
    // Brings the member in line with the entry shown, as it may differ from the wallet asked for.
    // With an empty list the index stays -1 and the member keeps its value.
    if (wallets->currentIndex() >= 0)
        m_walletId = wallets->currentData().toLongLong();
    // The activated signal comes only from a choice by the user, not from setCurrentIndex(), which
    // is why the starting value is set by hand above.
    connect(wallets, &QComboBox::activated, this, [this, wallets](int index) {
        if (index >= 0)
            m_walletId = wallets->itemData(index).toLongLong();
    });
    body()->addWidget(wallets);
    body()->addWidget(label(t(ZELTO_I18N("جۆری مامەڵە")),
                            0.9, true));
    QComboBox *categories = choiceBox(QStringLiteral("movementCategory"));
    // The label is translated but the item data is the stored word, so the saved category does not
    // depend on the language.
    for (const QString &category : kCategories)
        categories->addItem(categoryLabel(state, category), category);
    connect(categories, &QComboBox::activated, this, [this, categories](int index) {
        if (index >= 0)
            m_category = categories->itemData(index).toString();
    });
    body()->addWidget(categories);
    m_title = addField(QStringLiteral("movementTitle"), t(ZELTO_I18N("ناونیشان / مەبەست")));
    // Created ahead of the chooser because its callback captures the pointer, yet added to the
    // body only after the amount field, so that it stands beneath it.
    auto *suffix = new QLabel;
    body()->addWidget(currencyChooser(state, format::commercialCurrenciesForLanguage(state.language()), m_currency,
                                      [this, suffix](const QString &code) {
                                          m_currency = code;
                                          suffix->setText(format::currencyCompactLabel(code));
                                      }));
    m_amount = addField(QStringLiteral("movementAmount"), t(ZELTO_I18N("بڕی پارە")));
    suffix->setObjectName(QStringLiteral("movementCurrencyLabel"));
    suffix->setText(format::currencyCompactLabel(m_currency));
    body()->addWidget(suffix);
    m_note = addNote(QStringLiteral("movementNote"), t(ZELTO_I18N("تێبینی")));
    addConfirm(QStringLiteral("movementSave"), t(ZELTO_I18N("تۆمارکردنی مامەڵە [record the transaction]")),
               kGold, 0xe161);
    m_amount->setFocus();
}

QString ManagerMovementSheet::titleText() const { return m_title->text(); }
// The text is returned as typed. Parsing and the check for a positive amount are left to the page,
// which does them after the sheet has closed.
QString ManagerMovementSheet::amountText() const { return m_amount->text(); }
QString ManagerMovementSheet::noteText() const { return m_note->toPlainText(); }

// ---- Cash fund ----

CashFundSheet::CashFundSheet(AppState &state, const ManagerWalletAccount &fund, double currentBalance, QWidget *anchor)
    : ManagerSheet(anchor, QStringLiteral("cashFundSheet")), m_state(state), m_current(currentBalance),
      m_currency(startingCurrency(state))
{
    const auto t = [&](const QString &key) {
        return translated(m_state, key);
    };
    addTitle(kPayments, kGreen, t(ZELTO_I18N("دیاریکردنی باڵانسی قاسەی بەڕێوەبەر")),
             fund.name);
    QFrame *box = card(kGreen, QStringLiteral("fundCurrentBox"));
    auto *boxRow = new QHBoxLayout(box);
    boxRow->addWidget(icons::label(kWalletGlyph, kGreen, 22));
    boxRow->addWidget(label(t(ZELTO_I18N("باڵانسی ئێستا [current balance]")),
                            0.9, true), 1);
    boxRow->addWidget(label(money(state, currentBalance), 1.0, true, ink(kGreen), false));
    body()->addWidget(box);
    // Made before the chooser, whose callback updates it, and placed later under the amount field.
    auto *suffix = new QLabel(format::currencyCompactLabel(m_currency));
    suffix->setObjectName(QStringLiteral("fundCurrencyLabel"));
    // The callback writes to m_amount, which is created only after the chooser, so it must not run
    // before the constructor has got that far.
    body()->addWidget(currencyChooser(state, format::commercialCurrenciesForLanguage(state.language()), m_currency,
                                      [this, suffix](const QString &code) {
                                          m_currency = code;
                                          suffix->setText(format::currencyCompactLabel(code));
                                          // A new currency replaces whatever was typed with the
                                          // recorded balance in that currency. Keeping the old
                                          // digits would silently change their worth: 100 at a
                                          // rate of 1500 is not 100 at a rate of 1.
                                          m_amount->setText(proposal(code));
                                          m_amount->setCursorPosition(int(m_amount->text().size()));
                                      }));
    // The field starts with the recorded balance, so the manager corrects a figure instead of
    // entering one, and accepting it unchanged posts nothing.
    m_amount = addField(QStringLiteral("fundAmount"), t(ZELTO_I18N("باڵانسی ڕاستەقینەی صندوق")),
                        proposal(m_currency));
    body()->addWidget(suffix);
    body()->addWidget(label(t(ZELTO_I18N("بڕی پارەی ئێستای صندوق بنووسە؛ سیستەم تەنها جیاوازییەکە بە Audit trail تۆمار دەکات.")),
                            0.85, false, ink(kGrey)));
    m_note = addNote(QStringLiteral("fundNote"), t(ZELTO_I18N("هۆکار / تێبینی (ئارەزوومەندانە)")));
    QFrame *notice = card(kBlue, QStringLiteral("fundNotice"));
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->addWidget(icons::label(kShield, kBlue, 20));
    noticeRow->addWidget(label(t(ZELTO_I18N("ئەم کارە باڵانس بە ڕاستەوخۆ نانوسێتەوە؛ مامەڵەی ڕێکخستن دروست دەکات بۆ ئەوەی مێژوو و Audit trail ون نەبێت.")),
                               0.85),
                         1);
    body()->addWidget(notice);
    addConfirm(QStringLiteral("fundSave"), t(ZELTO_I18N("پاشەکەوتکردنی باڵانسی صندوق")),
               kGreen, icons::glyph::check);
    m_amount->setFocus();
}

// Converts the recorded balance from base units into the currency: 150000 at a rate of 1500 gives
// 100. Without a rate it returns 0, which avoids a division by zero.
double CashFundSheet::displayCurrent(const QString &currency) const
{
    const double rate = rateOf(m_state, currency);
    return rate > 0 ? m_current / rate : 0;
}

// The page calls this again after the sheet closes and compares the result with the field to see
// whether the figure was left alone. It must therefore give the same text for the same currency as
// when it filled the field.
QString CashFundSheet::proposal(const QString &currency) const
{
    return format::money(displayCurrent(currency));
}

QString CashFundSheet::amountText() const { return m_amount->text(); }
QString CashFundSheet::noteText() const { return m_note->toPlainText(); }

// ---- PIN change ----

ManagerPinDialog::ManagerPinDialog(AppState &state, QWidget *anchor)
    : ManagerSheet(anchor, QStringLiteral("managerPinDialog"), 520)
{
    const auto t = [&](const QString &key) {
        return translated(state, key);
    };
    addTitle(kPassword, kGold, t(ZELTO_I18N("گۆڕینی کۆدی بەڕێوەبەر")));
    // The digits hint only suggests a keyboard to input methods and does not stop other
    // characters, so the four-digit rule is tested later in _changePinChecked().
    const auto hidden = [](QLineEdit *edit) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        return edit;
    };
    m_current = hidden(addField(QStringLiteral("pinCurrent"), t(ZELTO_I18N("کۆدی ئێستا"))));
    m_new = hidden(addField(QStringLiteral("pinNew"), t(ZELTO_I18N("کۆدی نوێ"))));
    m_repeat = hidden(addField(QStringLiteral("pinRepeat"), t(ZELTO_I18N("دووبارەکردنەوەی کۆدی نوێ"))));
    auto *buttons = new QHBoxLayout;
    QPushButton *cancel = button(t(ZELTO_I18N("پاشگەزبوونەوە")),
                                 kGrey, false, 0, QStringLiteral("pinCancel"));
    QPushButton *save = button(t(ZELTO_I18N("پاشەکەوت")),
                               kGold, true, 0, QStringLiteral("pinSave"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Saving just closes the dialog as accepted. No field is tested here, so a wrong entry is
    // reported on the page after the dialog has gone.
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    body()->addLayout(buttons);
    m_current->setFocus();
}

// Outer spaces are cut from all three fields alike, so a stray space cannot make equal codes
// differ.
QString ManagerPinDialog::current() const { return m_current->text().trimmed(); }
QString ManagerPinDialog::fresh() const { return m_new->text().trimmed(); }
QString ManagerPinDialog::repeat() const { return m_repeat->text().trimmed(); }

// ---- Transfer between manager wallets ----

QList<ManagerWalletAccount> ManagerTransferSheet::offered(const AppState &state)
{
    // Every wallet returned has an id, and the rest of the sheet relies on this when it
    // dereferences w.id without a test.
    QList<ManagerWalletAccount> wallets;
    for (const ManagerWalletAccount &w : state.managerWallets)
        if (w.id)
            wallets << w;
    return wallets;
}

ManagerTransferSheet::ManagerTransferSheet(AppState &state, std::optional<qint64> selected, QWidget *anchor)
    : ManagerSheet(anchor, QStringLiteral("managerTransferSheet")), m_state(state), m_wallets(offered(state)),
      m_currency(startingCurrency(state))
{
    const auto t = [&](const QString &key) {
        return translated(m_state, key);
    };
    // The first wallet is the default source. The loop below replaces it with the page's selection
    // only if that wallet is among those offered, so a stale id is ignored.
    m_source = m_wallets.isEmpty() ? 0 : *m_wallets.first().id;
    for (const ManagerWalletAccount &w : m_wallets)
        if (selected && *w.id == *selected)
            m_source = *selected;
    // The receiver is the first wallet that is not the source. For wallets 1, 2 and 3 with 2
    // selected, the transfer starts from 2 to 1.
    for (const ManagerWalletAccount &w : m_wallets)
        if (*w.id != m_source) {
            m_destination = *w.id;
            break;
        }
    addTitle(kSwap, kBlue, t(ZELTO_I18N("گواستنەوە لە نێوان قاسەکانی بەڕێوەبەر")),
             t(ZELTO_I18N("ناردن و وەرگرتنی پارە بە Audit trail ـی تەواو و یەک Reference")));
    // The two lists stand on a card, each under its label with the arrow of its direction.
    QFrame *lists = card(kBlue, QStringLiteral("transferLists"), 0.03);
    auto *listsColumn = new QVBoxLayout(lists);
    const auto listLabel = [&](char16_t glyph, const QColor &color, const QString &text) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(icons::label(glyph, color, 18));
        row->addWidget(label(text, 0.9, true, ink(color)), 1);
        listsColumn->addLayout(row);
    };
    listLabel(kOut, kOrange, t(ZELTO_I18N("لە صندوق / نێرەر")));
    m_sourceList = choiceBox(QStringLiteral("transferSource"));
    listsColumn->addWidget(m_sourceList);
    QToolButton *swap = iconButton(kSwap, kBlue, t(ZELTO_I18N("گۆڕینی ئاراستە")),
                                   QStringLiteral("transferSwap"));
    listsColumn->addWidget(swap, 0, Qt::AlignHCenter);
    listLabel(kIn, kGreen, t(ZELTO_I18N("بۆ صندوق / وەرگر")));
    m_destinationList = choiceBox(QStringLiteral("transferDestination"));
    listsColumn->addWidget(m_destinationList);
    body()->addWidget(lists);
    // Both lists go through the select methods instead of setting the members directly, because
    // choosing the wallet of the other side has to move that side away.
    connect(m_sourceList, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            selectSource(m_sourceList->itemData(i).toLongLong());
    });
    connect(m_destinationList, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            selectDestination(m_destinationList->itemData(i).toLongLong());
    });
    connect(swap, &QToolButton::clicked, this, [this] { swapWallets(); });
    // The balance check works in base units, so a new currency changes the worth of the digits
    // already typed and sync() has to judge them again.
    body()->addWidget(currencyChooser(state, format::commercialCurrenciesForLanguage(state.language()), m_currency,
                                      [this](const QString &code) {
                                          m_currency = code;
                                          showSuffix(m_amountSuffix, code);
                                          sync();
                                      }));
    // The amount carries a payments icon and the short label of its currency.
    m_amount = addField(QStringLiteral("transferAmount"), t(ZELTO_I18N("بڕی گواستنەوە")), {},
                        format::currencyCompactLabel(m_currency));
    m_amount->addAction(icons::readableIcon(kPayments, kBlue, 18), QLineEdit::LeadingPosition);
    // The suffix label is found by its object name after addField() has run. Renaming the field
    // above means renaming it here too.
    m_amountSuffix = findChild<QLabel *>(QStringLiteral("transferAmountSuffix"));
    showSuffix(m_amountSuffix, m_currency);
    // Connected while the warning, the confirm button and the balance labels do not exist yet. The
    // amount must not be changed in the constructor before they are made, since sync() uses them
    // all.
    connect(m_amount, &QLineEdit::textChanged, this, [this] { sync(); });
    m_warning = new QLabel;
    m_warning->setObjectName(QStringLiteral("transferWarning"));
    m_warning->setStyleSheet(QStringLiteral("color: %1;").arg(ink(kRed).name()));
    body()->addWidget(m_warning);
    m_note = addNote(QStringLiteral("transferNote"), t(ZELTO_I18N("تێبینی / هۆکار (ئارەزوومەندانە)")));
    // The balances of the two wallets: side by side with a divider while the panel is at least
    // 470 wide, one under the other below that.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("transferBalances"));
    auto *metrics = new QBoxLayout(QBoxLayout::LeftToRight, panel);
    metrics->setContentsMargins(0, 0, 0, 0);
    // Builds one balance block and hands its two labels back through the pointers. They are left
    // empty here and filled by sync(), which keeps both blocks current.
    const auto metric = [&](const QString &prefix, const QString &caption, const QColor &accent, QLabel **name, QLabel **balance) {
        auto *box = new QWidget;
        box->setObjectName(prefix + QStringLiteral("Metric"));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        QWidget *icon = icons::label(kWalletGlyph, accent, 18);
        icon->setFixedSize(34, 34);
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(tinted(accent, 0.10).name(QColor::HexArgb)));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(label(caption, 0.8, false, ink(kGrey), false));
        Text *nameText = label({}, 0.95, true, {}, false);
        nameText->setObjectName(prefix + QStringLiteral("Name"));
        nameText->setElided(true);
        texts->addWidget(nameText);
        Text *balanceText = label({}, 0.95, true, ink(accent));
        balanceText->setObjectName(prefix + QStringLiteral("Balance"));
        balanceText->setProperty("accent", accent.name());
        texts->addWidget(balanceText);
        row->addLayout(texts, 1);
        *name = nameText;
        *balance = balanceText;
        return box;
    };
    metrics->addWidget(metric(QStringLiteral("transferSource"), t(ZELTO_I18N("باڵانسی نێرەر")), kOrange, &m_sourceName,
                              &m_sourceBalance),
                       1);
    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("transferDivider"));
    divider->setFixedSize(1, 48);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(tinted(kGrey, 0.4).name(QColor::HexArgb)));
    metrics->addWidget(divider, 0, Qt::AlignVCenter);
    metrics->addWidget(metric(QStringLiteral("transferDestination"), t(ZELTO_I18N("باڵانسی وەرگر")), kGreen,
                              &m_destinationName, &m_destinationBalance),
                       1);
    // The divider is a vertical line, which makes sense only between blocks side by side, so it is
    // hidden when they are stacked.
    followWidth(panel, metrics, 470, [divider](bool beside) { divider->setVisible(beside); });
    body()->addWidget(panel);
    QFrame *notice = card(kBlue, QStringLiteral("transferNotice"));
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->addWidget(icons::label(kShield, kBlue, 20));
    noticeRow->addWidget(label(t(ZELTO_I18N("گواستنەوەکە بە دوو تۆماری هاوتا تۆمار دەکرێت: دەرچوون لە صندوقی نێرەر و چوونەژوورەوە بۆ صندوقی وەرگر. کۆی دارایی بەڕێوەبەر ناگۆڕێت.")),
                               0.85),
                         1);
    body()->addWidget(notice);
    m_confirm = addConfirm(QStringLiteral("transferConfirm"), t(ZELTO_I18N("پشتڕاستکردنەوەی گواستنەوە")),
                           kBlue, kSwap);
    m_confirm->setMinimumHeight(52);
    // Runs only now that both lists exist, and before sync(), so the boxes already show the
    // starting pair.
    fillLists();
    // The first call sets the warning, the balances and the disabled confirm button for a field
    // that is still empty.
    sync();
    m_amount->setFocus();
}

// A wallet with no entry in the balance map is taken to hold 0, so nothing can be sent from it.
double ManagerTransferSheet::balanceOf(qint64 id) const
{
    return m_state.managerWalletBalances.value(id, 0);
}

// Gives the typed amount in base units, so that it can be compared with balances: 20 at a rate of
// 1500 is 30000. A currency without a rate yields 0, which keeps the confirm button disabled.
double ManagerTransferSheet::enteredBase() const
{
    const double rate = rateOf(m_state, m_currency);
    return rate > 0 ? parseAmount(m_amount->text(), 0) * rate : 0;
}

// The margin of 0.001 base units lets a wallet be emptied despite rounding in the conversion. With
// a balance of 100, an amount of 100.0005 still passes and 100.002 does not.
bool ManagerTransferSheet::insufficient() const
{
    return enteredBase() > balanceOf(m_source) + 0.001;
}

// Refills both boxes from the wallets copied at opening and then shows m_source and m_destination
// in them. The members hold the truth and the boxes only mirror them, so callers change the
// members first.
void ManagerTransferSheet::fillLists()
{
    for (QComboBox *box : {m_sourceList, m_destinationList}) {
        box->clear();
        for (const ManagerWalletAccount &w : m_wallets)
            box->addItem(ZeltoStoredWords::text(w.name) + QStringLiteral(" • ") + money(m_state, balanceOf(*w.id)), *w.id);
    }
    // Setting an index in code does not emit activated, so this does not call the select methods
    // back and start a loop.
    m_sourceList->setCurrentIndex(m_sourceList->findData(m_source));
    m_destinationList->setCurrentIndex(m_destinationList->findData(m_destination));
}

// Recomputes what depends on the two wallets, the amount and the currency. Whatever changes one of
// them has to call it, or the warning and the button would describe an earlier input.
void ManagerTransferSheet::sync()
{
    const bool short_ = insufficient();
    m_warning->setText(short_ ? shown(QStringLiteral("باڵانسی صندوقی نێرەر بەس نییە.")) : QString());
    m_warning->setVisible(short_);
    // Confirming needs two different wallets, an amount above zero and enough money in the source.
    // An empty field gives 0 and so leaves the button disabled without any warning.
    m_confirm->setEnabled(m_source != m_destination && enteredBase() > 0 && !short_);
    const auto name = [this](qint64 id) {
        for (const ManagerWalletAccount &w : m_wallets)
            if (*w.id == id)
                return ZeltoStoredWords::text(w.name);
        return QString();
    };
    // Wallet names and balances are shown as they come, not looked up as catalogue keys.
    const auto show = [](QLabel *target, const QString &text) {
        if (auto *shownText = qobject_cast<Text *>(target))
            shownText->setProducer([text] { return text; });
        else
            target->setText(text);
    };
    show(m_sourceName, name(m_source));
    show(m_sourceBalance, money(m_state, balanceOf(m_source)));
    show(m_destinationName, name(m_destination));
    show(m_destinationBalance, money(m_state, balanceOf(m_destination)));
}

// Sets the sender and keeps the two sides different. With wallets 1, 2 and 3 and a transfer from 1
// to 2, choosing 2 as sender moves the receiver to 1, the first wallet that is not 2.
void ManagerTransferSheet::selectSource(qint64 id)
{
    m_source = id;
    if (m_destination == m_source)
        for (const ManagerWalletAccount &w : m_wallets)
            if (*w.id != m_source) {
                m_destination = *w.id;
                break;
            }
    fillLists();
    sync();
}

// The mirror case, in which the receiver is chosen and the sender gives way. In a transfer from 1
// to 2, choosing 1 as receiver makes 2 the sender.
void ManagerTransferSheet::selectDestination(qint64 id)
{
    m_destination = id;
    if (m_source == m_destination)
        for (const ManagerWalletAccount &w : m_wallets)
            if (*w.id != m_destination) {
                m_source = *w.id;
                break;
            }
    fillLists();
    sync();
}

// Exchanging the ids keeps them different, so no replacement has to be searched for. The amount
// stays as typed and is judged against the new sender's balance in sync(), which can bring up the
// warning.
void ManagerTransferSheet::swapWallets()
{
    std::swap(m_source, m_destination);
    fillLists();
    sync();
}

QString ManagerTransferSheet::amountText() const { return m_amount->text(); }
QString ManagerTransferSheet::noteText() const { return m_note->toPlainText(); }

// ---- Loan and repayment ----

QList<WalletAccount> ManagerLoanSheet::companyWallets(const AppState &state, const QString &currency)
{
    // Collects the business wallets whose currency code equals the given one exactly, including
    // its case. The page uses this to pick a currency before opening the sheet, and the sheet uses
    // it to fill its list.
    QList<WalletAccount> found;
    for (const WalletAccount &w : state.wallets)
        if (w.id && w.currency == currency)
            found << w;
    return found;
}

ManagerLoanSheet::ManagerLoanSheet(AppState &state, bool borrow, qint64 managerWalletId, const QString &currency,
                                   QWidget *anchor)
    : ManagerSheet(anchor, QStringLiteral("managerLoanSheet")), m_state(state), m_managerWallet(managerWalletId),
      m_currency(currency)
{
    const auto t = [&](const QString &key) {
        return translated(m_state, key);
    };
    // The first matching wallet is preselected, so the member already holds a valid choice if the
    // manager never opens the list. fillCompanyList() at the end then shows it.
    const QList<WalletAccount> first = companyWallets(state, currency);
    if (!first.isEmpty())
        m_companyWallet = *first.first().id;
    addTitle(borrow ? kIn : kOut, kGold,
             borrow ? t(ZELTO_I18N("قەرزکردن لە صندوقی کاروبار"))
                    : t(ZELTO_I18N("دانەوەی قەرز بۆ صندوقی کاروبار")),
             borrow ? t(ZELTO_I18N("ئەمە تەنها دەرگای پەیوەندی نێوان قاسەی تایبەتی بەڕێوەبەر و قاسەی کاروبارە؛ هەردوو لایەن بە یەک Reference تۆمار دەکرێن."))
                    : t(ZELTO_I18N("دانەوە تەنها تا بڕی قەرزی ماوە ڕێگەپێدراوە و لە هەردوو ledger ـدا بە یەک transaction نوێ دەبێتەوە.")));
    body()->addWidget(label(t(ZELTO_I18N("صندوقی بەڕێوەبەر [manager wallet]")),
                            0.9, true));
    // Wallets without an id are skipped in the loop below, as the loan is posted by id.
    QComboBox *managers = choiceBox(QStringLiteral("loanManagerWallet"));
    for (const ManagerWalletAccount &w : state.managerWallets)
        if (w.id)
            managers->addItem(ZeltoStoredWords::text(w.name), *w.id);
    managers->setCurrentIndex(managers->findData(managerWalletId));
    connect(managers, &QComboBox::activated, this, [this, managers](int i) {
        if (i >= 0)
            m_managerWallet = managers->itemData(i).toLongLong();
    });
    body()->addWidget(managers);
    body()->addWidget(label(t(ZELTO_I18N("صندوق / والێتی کاروبار")),
                            0.9, true));
    m_companyList = choiceBox(QStringLiteral("loanCompanyWallet"));
    connect(m_companyList, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            m_companyWallet = m_companyList->itemData(i).toLongLong();
    });
    body()->addWidget(m_companyList);
    body()->addWidget(currencyChooser(state, format::commercialCurrenciesForLanguage(state.language()), m_currency,
                                      [this](const QString &code) {
                                          m_currency = code;
                                          // The suffix label is created after this chooser, so it
                                          // is looked up when a currency is chosen and not
                                          // captured here.
                                          showSuffix(findChild<QLabel *>(QStringLiteral("loanAmountSuffix")), code);
                                          const QList<WalletAccount> wallets = companyWallets(m_state, code);
                                          // The wallet chosen before is in the old currency and
                                          // not in the refilled list, so the first wallet of the
                                          // new currency takes its place before the list is
                                          // filled.
                                          if (!wallets.isEmpty())
                                              m_companyWallet = *wallets.first().id;
                                          fillCompanyList();
                                      }));
    // The amount carries an exchange icon and the short label of its currency.
    m_amount = addField(QStringLiteral("loanAmount"), t(ZELTO_I18N("بڕی پارە")), {}, format::currencyCompactLabel(m_currency));
    m_amount->addAction(icons::readableIcon(kExchange, kGold, 18), QLineEdit::LeadingPosition);
    showSuffix(findChild<QLabel *>(QStringLiteral("loanAmountSuffix")), m_currency);
    // The note here is a single-line field, unlike in the other sheets, which is why noteText()
    // reads it with text().
    m_note = addField(QStringLiteral("loanNote"), t(ZELTO_I18N("تێبینی")));
    addConfirm(QStringLiteral("loanConfirm"),
               borrow ? t(ZELTO_I18N("وەرگرتنی قەرز"))
                      : t(ZELTO_I18N("دانەوەی قەرز")),
               kGold, borrow ? kIn : kOut);
    // Called last because it needs the list, the currency and the preselected wallet to be in
    // place.
    fillCompanyList();
}

// Lists the company wallets of the current currency and shows m_companyWallet among them. The
// currency and the wallet must both be updated before the call, since the box is filled from one
// and its entry chosen by the other.
void ManagerLoanSheet::fillCompanyList()
{
    m_companyList->clear();
    for (const WalletAccount &w : companyWallets(m_state, m_currency))
        m_companyList->addItem(ZeltoStoredWords::text(w.name) + QStringLiteral(" • ")
                                   + GlobalMoneyRuntime::format(m_state.walletBalances.value(*w.id, 0), w.currency)
                                   + QLatin1Char(' ') + w.currency,
                               *w.id);
    m_companyList->setCurrentIndex(m_companyList->findData(m_companyWallet));
}

QString ManagerLoanSheet::amountText() const { return m_amount->text(); }
QString ManagerLoanSheet::noteText() const { return m_note->text(); }
