/*
 * Shows the expense page and the sheet that records a new expense. The page builds its fixed
 * widgets once and then fills them from AppState: refresh() sets the direction, replaces the
 * wallet panel, restyles the chips and refills the list. State and language changes ask m_redraw
 * for that, while a search or a category pick redoes just the part concerned. The sheet keeps the
 * chosen currency, method, wallet and category in members and redraws itself from them. Its save()
 * checks the input, stores the expense and reloads the state, after which _addExpense() picks the
 * message from saved() and reloadFailure().
 */
#include "screens/expenses/expenses_screen.h"
#include "core/clock.h"
#include "core/i18n/service_messages.h"
#include "screens/reports/professional_report_open.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "screens/expenses/expense_rules.h"
#include "screens/wallets/wallet_rules.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/directional_icon.h"
#include "widgets/message_bar.h"
#include "widgets/page_refresh.h"
#include "widgets/text.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace expense_rules;

namespace {

// The raw expense hue. Text drawn in it goes through readableOn() or setInk() first, because the
// plain colour does not suit both a light and a dark ground.
const QColor kRed{0xFF, 0x62, 0x6B};



// The text colour is worked out against the accent at 0.16 over the surface, which is what the
// translucent background looks like once painted. The two 0.16 values belong together: changing
// one alone measures the contrast against a ground that is not there.
QString chipStyle(bool selected)
{
    if (selected)
        return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px; padding: 6px 14px; font-weight: 600; }")
            .arg(tinted(ZeltoColors::accent, 0.16).name(QColor::HexArgb),
                 ZeltoContrast::readableOn(ZeltoColors::accent, ZeltoContrast::overSurface(ZeltoColors::accent, 0.16)).name(), ZeltoColors::accent.name());
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 14px; padding: 6px 14px; }")
        .arg(ZeltoContrast::mutedText().name(), tinted(ZeltoColors::muted, 0.4).name(QColor::HexArgb));
}

// Coloured text is shaded against the panel it ends up on, so it reads in both themes.
QLabel *bold(const QString &text, double scale = 1.0, const QColor &color = {})
{
    auto *label = new QLabel(format::isolateNumbers(text));
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    if (color.isValid())
        access_kit::setInk(label, color, access_kit::inkMinimum(f.pointSizeF()));
    return label;
}

QLabel *muted(const QString &text)
{
    auto *label = new QLabel(format::isolateNumbers(text));
    label->setWordWrap(true);
    access_kit::setInk(label, ZeltoColors::muted, access_kit::inkMinimum(label->font().pointSizeF()));
    return label;
}

// A filled button in the hue, deepened until its white text reads.
QString filledButtonStyle(const QColor &color, int radius, const QString &padding)
{
    // The padding argument is a whole declaration with its own semicolon, such as "padding: 12px
    // 22px;", or empty to leave the padding out. A bare "12px" would break the style sheet.
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: %2px; %3 font-weight: 700; }")
        .arg(ZeltoContrast::fillUnder(color).name())
        .arg(radius)
        .arg(padding);
}

QString walletMoney(double amount, const QString &currency)
{
    return GlobalMoneyRuntime::format(amount, currency) + QLatin1Char(' ') + currency;
}

QColor walletColour(const WalletAccount &wallet)
{
    // The cast keeps the low 32 bits and reads them as alpha, red, green and blue. 4280391411 is
    // 0xFF2196F3, an opaque blue, and the same bits held as the signed value -14575885 give the
    // same colour.
    return QColor::fromRgba(QRgb(quint32(wallet.colorValue)));
}

char16_t walletIcon(const WalletAccount &wallet)
{
    return wallet.kind == QLatin1String("Bank") ? char16_t(0xe84f) : icons::glyph::wallet;
}

} // namespace

// ---- List model and tile ----

void ExpenseListModel::setExpenses(const QList<ExpenseRecord> &expenses, const QVector<int> &shown)
{
    // m_shown holds positions in m_expenses, so both change inside one model reset. Were the view
    // told between the two assignments, a position from the old filter could point past the end of
    // a shorter new list.
    beginResetModel();
    m_expenses = expenses;
    m_shown = shown;
    endResetModel();
}

int ExpenseListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a row is being asked for its children, and a flat list has none. Rows
    // are counted from the filtered positions, not from the whole list.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant ExpenseListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    // The title is the text given to the view and to screen readers. The delegate takes the
    // remaining details straight from the record, so no further roles are needed for painting.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return expenseAt(index.row()).title;
    return {};
}

QSize ExpenseItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The width follows the viewport, so a row fills the list without the frame or scroll bar
    // being counted in. The height is the same for each row, which setUniformItemSizes() on the
    // list relies on. Without a view in the option, the width of its rectangle is used.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    return {view ? view->viewport()->width() : option.rect.width(), kRowHeight};
}

void ExpenseItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The delegate needs the record itself and not just the roles of data(). With a proxy model
    // set on the view this cast would fail and the rows would stay blank.
    const auto *model = qobject_cast<const ExpenseListModel *>(index.model());
    if (!model)
        return;
    const ExpenseRecord &expense = model->expenseAt(index.row());
    const Tag read = tag(expense.note);
    const bool rtl = option.direction == Qt::RightToLeft;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The inset of 3 pixels per side leaves a 6 pixel gap between neighbouring cards, as the rows
    // themselves touch.
    const QRect rect = option.rect.adjusted(3, 3, -3, -3);
    painter->setPen(QPen(isLightTheme ? QColor(0xE1, 0xE5, 0xEC) : QColor(0x2A, 0x36, 0x44), 1));
    painter->setBrush(isLightTheme ? QColor(Qt::white) : QColor(0x10, 0x1A, 0x24));
    painter->drawRoundedRect(rect.adjusted(0, 0, -1, -1), 14, 14);

    const int pad = 10;
    const QRect icon(rtl ? rect.right() - pad - 40 : rect.left() + pad, rect.top() + (rect.height() - 40) / 2, 40, 40);
    QColor tint = kRed;
    tint.setAlphaF(0.14);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawEllipse(icon);
    painter->setFont(icons::font(22));
    const QColor card = isLightTheme ? QColor(Qt::white) : QColor(0x10, 0x1A, 0x24);
    painter->setPen(ZeltoContrast::readableOn(kRed, card, 3.3));
    painter->drawText(icon, Qt::AlignCenter, QString(QChar(char16_t(0xe5d8))));

    // The money column takes at most 300 pixels and otherwise a little under half the card: a card
    // 800 wide gives 300, one 500 wide gives 500 / 2 - 30 = 220.
    const int endWidth = std::min(300, rect.width() / 2 - 30);
    // Body and end column are laid out by hand for both directions and meet without overlapping.
    // Left to right, with the card from 0 to 499 and an end column of 220, the icon covers 10 to
    // 49, the body starts at 59 and is 499 - 49 - 20 - 220 = 210 wide, so it stops at 268 and the
    // end column starts at 269.
    const QRect body = rtl ? QRect(rect.left() + pad + endWidth, rect.top() + pad, icon.left() - rect.left() - 2 * pad - endWidth, rect.height() - 2 * pad)
                           : QRect(icon.right() + pad, rect.top() + pad, rect.right() - icon.right() - 2 * pad - endWidth, rect.height() - 2 * pad);
    const QRect end = rtl ? QRect(rect.left() + pad, rect.top() + pad, endWidth, rect.height() - 2 * pad)
                          : QRect(rect.right() - pad - endWidth, rect.top() + pad, endWidth, rect.height() - 2 * pad);
    // Both columns share this height for their three lines, which keeps the title level with the
    // amount, the category with the converted sum and the note with the date.
    const int line = body.height() / 3;
    const auto draw = [&](const QRect &r, const QString &text, bool atEnd) {
        // The body is aligned to the reading start and the money to the reading end. On a
        // left-to-right page that is left for the body and right for the money; on a right-to-left
        // page both flip.
        const bool right = rtl != atEnd;
        // The side is already chosen from the reading direction: it must not be mirrored again.
        painter->drawText(r, int(Qt::AlignVCenter) | int(Qt::AlignAbsolute) | int(right ? Qt::AlignRight : Qt::AlignLeft),
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
    };
    QFont base = option.font;
    QFont strong = base;
    strong.setBold(true);
    painter->setFont(strong);
    painter->setPen(isLightTheme ? QColor(0x14, 0x1C, 0x26) : ZeltoColors::lightText);
    draw(QRect(body.left(), body.top(), body.width(), line), expense.title, false);
    QFont small = base;
    small.setPointSizeF(base.pointSizeF() * 0.85);
    painter->setFont(small);
    painter->setPen(ZeltoContrast::mutedText());
    draw(QRect(body.left(), body.top() + line, body.width(), line),
         format::isolateNumbers(categoryLabel(read.category) + QStringLiteral(" • ") + ZeltoStoredWords::text(read.method)
                                + QStringLiteral(" • ") + expense.currency),
         false);
    if (!read.note.isEmpty())
        draw(QRect(body.left(), body.top() + 2 * line, body.width(), line), read.note, false);

    painter->setFont(strong);
    painter->setPen(ZeltoContrast::readableOn(kRed, card));
    // The main figure is given the rate stored with the expense, while the smaller one below is
    // given the page's present usdRate. The two can therefore rest on different rates for an older
    // expense.
    draw(QRect(end.left(), end.top(), end.width(), line),
         format::signedAmount(QStringLiteral("- "), format::transactionMoney(expense.amount, expense.currency, expense.exchangeRate)), true);
    painter->setFont(small);
    painter->setPen(ZeltoContrast::mutedText());
    draw(QRect(end.left(), end.top() + line, end.width(), line), format::dualMoney(expense.amount, m_state.usdRate), true);
    draw(QRect(end.left(), end.top() + 2 * line, end.width(), line), format::dateTimeText(expense.date), true);
    painter->restore();
}

// ---- ExpensesScreen ----

ExpensesScreen::ExpensesScreen(AppState &state, std::optional<qint64> presetWalletId, QWidget *parent)
    : QWidget(parent), m_state(state), m_preset(presetWalletId), m_category(kAllCategories)
{
    setObjectName(QStringLiteral("expensesScreen"));
    // The widgets must exist before refresh() fills them. m_redraw comes after both, and
    // changeEvent() tests it so that a language event arriving earlier is not acted on.
    buildStaticParts();
    refresh();
    m_redraw = new PageRefresh(this, [this] { refresh(); });
    connect(&m_state, &AppState::changed, this, [this] {
        // A change signalled while loading is set is dropped and not kept for later, so the page
        // depends on another signal once loading has ended.
        if (!m_state.loading)
            m_redraw->request();
    });
}

QString ExpensesScreen::lang() const
{
    return m_state.language();
}

void ExpensesScreen::buildStaticParts()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // Without this the content would keep its own size and not follow the width of the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 110);
    column->setSpacing(12);

    // 1. Header.
    auto *header = new QHBoxLayout;
    auto *back = new QPushButton;
    back->setObjectName(QStringLiteral("expensesBackButton"));
    icons::setButtonIcon(back, icons::directional(icons::glyph::arrowBack), ZeltoColors::accent, 22);
    connect(back, &QPushButton::clicked, this, &ExpensesScreen::closeRequested);
    header->addWidget(back);
    auto *titles = new QVBoxLayout;
    auto *title = new Text(QStringLiteral("خەرجی و صندوق"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.35);
    title->setFont(f);
    titles->addWidget(title);
    auto *subtitle = new Text(QStringLiteral("تۆمار، چاودێری و پۆلێنکردنی خەرجییەکانی کاروبار"));
    subtitle->setProperty("role", QStringLiteral("muted"));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *reload = new QPushButton;
    reload->setObjectName(QStringLiteral("expensesRefreshButton"));
    icons::setButtonIcon(reload, icons::glyph::refresh, ZeltoColors::accent, 22);
    connect(reload, &QPushButton::clicked, this, [this] { m_state.reload(); });
    header->addWidget(reload);
    auto *pdf = new QPushButton;
    pdf->setObjectName(QStringLiteral("expensePdfButton"));
    icons::setButtonIcon(pdf, icons::glyph::receiptLong, ZeltoColors::accent, 22);
    pdf->setToolTip(tr_(QStringLiteral("کشف حسابی خەرجی / PDF")));
    connect(pdf, &QPushButton::clicked, this, [this] {
        // The signal goes out before the report is opened, so listeners hear of the request first.
        Q_EMIT expenseReportRequested();
        openProfessionalReport(this, ProfessionalReportKind::expenses, m_state);
    });
    header->addWidget(pdf);
    column->addLayout(header);

    // 2. Wallet control panel.
    m_panelBox = new QVBoxLayout;
    column->addLayout(m_panelBox);

    // 3. Search.
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("expenseSearch"));
    m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ناو یان تێبینی خەرجی...")));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(icons::readableIcon(icons::glyph::search, ZeltoColors::muted, 20), QLineEdit::LeadingPosition);
    // Each edit runs the filter again but leaves the wallet panel alone, so its combo box is not
    // rebuilt while someone types.
    connect(m_search, &QLineEdit::textChanged, this, &ExpensesScreen::refreshList);
    column->addWidget(m_search);

    // 4. Category chips.
    auto *strip = new QScrollArea;
    strip->setWidgetResizable(true);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(52);
    m_chipRow = new QWidget;
    auto *chips = new QHBoxLayout(m_chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    // The "all" entry is not one of categories(), as no expense is meant to be filed under it. It
    // is put in front here just for the filter.
    QStringList all{kAllCategories};
    all += categories();
    for (const QString &category : all) {
        // The label is a function, and it asks for the category's name without fixing a language,
        // so calling it again after a switch gives the new name. The stored word goes into the
        // "category" property, which refreshChips() compares with m_category.
        auto *chip = new TextButton([category] { return categoryLabel(category); });
        chip->setObjectName(QStringLiteral("categoryChip"));
        chip->setProperty("category", category);
        // A click on a checkable button toggles it by itself. refreshChips() then sets the state
        // again from m_category, so clicking the chosen chip leaves it checked.
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, category] { chooseCategory(category); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    strip->setWidget(m_chipRow);
    column->addWidget(strip);

    // 5. Heading and summary.
    auto *heading = new Text(QStringLiteral("لیستی خەرجییەکان"));
    heading->setFont(f);
    column->addWidget(heading);
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("expenseSummary"));
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);

    // 6. The list, or the placeholder.
    m_empty = new EmptyState(0xe22b, QStringLiteral("هیچ خەرجییەک نەدۆزرایەوە"));
    m_empty->setObjectName(QStringLiteral("expensesEmpty"));
    column->addWidget(m_empty);
    m_model = new ExpenseListModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("expenseList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ExpenseItemDelegate(m_state, m_list));
    // Lets the view measure one row and use that size for the rest, which spares a size request
    // per expense. It holds as long as the delegate keeps one fixed height.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    // Rows are as wide as the list: nothing of a row hides beyond its reading end.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows take their width from the viewport, so they have to be laid out again when the list
    // is resized.
    m_list->setResizeMode(QListView::Adjust);
    // Keeps six rows in view on a low window; the page around the list scrolls instead of
    // squeezing it.
    m_list->setMinimumHeight(ExpenseItemDelegate::kRowHeight * 6);
    column->addWidget(m_list, 1);

    // 7. The floating new-expense button.
    auto *add = new TextButton(QStringLiteral("خەرجی نوێ"));
    add->setObjectName(QStringLiteral("newExpenseButton"));
    icons::setButtonIcon(add, icons::glyph::add, Qt::white, 20);
    add->setStyleSheet(filledButtonStyle(kRed, 22, QStringLiteral("padding: 12px 22px;")));
    connect(add, &QPushButton::clicked, this, [this] { _addExpense(); });
    // The button is added to the outer layout and not to the scrolled content, so it stays in
    // place while the page scrolls.
    auto *floating = new QHBoxLayout;
    floating->addStretch(1);
    floating->addWidget(add);
    outer->addLayout(floating);
    // Replaces the zero margins set at the start, so the button stands 16 pixels off the right and
    // bottom edges. The scroll area is held by the same layout and moves in with it.
    outer->setContentsMargins(0, 0, 16, 16);
}

void ExpensesScreen::chooseCategory(const QString &category)
{
    // The member is set first because both calls below read it. The panel does not depend on the
    // category and is left as it is.
    m_category = category;
    refreshChips();
    refreshList();
}

void ExpensesScreen::watchWallet(qint64 walletId)
{
    // The choice outlives a refresh. If the wallet later disappears from the state, panelWallet()
    // falls back to the first one while m_watched keeps the old id, so the wallet is shown again
    // should it return.
    m_watched = walletId;
    refreshPanel();
}

void ExpensesScreen::refresh()
{
    // The direction is set on the page itself and inherited by its children. The delegate also
    // receives it, through option.direction, and mirrors the rows by it.
    setLayoutDirection(ZeltoI18n::isRtl(lang()) ? Qt::RightToLeft : Qt::LeftToRight);
    refreshPanel();
    refreshChips();
    refreshList();
}

void ExpensesScreen::refreshChips()
{
    for (auto *chip : m_chipRow->findChildren<QPushButton *>(QStringLiteral("categoryChip"))) {
        // The comparison uses the stored word and not the visible label, so it holds in any
        // language.
        const bool on = chip->property("category").toString() == m_category;
        chip->setChecked(on);
        chip->setStyleSheet(chipStyle(on));
    }
}

void ExpensesScreen::refreshList()
{
    const QList<ExpenseRecord> &expenses = m_state.expenses;
    // The same list goes into the filter, the sums and the model. The positions in shown would
    // mean other expenses in a different list, so the three must not be fed from separate reads of
    // the state.
    const QVector<int> shown = shownExpenses(expenses, m_search->text(), m_category);
    const QString language = lang();
    m_summary->setText(format::isolateNumbers(summaryLine(int(shown.size()), int(expenses.size()),
                                   format::localizedDualMoney(sum(expenses, shown), m_state.usdRate, language, m_state.tomanPerUsd),
                                   format::localizedDualMoney(sum(expenses), m_state.usdRate, language, m_state.tomanPerUsd),
                                   language)));
    m_model->setExpenses(expenses, shown);
    // Exactly one of the placeholder and the list is visible. The placeholder appears for an empty
    // register as well as for a filter that matches nothing.
    m_empty->setVisible(shown.isEmpty());
    m_list->setVisible(!shown.isEmpty());
}

void ExpensesScreen::refreshPanel()
{
    // The panel is built anew and not updated, since its colour, texts and button depend on the
    // wallet. This can run inside the signal of the old panel's own combo box, by way of
    // watchWallet(), so the old panel must not be deleted on the spot.
    retireWidget(m_panel);
    const QString language = lang();
    // Dropping wallets without an id here is what allows *wallet->id and *w.id to be read further
    // down without a test.
    QList<WalletAccount> wallets;
    for (const WalletAccount &w : m_state.wallets)
        if (w.id)
            wallets << w;
    // Until a wallet is chosen the panel shows the first wallet of the list.
    const std::optional<WalletAccount> wallet = panelWallet(wallets, m_watched);
    const QColor colour = wallet ? walletColour(*wallet) : kRed;
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("expenseHero"));
    panel->setStyleSheet(QStringLiteral("QFrame#expenseHero { background: %1; border: 1px solid %2; border-radius: 20px; }")
                             .arg(tinted(colour, 0.07).name(QColor::HexArgb), tinted(colour, 0.4).name(QColor::HexArgb)));
    // Names the same tint that the style sheet paints, so that coloured text inside is shaded
    // against the real ground. The 0.07 here and in the style sheet have to change together.
    access_kit::setGround(panel, tinted(colour, 0.07));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *head = new QHBoxLayout;
    QLabel *walletMark = icons::label(icons::glyph::wallet, colour, 26);
    access_kit::inkIcon(walletMark, colour);
    head->addWidget(walletMark);
    auto *titles = new QVBoxLayout;
    titles->addWidget(bold(tr_(QStringLiteral("کۆنترۆڵی خەرجی و والێت"))));
    titles->addWidget(muted(tr_(QStringLiteral("داتای ڕاستەوخۆی والێتی پارەدان"))));
    head->addLayout(titles, 1);
    auto *count = new QLabel(format::isolateNumbers(recordCount(int(m_state.expenses.size()), language)));
    count->setObjectName(QStringLiteral("heroCount"));
    head->addWidget(count);
    layout->addLayout(head);
    if (!wallet) {
        auto *hint = muted(tr_(QStringLiteral("سەرەتا والێتێک دروست بکە بۆ تۆمارکردنی خەرجی.")));
        hint->setObjectName(QStringLiteral("heroNoWallet"));
        layout->addWidget(hint);
    } else {
        // Copied out because the button's handler runs long after the local wallet is gone; the
        // lambda captures this number by value.
        const qint64 id = *wallet->id;
        layout->addWidget(new QLabel(tr_(QStringLiteral("والێتی چاودێری خەرجی"))));
        auto *choice = new QComboBox;
        choice->setObjectName(QStringLiteral("heroWalletChoice"));
        for (const WalletAccount &w : wallets)
            choice->addItem(format::isolateNumbers(ZeltoStoredWords::text(w.name) + QStringLiteral(" • ") + ZeltoStoredWords::text(w.kind)), *w.id);
        choice->setCurrentIndex(choice->findData(id));
        // The activated signal comes from a choice made by the user and not from
        // setCurrentIndex(), so selecting the present wallet while building does not start another
        // rebuild.
        connect(choice, &QComboBox::activated, this, [this, choice](int index) { watchWallet(choice->itemData(index).toLongLong()); });
        layout->addWidget(choice);
        auto *strip = new QHBoxLayout;
        QLabel *kindMark = icons::label(walletIcon(*wallet), colour, 24);
        access_kit::inkIcon(kindMark, colour);
        strip->addWidget(kindMark);
        auto *names = new QVBoxLayout;
        names->addWidget(bold(ZeltoStoredWords::text(wallet->name)));
        names->addWidget(muted(ZeltoStoredWords::text(wallet->kind)
                               + ZeltoI18n::pick(QStringLiteral(" • باڵانسی ڕاستەوخۆ"), QStringLiteral(" • الرصيد المباشر"),
                                                 QStringLiteral(" • موجودی زنده"), QStringLiteral(" • live balance"),
                                                 QStringLiteral(" • canlı bakiye"), language)));
        strip->addLayout(names, 1);
        // A wallet without an entry in the balances counts as 0. A negative balance is shown in
        // red in place of the wallet's own colour.
        const double balance = m_state.walletBalances.value(id, 0);
        auto *balanceText = bold(walletMoney(balance, wallet->currency), 1.2, balance < 0 ? kRed : colour);
        balanceText->setObjectName(QStringLiteral("heroBalance"));
        strip->addWidget(balanceText);
        layout->addLayout(strip);
        // The figures cover the movements now loaded in the state, with the day taken from the
        // application's clock. They are already in the wallet's currency, so walletMoney() can put
        // the wallet's code beside them.
        const PanelFigures figures = panelFigures(m_state.walletTransactions, id, core::Clock::now().date());
        auto *values = new QHBoxLayout;
        const std::tuple<const char *, QString, double, QColor> cells[] = {
            {"heroToday", tr_(QStringLiteral("خەرجی ئەمڕۆ")), figures.today, kRed},
            {"heroTotal", tr_(QStringLiteral("کۆی خەرجی والێت")), figures.total, ZeltoColors::orange},
        };
        for (const auto &[name, caption, amount, tone] : cells) {
            auto *cell = new QVBoxLayout;
            cell->addWidget(muted(caption));
            auto *value = bold(walletMoney(amount, wallet->currency), 1.0, tone);
            value->setObjectName(QString::fromLatin1(name));
            // The figure reads left to right; it still stands under its caption on a right-to-left page.
            value->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (ZeltoI18n::isRtl(language) ? Qt::AlignRight : Qt::AlignLeft));
            cell->addWidget(value);
            values->addLayout(cell);
        }
        layout->addLayout(values);
        auto *button = new QPushButton(format::isolateNumbers(
            ZeltoI18n::pick(QStringLiteral("خەرجی نوێ لە "), QStringLiteral("مصروف جديد من "), QStringLiteral("هزینه جدید از "),
                            QStringLiteral("New expense from "), QStringLiteral("Yeni gider: "), language)
            + ZeltoStoredWords::text(wallet->name)));
        button->setObjectName(QStringLiteral("heroNewExpenseButton"));
        button->setMinimumHeight(44);
        button->setStyleSheet(filledButtonStyle(colour, 14, {}));
        // This button starts the sheet with the wallet shown in the panel. The floating one passes
        // nothing, and _addExpense() then falls back to the wallet the page was opened with.
        connect(button, &QPushButton::clicked, this, [this, id] { _addExpense(id); });
        layout->addWidget(button);
    }
    // Remembered so that the next refresh can take this panel away before it adds another;
    // otherwise panels would pile up in the box.
    m_panel = panel;
    m_panelBox->addWidget(panel);
}

void ExpensesScreen::_addExpense(std::optional<qint64> presetWalletId)
{
    QPointer<ExpensesScreen> guard(this);
    // An id from the caller goes before the one the page was opened with. Either is a wish: the
    // sheet drops it when the wallet does not have the currency it opens in.
    NewExpenseSheet sheet(m_state, presetWalletId ? presetWalletId : m_preset, this);
    sheet.exec();
    if (!guard || !sheet.saved())
        return;
    // The expense is stored in both branches. A failed reload gets its own message, so the user
    // does not take it for a failed save and enter the expense twice.
    if (sheet.reloadFailure().isEmpty())
        MessageBar::show(this, QStringLiteral("خەرجی تۆمار کرا و حسابات/صندوق نوێکرانەوە."));
    else
        MessageBar::showRaw(this, tr_(QStringLiteral("خەرجی تۆمار کرا، بەڵام لیستەکان نوێ نەکرانەوە:")) + QLatin1Char(' ')
                                      + sheet.reloadFailure(),
                            true);
}

void ExpensesScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt can deliver change events while the constructor is still running, when m_redraw is not
    // yet set. The placeholder is a plain string in the line edit, so it has to be translated
    // again here; refresh() does not touch it.
    if (event->type() == QEvent::LanguageChange && m_redraw) {
        m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ناو یان تێبینی خەرجی...")));
        m_redraw->request();
    }
}

void ExpensesScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        m_state.reload();
        // Returning without calling the base class keeps the key from being passed on to the
        // parent widget.
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- NewExpenseSheet ----

NewExpenseSheet::NewExpenseSheet(AppState &state, std::optional<qint64> presetWalletId, QWidget *parent)
    : wallet_sheets::WalletSheet(state, tr_(QStringLiteral("تۆمارکردنی خەرجی نوێ")),
                                 tr_(QStringLiteral("خەرجییەکە ڕاستەوخۆ لە حسابات و باڵانسی صندوق کەم دەکرێتەوە.")), parent)
    , m_currency(format::primaryLocalCurrencyForLanguage(state.language()))
    , m_category(kGeneral)
{
    setObjectName(QStringLiteral("newExpenseSheet"));
    const QList<WalletAccount> offered = currencyWallets(m_state.wallets, m_currency);
    // A preset wallet counts only when it has the currency the sheet opens in. With a sheet in
    // IQD, a preset dollar wallet is passed over and the wallet is chosen by payment method
    // instead.
    const bool presetOffered = presetWalletId && std::any_of(offered.begin(), offered.end(), [&](const WalletAccount &w) {
        return w.id == presetWalletId;
    });
    m_walletId = presetOffered ? presetWalletId : preferredWalletId(offered, m_method);

    m_title = addField("expenseTitleField", tr_(QStringLiteral("ناوی خەرجی")), tr_(QStringLiteral("نمونە: کرێی دوکان")));
    // The segments sit in a widget of their own because refresh() finds them as the buttons inside
    // it. Another button placed in this row would be styled and checked as if it were a currency.
    m_currencyRow = new QWidget;
    auto *segments = new QHBoxLayout(m_currencyRow);
    segments->setContentsMargins(0, 0, 0, 0);
    for (const QString &code : format::commercialCurrenciesForLanguage(m_state.language())) {
        auto *segment = new QPushButton(format::currencyCompactLabel(code));
        segment->setObjectName(QStringLiteral("expenseCurrency_") + code);
        segment->setProperty("code", code);
        segment->setCheckable(true);
        icons::setButtonIcon(segment, code == QLatin1String("USD") ? icons::glyph::dollar : icons::glyph::wallet, ZeltoColors::accent, 18);
        connect(segment, &QPushButton::clicked, this, [this, code] { chooseCurrency(code); });
        segments->addWidget(segment);
    }
    m_body->addWidget(m_currencyRow);
    auto *rateLine = muted(format::localizedLiveExchangeRate(m_state.language(), m_state.tomanPerUsd, m_state.usdRate));
    rateLine->setObjectName(QStringLiteral("expenseRateLine"));
    m_body->addWidget(rateLine);
    // The suffix label comes back through the last argument and stays without a currency until
    // refresh() writes the chosen one into it.
    m_amount = addField("expenseAmountField", tr_(QStringLiteral("بڕی پارە")), {}, {}, &m_amountSuffix);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Enter in the name goes on to the amount.
    connect(m_title, &QLineEdit::returnPressed, m_amount, [amount = m_amount] { amount->setFocus(Qt::TabFocusReason); });
    m_categoryChoice = addChoice("expenseCategoryChoice", tr_(QStringLiteral("پۆلی خەرجی")));
    // The visible name is in the page's language and the item data is the stored word. Reading the
    // data back is what keeps the saved category independent of the language.
    for (const QString &category : categories())
        m_categoryChoice->addItem(categoryLabel(category, m_state.language()), category);
    connect(m_categoryChoice, &QComboBox::activated, this,
            [this](int index) { chooseCategory(m_categoryChoice->itemData(index).toString()); });

    m_body->addWidget(bold(tr_(QStringLiteral("سەرچاوەی پارەدان"))));
    // Ties a payment method to its colour and icon. The method text is also the value that is
    // saved and compared with walletMethod(), so it has to be spelled as that function returns it;
    // otherwise no wallet would be found for it.
    struct MethodLook
    {
        const char *method;
        QColor colour;
        char16_t icon;
    };
    const MethodLook looks[] = {{"Cash", ZeltoColors::accent, 0xef63},
                                {"FastPay", ZeltoColors::green, 0xe325},
                                {"FIB", ZeltoColors::blue, 0xe84f},
                                {"K-Card", ZeltoColors::purple, 0xe870}};
    QList<QWidget *> cells;
    for (const MethodLook &look : looks) {
        const QString method = QString::fromLatin1(look.method);
        auto *cell = new QPushButton(method);
        cell->setObjectName(QStringLiteral("method_") + method);
        cell->setProperty("method", method);
        // Kept on the button so that refresh() can restyle a cell without this local table, which
        // is gone once the constructor returns.
        cell->setProperty("accent", look.colour);
        cell->setCheckable(true);
        cell->setMinimumHeight(52);
        icons::setButtonIcon(cell, look.icon, look.colour, 20);
        connect(cell, &QPushButton::clicked, this, [this, method] { chooseMethod(method); });
        cells << cell;
    }
    // The cells become the grid's children, and refresh() looks for them there by type. As in the
    // currency row, no unrelated button belongs inside.
    m_methodGrid = new wallet_sheets::ResponsiveGrid(cells, 540, 4);
    m_body->addWidget(m_methodGrid);

    auto *walletRow = new QHBoxLayout;
    m_walletChoice = new QComboBox;
    m_walletChoice->setObjectName(QStringLiteral("expenseWalletChoice"));
    connect(m_walletChoice, &QComboBox::activated, this, [this](int index) { chooseWallet(m_walletChoice->itemData(index).toLongLong()); });
    m_body->addWidget(new QLabel(tr_(QStringLiteral("والێتی پارەدان"))));
    walletRow->addWidget(m_walletChoice, 1);
    m_walletMark = new QLabel;
    m_walletMark->setObjectName(QStringLiteral("expenseWalletMark"));
    walletRow->addWidget(m_walletMark);
    m_body->addLayout(walletRow);
    m_body->addWidget(muted(tr_(QStringLiteral("تەنها صندوقی هەمان دراوی خەرجی پیشان دەدرێت."))));

    m_preview = new QFrame;
    m_preview->setObjectName(QStringLiteral("walletPaymentPreview"));
    auto *previewRow = new QHBoxLayout(m_preview);
    m_previewIcon = new QLabel;
    m_previewIcon->setObjectName(QStringLiteral("previewIcon"));
    previewRow->addWidget(m_previewIcon);
    m_previewCaption = new QLabel;
    m_previewCaption->setObjectName(QStringLiteral("previewCaption"));
    m_previewCaption->setWordWrap(true);
    m_previewBalance = bold(QString());
    m_previewBalance->setObjectName(QStringLiteral("previewBalance"));
    previewRow->addWidget(m_previewCaption, 1);
    previewRow->addWidget(m_previewBalance);
    m_body->addWidget(m_preview);

    m_note = addNote("expenseNoteField", tr_(QStringLiteral("تێبینی")));
    auto *save = addButton("saveExpenseButton", tr_(QStringLiteral("تۆمارکردنی خەرجی")), kRed);
    icons::setButtonIcon(save, 0xe161, Qt::white, 20);
    connect(save, &QPushButton::clicked, this, &NewExpenseSheet::save);
    m_body->addStretch(1);
    // The wallet box has to be filled before refresh() looks up m_walletId in it. The other way
    // round the lookup would find nothing and the box would show no selection.
    refreshWallets();
    refresh();
}

void NewExpenseSheet::chooseCurrency(const QString &code)
{
    m_currency = code;
    // The old wallet has another currency as a rule, so a new one is picked from those that match.
    // Without such a wallet the id becomes empty, the preview hides and save() asks for a wallet.
    m_walletId = preferredWalletId(currencyWallets(m_state.wallets, m_currency), m_method);
    refreshWallets();
    refresh();
}

void NewExpenseSheet::chooseMethod(const QString &method)
{
    m_method = method;
    // This replaces a wallet chosen by hand. When none suits the method, the first wallet of the
    // currency is taken, and the mark beside the box shows that the two do not agree.
    m_walletId = preferredWalletId(currencyWallets(m_state.wallets, m_currency), m_method);
    refreshWallets();
    refresh();
}

void NewExpenseSheet::chooseWallet(qint64 walletId)
{
    // The method stays as it was, so a user can pay from a wallet whose name suggests another
    // method. The list of wallets has not changed either and needs no refill.
    m_walletId = walletId;
    refresh();
}

void NewExpenseSheet::chooseCategory(const QString &category)
{
    m_category = category;
    refresh();
}

void NewExpenseSheet::refreshWallets()
{
    // Clearing also loses the selection, so each caller follows with refresh(), which selects
    // m_walletId again.
    m_walletChoice->clear();
    for (const WalletAccount &w : currencyWallets(m_state.wallets, m_currency))
        m_walletChoice->addItem(format::isolateNumbers(ZeltoStoredWords::text(w.name) + QStringLiteral(" • ")
                                                       + walletMoney(m_state.walletBalances.value(*w.id, 0), w.currency)),
                                *w.id);
}

void NewExpenseSheet::refresh()
{
    for (auto *segment : m_currencyRow->findChildren<QPushButton *>()) {
        const bool on = segment->property("code").toString() == m_currency;
        // The click has already toggled the button by itself. Setting the state from m_currency
        // puts that right, so the chosen currency cannot be switched off by a second click.
        segment->setChecked(on);
        segment->setStyleSheet(chipStyle(on));
    }
    for (auto *cell : m_methodGrid->findChildren<QPushButton *>()) {
        const bool on = cell->property("method").toString() == m_method;
        const QColor accent = cell->property("accent").value<QColor>();
        cell->setChecked(on);
        // The text is built from the method property and not from the present caption, so the tick
        // is not added again on each refresh.
        cell->setText(ZeltoStoredWords::text(cell->property("method").toString()) + (on ? QStringLiteral("  ✓") : QString()));
        cell->setStyleSheet(on ? QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px; font-weight: 700; }")
                                     .arg(tinted(accent, 0.14).name(QColor::HexArgb),
                                          ZeltoContrast::readableOn(accent, ZeltoContrast::overSurface(accent, 0.14)).name(), accent.name())
                               : QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px; }")
                                     .arg(tinted(ZeltoColors::muted, 0.4).name(QColor::HexArgb)));
    }
    m_amountSuffix->setText(format::currencyCompactLabel(m_currency));
    m_categoryChoice->setCurrentIndex(m_categoryChoice->findData(m_category));
    // An index of -1 clears the selection, which is also what findData() returns for an id that is
    // not in the box.
    m_walletChoice->setCurrentIndex(m_walletId ? m_walletChoice->findData(*m_walletId) : -1);
    const WalletAccount *wallet = nullptr;
    // The pointer leads into the state's own list and is good for this call; it must not be kept
    // past a reload, which can replace that list.
    for (const WalletAccount &w : m_state.wallets)
        if (m_walletId && w.id == m_walletId)
            wallet = &w;
    m_walletMark->setVisible(wallet);
    m_preview->setVisible(wallet);
    // Without a wallet the mark and the preview are already hidden, and the lines below would read
    // through a null pointer.
    if (!wallet)
        return;
    // A mismatch changes the icon beside the wallet box and nothing else: save() does not ask
    // whether method and wallet agree.
    const bool agrees = walletMethod(*wallet) == m_method;
    m_walletMark->setProperty("agrees", agrees);
    icons::setLabelGlyph(m_walletMark, agrees ? icons::glyph::verified : char16_t(0xe429), ZeltoColors::accent, 18);
    const QColor colour = walletColour(*wallet);
    const bool bank = wallet->kind == QLatin1String("Bank");
    m_previewIcon->setProperty("bank", bank);
    icons::setLabelGlyph(m_previewIcon, bank ? char16_t(0xe84f) : icons::glyph::wallet, colour, 22);
    m_preview->setStyleSheet(QStringLiteral("QFrame#walletPaymentPreview { background: %1; border-radius: 14px; }")
                                 .arg(tinted(colour, 0.14).name(QColor::HexArgb)));
    const QString name = ZeltoStoredWords::text(wallet->name);
    m_previewCaption->setText(format::isolateNumbers(ZeltoI18n::pick(
        QStringLiteral("باڵانسی بەردەستی ") + name, QStringLiteral("الرصيد المتاح في ") + name, QStringLiteral("موجودی در دسترس ") + name,
        name + QStringLiteral(" available balance"), name + QStringLiteral(" kullanılabilir bakiye"), lang())));
    m_previewBalance->setText(walletMoney(m_state.walletBalances.value(*wallet->id, 0), wallet->currency));
}

void NewExpenseSheet::save()
{
    const QString language = lang();
    const double amount = wallet_rules::readAmount(m_amount->text());
    const double rate = format::baseRateForCurrency(m_currency, m_state.tomanPerUsd, m_state.usdRate);
    const bool base = m_currency == GlobalMoneyRuntime::baseCurrency();
    // The expense is stored in base units: 25 USD at a rate of 1310 become 32750. The factor of 1
    // for a missing rate merely keeps the arithmetic harmless, as the rate test further down
    // refuses such a save.
    const double baseAmount = amount * (base || !(rate > 0) ? 1 : rate);
    const QString title = m_title->text().trimmed();
    // Written as !(amount > 0) so that a value that is not a number is refused as well; amount <=
    // 0 would be false for it. The finite test adds infinity to what is refused.
    if (title.isEmpty() || !std::isfinite(amount) || !(amount > 0)) {
        MessageBar::show(this, QStringLiteral("ناوی خەرجی و بڕی دروست پێویستن."));
        return;
    }
    const WalletAccount *wallet = nullptr;
    for (const WalletAccount &w : m_state.wallets)
        if (m_walletId && w.id == m_walletId)
            wallet = &w;
    if (!wallet) {
        MessageBar::show(this, QStringLiteral("تکایە والێتی پارەدان هەڵبژێرە."));
        return;
    }
    // The typed amount is compared, not baseAmount, because wallet and expense share one currency.
    // With 25 USD in the wallet, 25 passes and 30 is refused; comparing 32750 with 25 would refuse
    // both. A wallet without a balance entry counts as empty.
    if (amount > m_state.walletBalances.value(*wallet->id, 0)) {
        // The seeded wallets are stored under English words ("Cash • IQD"): named in the page's language.
        const QString name = ZeltoStoredWords::text(wallet->name, language);
        showMessage(ZeltoI18n::pick(QStringLiteral("باڵانسی ") + name + QStringLiteral(" بۆ ئەم خەرجییە بەس نییە."),
                                    QStringLiteral("رصيد ") + name + QStringLiteral(" غير كافٍ لهذا المصروف."),
                                    QStringLiteral("موجودی ") + name + QStringLiteral(" برای این هزینه کافی نیست."),
                                    name + QStringLiteral(" does not have enough balance for this expense."), name + QStringLiteral(" bu gider için yeterli bakiyeye sahip değil."), language));
        return;
    }
    // The test also applies to the base currency, since the rate is stored with the expense even
    // where the amount was not multiplied by it.
    if (!(rate > 0)) {
        showMessage(tr_(QStringLiteral("نرخی")) + QLatin1Char(' ') + m_currency + QLatin1Char(' ') + tr_(QStringLiteral("دیاری نەکراوە.")));
        return;
    }
    QPointer<NewExpenseSheet> guard(this);
    try {
        ExpenseInput input;
        input.title = title;
        input.amount = baseAmount;
        // The stored wallet name goes into the note, not the translated one, so the text does not
        // depend on the language of the day. Category and method are also passed as separate
        // fields, but the list reads them back from this tag.
        input.note = composeNote(m_category, m_method, wallet->name, m_note->toPlainText());
        input.category = m_category;
        input.paymentMethod = m_method;
        input.walletId = *wallet->id;
        input.currency = m_currency;
        input.exchangeRate = rate;
        m_state.database.addExpense(input);
    } catch (const std::exception &error) {
        // m_saved is not set on this path and the sheet stays open, so the typed values are still
        // there for another try.
        if (guard)
            showMessage(ZeltoServiceMessages::shown(error));
        return;
    }
    // The expense is stored: the sheet closes even when the lists cannot be read again, so it is
    // not recorded a second time.
    m_saved = true;
    // A try block of its own keeps a failed reload apart from a failed save. The message is held
    // in m_reloadFailure for the page to show after the sheet has closed. The wallet pointer from
    // above is not used from here on, as the reload can replace the list it leads into.
    try {
        m_state.reload();
    } catch (const std::exception &error) {
        m_reloadFailure = ZeltoServiceMessages::shown(error);
    }
    if (guard)
        accept();
}
