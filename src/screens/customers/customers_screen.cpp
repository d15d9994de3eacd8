/*
 * Lists the customers as cards and leads from each card to its statement, payment collection,
 * editing and deletion. readOpenDebts() works out what customers owe and who can be collected
 * from, and rebuild() then makes the list from those results, the records in m_state and the
 * search text. Adding, editing and deleting pass through store(), which writes, reloads the state
 * and reports the outcome. A change of the state leads back to readOpenDebts() and rebuild(), in
 * that order, because the cards only read the stored results. m_busy keeps a second action from
 * starting while a write is under way.
 */
#include "screens/customers/customers_screen.h"
#include "screens/common/after_write.h"

#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/theme/zelto_theme.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "models/party_balances.h"
#include "screens/access/access_kit.h"
#include "screens/customers/customer_editor_sheet.h"
#include "screens/customers/sheet_kit.h"
#include "screens/payments/collection_rules.h"
#include "screens/payments/payment_editor_sheet.h"
#include "screens/suppliers/party_account_statement_screen.h"
#include "screens/suppliers/purchasing_kit.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/lazy_rows.h"
#include "widgets/page_refresh.h"
#include "widgets/text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace sheet_kit;

namespace {

// Keeps only the digits and turns those of any script into 0 to 9, so "٠٧٥٠-١٢" and "0750 12" both
// become "075012". Spaces, dashes and a plus sign fall away.
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
    return digits;
}

// Name and address are searched as text without regard to case, the phone by its digits alone. The
// query "0750-12" becomes "075012" and so finds the phone "0750 123 4567". A blank query matches
// everyone.
bool matches(const Customer &customer, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    if (customer.name.toLower().contains(needle) || customer.address.toLower().contains(needle))
        return true;
    const QString digits = digitsOf(needle);
    // An empty text is contained in every text, so without the first test a query made only of
    // letters would match every customer through the phone.
    return !digits.isEmpty() && digitsOf(customer.phone).contains(digits);
}

// A card that edits on a tap and deletes on a long press.
class CustomerCard : public QFrame
{
public:
    // Either callback may be empty; the card then ignores that gesture. The timer runs once for
    // each press, and a press that lasts 600 ms counts as a long press without waiting for the
    // release.
    CustomerCard(std::function<void()> onTap, std::function<void()> onLongPress, QWidget *parent)
        : QFrame(parent), m_onTap(std::move(onTap)), m_onLongPress(std::move(onLongPress))
    {
        m_hold.setSingleShot(true);
        m_hold.setInterval(600);
        // m_held is set first so that the release that follows is not taken for a tap as well. The
        // callback runs from a zero timer, after this handler has returned, because it can open a
        // dialog with its own event loop. With the card as the timer's context, the call is
        // dropped if the card is deleted first.
        QObject::connect(&m_hold, &QTimer::timeout, this, [this] {
            m_held = true;
            if (m_onLongPress)
                QTimer::singleShot(0, this, m_onLongPress);
        });
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        QFrame::mousePressEvent(event);
        m_held = false;
        if (event->button() == Qt::LeftButton)
            m_hold.start();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        // Has to be read before the timer is stopped, as a stopped timer looks the same as one
        // that has fired. A release after 200 ms finds it running and counts as a tap; one after
        // 700 ms does not. A release with no left press before it is ruled out in the same way.
        const bool wasHeld = m_held || !m_hold.isActive();
        m_hold.stop();
        // A pointer that has left the card before the release cancels the tap. The callback is
        // deferred here too, since it can lead to a rebuild that removes this card.
        if (event->button() == Qt::LeftButton && !wasHeld && rect().contains(event->position().toPoint()) && m_onTap)
            QTimer::singleShot(0, this, m_onTap);
    }

private:
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    QTimer m_hold;
    bool m_held = false;
};

} // namespace

// The fixed parts of the page are made once here; only the list inside the scroll area is replaced
// later. The debts are read before the first rebuild() because the cards show them.
CustomersScreen::CustomersScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("customersScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(10);
    auto *actions = new QWidget(this);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(purchasing_kit::reportButton(actions, m_state, QStringLiteral("receivables"),
                                                      ZELTO_I18N("کشف حسابی قەرزی کڕیار / PDF"), "receivablesReportButton"));
    auto *add = iconButton(ZELTO_I18N("کڕیاری نوێ"), glyph::personAdd, actions, true);
    add->setObjectName(QStringLiteral("addCustomerButton"));
    add->setToolTip(tr_(QStringLiteral("زیادکردنی کڕیار")));
    connect(add, &QPushButton::clicked, this, &CustomersScreen::_add);
    actionRow->addWidget(add);
    // A subtitle that is not blank, so that the title keeps a line for the count.
    auto *title = new SectionTitle(ZELTO_I18N("کڕیارەکان"), QStringLiteral("0"), actions, glyph::people, this);
    // rebuild() writes the customer count into this label, replacing the "0" given to the title.
    m_subtitle = title->subtitleText();
    outer->addWidget(title);
    auto *hint = sheet_kit::card(this, "customerHint", kGold);
    auto *hintRow = new QHBoxLayout(hint);
    hintRow->addWidget(icons::label(glyph::edit, kGold, 20, hint));
    hintRow->addWidget(sheet_kit::text(ZELTO_I18N("بۆ دەستکاری، لەسەر کڕیار کلیک بکە یان لە مێنیوی ⋮ هەڵبژێرە. ناو، مۆبایل، ناونیشان و باڵانسی سەرەتایی دەتوانرێت نوێ بکرێتەوە."),
                                       hint, 9, false, kGrey),
                       1);
    outer->addWidget(hint);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("customerSearchField"));
    m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ناوی کڕیار یان ژمارەی مۆبایل")));
    m_search->setClearButtonEnabled(true);
    // The flag tells rebuild() that the list changed because of the search and not because of the
    // records. The debts are left as they are, since typing does not alter them.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &typed) {
        m_query = typed;
        m_queryChanged = true;
        rebuild();
    });
    outer->addWidget(m_search);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(holder);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);
    readOpenDebts();
    rebuild();
    // Reads the debts anew before the list is made; in the other order the cards would show the
    // figures from before the change.
    m_redraw = new PageRefresh(this, [this] {
        readOpenDebts();
        rebuild();
    });
    // Changes announced while the state is loading are passed over, so the list is not made from
    // records that are only partly read. It is redrawn on a change that arrives with the loading
    // flag cleared.
    connect(&m_state, &AppState::changed, this, [this] {
        if (!m_state.loading)
            m_redraw->request();
    });
}

// The placeholder is plain text, translated at the moment it is set, so it must be set again when
// the language changes.
void CustomersScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The list follows the state's change of language.
    if (event->type() == QEvent::LanguageChange && m_search)
        m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ناوی کڕیار یان ژمارەی مۆبایل")));
}

// What each customer still owes on its invoices, per invoice currency: read when the records
// change, not on every search keystroke. An invoice owes what is left after its returns that
// lower the balance, as the collection counts it.
void CustomersScreen::readOpenDebts()
{
    // Both results are emptied first: the sums below are added up with +=, and a customer whose
    // last invoice has been paid must drop out.
    m_openDebts.clear();
    m_collectable.clear();
    // collect() asks the same function for its invoices, so the collect button is enabled by the
    // rule that later picks the invoice.
    for (const InvoiceRecord &invoice : collection_rules::outstandingInvoices(m_state.invoices, m_state.creditNotes))
        if (invoice.customerId)
            m_collectable.insert(*invoice.customerId);
    // Holds the credits by invoice id, so each invoice below finds its own without another pass
    // over the credit notes.
    const QHash<qint64, double> credits = party_balance::reducingCredits(m_state.creditNotes);
    for (const InvoiceRecord &invoice : m_state.invoices) {
        if (!invoice.customerId)
            continue;
        // An invoice with no entry among the credits, or with no id yet, is counted with a credit
        // of 0.
        const double open = party_balance::invoiceDue(invoice, invoice.id ? credits.value(*invoice.id) : 0.0);
        // The limit leaves out remainders of rounding and is applied before the division. The open
        // amount is then divided by the invoice's rate and added under its currency: 145000 at an
        // effective rate of 1450 adds 100. The normalized code brings different spellings of one
        // currency into one sum.
        if (open > 0.01)
            m_openDebts[*invoice.customerId][format::normalizeCurrency(invoice.currency)] +=
                open / party_balance::effectiveRate(invoice.exchangeRate);
    }
}

// Returns copies in the order of the state's list, filtered by the current search text.
QList<Customer> CustomersScreen::visibleCustomers() const
{
    QList<Customer> shown;
    for (const Customer &customer : m_state.customers)
        if (matches(customer, m_query))
            shown.append(customer);
    return shown;
}

// Replaces the whole list and does not update single cards. It uses m_query, m_openDebts and
// m_collectable as they stand, so a caller that follows a change of records has to run
// readOpenDebts() first.
void CustomersScreen::rebuild()
{
    // The old list may hold the button whose click is being handled: let it go after this turn.
    if (m_list) {
        m_list->hide();
        // Taking the parent away also removes the old list from the layout at once, so the new one
        // does not share the space with it until the deletion happens.
        m_list->setParent(nullptr);
        m_list->deleteLater();
    }
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("customerList"));
    list->setLayoutDirection(ZeltoI18n::isRtl(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QList<Customer> shown = visibleCustomers();
    if (m_subtitle) {
        // The count covers all customers, not just those the search found. The producer holds it
        // by value, so the subtitle keeps this number until the next rebuild gives it another
        // producer.
        const qsizetype count = m_state.customers.size();
        m_subtitle->setProducer([count] { return format::isolated(QString::number(count)) + (QStringLiteral(" ") + tr_(QStringLiteral("کڕیار"))); });
        m_subtitle->show();
    }
    // Shown both when there are no customers at all and when the search finds none.
    if (shown.isEmpty())
        column->addWidget(new EmptyState(glyph::people, ZELTO_I18N("هیچ کڕیارێک نییە"), {}, {}, {}, list));
    // Every customer is listed, each card made as it nears the screen; a redraw keeps the cards
    // already scrolled through, a new search starts from the top.
    const qsizetype made = m_rows && !m_queryChanged ? m_rows->made() : 0;
    // Cleared only after the line above has used it. With 40 cards made, a change of records makes
    // the new list start with 40 again, while a keystroke starts it from 0; the next change of
    // records then keeps its cards once more.
    m_queryChanged = false;
    if (!shown.isEmpty()) {
        auto *holder = new QWidget(list);
        holder->setObjectName(QStringLiteral("customerCards"));
        // The function holds its own copy of the shown customers, because it is called for further
        // cards long after this method has returned, when the state's list may already be another
        // one.
        m_rows = new LazyRows(
            holder, shown.size(), [this, shown](qsizetype i, QWidget *parent) { return customerCard(shown[i], parent); },
            made, 8);
        column->addWidget(holder);
    }
    column->addStretch(1);
    alignToReadingSide(list);
    // Remembered so that the next rebuild knows which list to take away.
    m_list = list;
    m_listLayout->addWidget(list);
}

// Each language has its whole sentence, since the word order and the unit differ. The limit is
// given in the customer's opening currency. With no limit and 30 days the English text is "Credit:
// unlimited • 30 days".
QString CustomersScreen::creditLine(const Customer &customer)
{
    const QString terms = QString::number(customer.paymentTermsDays);
    // A limit of 0 stands for no limit and takes the second wording below.
    if (customer.creditLimit > 0) {
        const QString limit = format::money(customer.creditLimit) + QLatin1Char(' ')
            + format::currencyCompactLabel(customer.openingCurrency);
        return ZeltoI18n::pick(QStringLiteral("سنووری قەرز: ") + limit + QStringLiteral(" • ") + terms + QStringLiteral(" ڕۆژ"),
                               QStringLiteral("حد الائتمان: ") + limit + QStringLiteral(" • ") + terms + QStringLiteral(" يوماً"),
                               QStringLiteral("سقف اعتبار: ") + limit + QStringLiteral(" • ") + terms + QStringLiteral(" روز"),
                               QStringLiteral("Credit limit: ") + limit + QStringLiteral(" • ") + terms + QStringLiteral(" days"),
                               QStringLiteral("Kredi limiti: ") + limit + QStringLiteral(" • ") + terms + QStringLiteral(" gün"));
    }
    return ZeltoI18n::pick(QStringLiteral("قەرز: بێ سنوور • ") + terms + QStringLiteral(" ڕۆژ"),
                           QStringLiteral("الائتمان: بلا حد • ") + terms + QStringLiteral(" يوماً"),
                           QStringLiteral("اعتبار: بدون محدودیت • ") + terms + QStringLiteral(" روز"),
                           QStringLiteral("Credit: unlimited • ") + terms + QStringLiteral(" days"),
                           QStringLiteral("Kredi: sınırsız • ") + terms + QStringLiteral(" gün"));
}

// Makes one card from the customer and the results of readOpenDebts(). Every action holds its own
// copy of the customer, so it does not depend on the state's list staying in place while the card
// exists. A customer without an id can be shown, but its actions are disabled.
QWidget *CustomersScreen::customerCard(const Customer &customer, QWidget *parent)
{
    const bool saved = customer.id.has_value();
    // Empty functions switch off the tap and the long press, as the card tests each one before
    // calling it.
    auto *card = new CustomerCard(saved ? std::function<void()>([this, customer] { _edit(customer); }) : std::function<void()>(),
                                  saved ? std::function<void()>([this, customer] { _delete(customer); }) : std::function<void()>(),
                                  parent);
    card->setObjectName(QStringLiteral("customerCard"));
    // The rule names the card's object name because labels are frames too; a rule for every QFrame
    // would draw the border around each label inside the card.
    card->setStyleSheet(QStringLiteral("QFrame#customerCard { border: 1px solid %1; border-radius: 14px; }")
                            .arg(tinted(kGold, 0.45).name(QColor::HexArgb)));
    card->setProperty("customerId", customer.id ? QVariant(*customer.id) : QVariant());
    auto *row = new QHBoxLayout(card);
    row->addWidget(icons::label(icons::glyph::person, kGold, 26, card));
    auto *texts = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    auto *name = access_kit::label(ZeltoStoredWords::text(customer.name), card, 11, true, {}, false);
    name->setObjectName(QStringLiteral("customerName"));
    nameRow->addWidget(name);
    if (saved) {
        auto *number = access_kit::latinLabel(QStringLiteral("#") + QString::number(*customer.id), card, 9, true, kGrey);
        number->setObjectName(QStringLiteral("customerNumber"));
        nameRow->addWidget(number);
    }
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    auto *meta = new QHBoxLayout;
    // Adds an icon and a text to the row, with a grey fallback when the value is blank. It refers
    // to local variables and is therefore used only within this method.
    const auto metaEntry = [&](char16_t icon, const QString &value, const QString &fallback, const char *objectName) {
        meta->addWidget(icons::label(icon, kGrey, 15, card));
        QLabel *label = value.trimmed().isEmpty() ? static_cast<QLabel *>(sheet_kit::text(fallback, card, 8.5, false, kGrey))
                                                  : access_kit::label(value, card, 8.5, false, kGrey, false);
        label->setObjectName(QString::fromLatin1(objectName));
        // One line, cut at its end: a fallback wrapped in a row with a stretch breaks at every word.
        label->setWordWrap(false);
        label->setMaximumWidth(220);
        // Cuts the text to the same 220 pixels as the maximum width, so that a long address ends
        // in an ellipsis and is not clipped. Only the label is shortened; the customer keeps the
        // full text.
        label->setText(label->fontMetrics().elidedText(label->text(), Qt::ElideRight, 220));
        meta->addWidget(label);
    };
    metaEntry(0xe0cd, customer.phone, ZELTO_I18N("بێ ژمارە"), "customerPhone");
    metaEntry(0xe55f, customer.address, ZELTO_I18N("ناونیشان دیاری نەکراوە"), "customerAddress");
    meta->addStretch(1);
    texts->addLayout(meta);
    row->addLayout(texts, 1);

    auto *money = new QVBoxLayout;
    // Isolated: a negative opening balance reads sign first ("-250 دولار") in right-to-left text.
    // The label keeps the page's direction, so its trailing place is the one of the caption under it.
    auto *opening = access_kit::label(format::isolated(format::money(customer.openingBalance) + QLatin1Char(' ')
                                                       + format::currencyCompactLabel(customer.openingCurrency)),
                                      card, 10, true, {}, false);
    opening->setObjectName(QStringLiteral("customerOpening"));
    money->addWidget(opening, 0, Qt::AlignTrailing);
    Text *openingCaption = sheet_kit::text(ZELTO_I18N("باڵانسی سەرەتایی"), card, 8, false, kGrey);
    openingCaption->setObjectName(QStringLiteral("customerOpeningCaption"));
    money->addWidget(openingCaption, 0, Qt::AlignTrailing);
    // The check comes before the [] below, which would add an empty entry for a customer without
    // debts.
    if (customer.id && m_openDebts.contains(*customer.id)) {
        // Debts in different currencies stay separate and are never added together. The map is
        // sorted by currency code, so the order is the same at each redraw: someone who owes in
        // both IQD and USD sees the IQD amount first.
        QStringList amounts;
        const QMap<QString, double> &owed = m_openDebts[*customer.id];
        for (auto it = owed.constBegin(); it != owed.constEnd(); ++it)
            // The debt as the invoice pages show it: the currency's own decimals, and the figure
            // before its currency word in the page's reading order.
            amounts << format::isolated(format::currencyAmount(it.value(), it.key()) + QLatin1Char(' ')
                                        + format::currencyCompactLabel(it.key()));
        // The orange is darkened on the light theme, where the plain shade would stand out less
        // from the background.
        auto *debt = access_kit::label(tr_(QStringLiteral("قەرزی ماوە:")) + QLatin1Char(' ') + amounts.join(QStringLiteral(" • ")), card, 9,
                                       true, isLightTheme ? access_kit::kOrange.darker(170) : access_kit::kOrange, false);
        debt->setObjectName(QStringLiteral("customerDebtLine"));
        money->addWidget(debt, 0, Qt::AlignTrailing);
    }
    // The line reads in the page's direction; its amount and day count are isolated by the label.
    auto *credit = access_kit::label(creditLine(customer), card, 8, false, kGrey, false);
    credit->setObjectName(QStringLiteral("customerCreditLine"));
    money->addWidget(credit, 0, Qt::AlignTrailing);
    row->addLayout(money);

    // An enabled button takes its own mouse press, so using it does not also count as a tap on the
    // card, which would open the editor.
    QPushButton *statement = purchasing_kit::iconButton(glyph::receipt, ZELTO_I18N("کشف حسابی تەواوی ئەم کڕیارە"), card,
                                                         "customerStatementButton");
    statement->setEnabled(saved);
    connect(statement, &QPushButton::clicked, this, [this, customer] { openStatement(customer); });
    row->addWidget(statement, 0, Qt::AlignVCenter);
    // Worked out once for both the button and the menu entry, so the two agree. It is the answer
    // from when the card was made; the redraw after a change of records renews it.
    const bool collectable = canCollect(customer);
    QPushButton *receive = purchasing_kit::iconButton(purchasing_kit::glyph::payments, ZELTO_I18N("پارە وەرگرە"), card,
                                                      "collectCustomerButton");
    receive->setEnabled(collectable);
    connect(receive, &QPushButton::clicked, this, [this, customer] { collect(customer); });
    row->addWidget(receive, 0, Qt::AlignVCenter);
    QPushButton *edit = purchasing_kit::iconButton(glyph::edit, ZELTO_I18N("دەستکاری"), card, "editCustomerButton");
    edit->setEnabled(saved);
    connect(edit, &QPushButton::clicked, this, [this, customer] { _edit(customer); });
    row->addWidget(edit, 0, Qt::AlignVCenter);
    auto *more = new QToolButton(card);
    more->setObjectName(QStringLiteral("customerActionsMenu"));
    icons::setButtonIcon(more, 0xe5d4, kGrey, 20);
    more->setToolTip(tr_(QStringLiteral("کردارەکانی کڕیار")));
    more->setPopupMode(QToolButton::InstantPopup);
    // The tool button does not take ownership of a menu through setMenu(), so the menu is made its
    // child and goes away together with the card.
    auto *menu = new QMenu(more);
    QAction *collectEntry = menu->addAction(tr_(QStringLiteral("پارە وەرگرە")));
    collectEntry->setObjectName(QStringLiteral("collect"));
    collectEntry->setEnabled(collectable);
    connect(collectEntry, &QAction::triggered, this, [this, customer] { collect(customer); });
    QAction *editEntry = menu->addAction(tr_(QStringLiteral("دەستکاری")));
    editEntry->setObjectName(QStringLiteral("edit"));
    editEntry->setEnabled(saved);
    connect(editEntry, &QAction::triggered, this, [this, customer] { _edit(customer); });
    QAction *deleteEntry = menu->addAction(tr_(QStringLiteral("سڕینەوە")));
    deleteEntry->setObjectName(QStringLiteral("delete"));
    deleteEntry->setEnabled(saved);
    connect(deleteEntry, &QAction::triggered, this, [this, customer] { _delete(customer); });
    more->setMenu(menu);
    row->addWidget(more, 0, Qt::AlignVCenter);
    return card;
}

// Opens the statement as a page of its own. The id is tested here as well, so the method does not
// rely on the disabled button.
void CustomersScreen::openStatement(const Customer &customer)
{
    if (!customer.id)
        return;
    purchasing_kit::pushTitledPage(this, new PartyVizivorOtatementScreen(customer, std::nullopt, m_state));
}

// Answers from the set that readOpenDebts() filled, which spares a pass over all invoices for
// every card.
bool CustomersScreen::canCollect(const Customer &customer) const
{
    return customer.id && m_collectable.contains(*customer.id);
}

// Opens the payment sheet for the customer's oldest outstanding invoice. The invoices are looked
// up afresh here, because the card's answer may be older than the records.
void CustomersScreen::collect(const Customer &customer)
{
    if (m_busy || !customer.id)
        return;
    // The earliest date wins, and on the same date the lower id: of invoices 12 and 15 from one
    // day, 12 is taken. An invoice without an id compares as 0 and so comes before the others of
    // its day.
    std::optional<InvoiceRecord> oldest;
    for (const InvoiceRecord &invoice : collection_rules::outstandingInvoices(m_state.invoices, m_state.creditNotes))
        if (invoice.customerId == customer.id
            && (!oldest || std::pair(invoice.date, invoice.id.value_or(0)) < std::pair(oldest->date, oldest->id.value_or(0))))
            oldest = invoice;
    // If nothing is outstanding any more, the call ends without opening a sheet.
    if (oldest)
        PaymentEditorSheet::collect(m_state, oldest, this);
}

void CustomersScreen::_delete(const Customer &customer)
{
    if (m_busy || !customer.id)
        return;
    // The dialog runs its own event loop, in which this screen may be destroyed. The guard turns
    // null in that case and is tested before any member is used again.
    QPointer<CustomersScreen> guard(this);
    const bool confirmed = common::confirmDialog(
        this, ZELTO_I18N("سڕینەوەی کڕیار"),
        (tr_(QStringLiteral("دڵنیایت لە سڕینەوەی")) + QStringLiteral(" ")) + customer.name + QStringLiteral("؟\n")
            + tr_(QStringLiteral("ئەگەر کڕیار وەسڵ یان مامەڵەی پەیوەست هەبێت، پێش سڕینەوە دڵنیابە لە کاریگەرییە حسابییەکان.")));
    if (!guard || !confirmed)
        return;
    const qint64 id = *customer.id;
    // The write receives only the id, held by value. If the database refuses the deletion with an
    // exception, store() shows its message after the last text given here.
    store([this, id] { m_state.database.deleteCustomer(id); }, tr_(QStringLiteral("کڕیار سڕایەوە.")),
          tr_(QStringLiteral("سڕینەوەی کڕیار سەرکەوتوو نەبوو:")));
}

// Blocks until the sheet is closed. The sheet lives on the stack, so its result is returned as a
// copy and not as a reference into it. A cancelled sheet gives nothing, and the callers then write
// nothing.
std::optional<Customer> CustomersScreen::_openCustomerEditor(QWidget *context, const std::optional<Customer> &customer)
{
    CustomerEditorSheet sheet(m_state, customer, context);
    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    return sheet.result();
}

void CustomersScreen::_add()
{
    if (m_busy)
        return;
    const std::optional<Customer> customer = _openCustomerEditor(this);
    if (customer)
        store([this, customer] { m_state.database.addCustomer(*customer); },
              tr_(QStringLiteral("کڕیار بە سەرکەوتوویی زیاد کرا.")),
              tr_(QStringLiteral("زیادکردنی کڕیار سەرکەوتوو نەبوو:")));
}

// The editor carries the customer's id over into its result, so the update is aimed at the same
// record. A customer that was never stored has no id to aim at and is refused.
void CustomersScreen::_edit(const Customer &customer)
{
    if (m_busy || !customer.id)
        return;
    const std::optional<Customer> edited = _openCustomerEditor(this, customer);
    if (edited)
        store([this, edited] { m_state.database.updateCustomer(*edited); },
              tr_(QStringLiteral("زانیاریی کڕیار نوێ کرایەوە.")),
              tr_(QStringLiteral("دەستکاریکردنی کڕیار سەرکەوتوو نەبوو:")));
}

// The common path of every write on this page: block further actions, write, reload the state,
// then show one message. The write reports failure by throwing; returning normally counts as
// success.
void CustomersScreen::store(const std::function<void()> &write, const QString &done, const QString &failedLeadIn)
{
    m_busy = true;
    QPointer<CustomersScreen> guard(this);
    try {
        write();
    } catch (const std::exception &error) {
        // Both ways out clear the flag before their message appears. If it stayed set, adding,
        // editing, deleting and collecting would all be refused from then on.
        m_busy = false;
        access_kit::showMessage(this, failedLeadIn + QLatin1Char(' ') + ZeltoServiceMessages::shown(error));
        return;
    }
    // The customer is stored; a failing reload is told as such, never as a failed write.
    const QString reloadFailure = after_write::reload(m_state);
    // The reload may end with this screen gone, so the guard is tested before the flag and the
    // message touch it.
    if (!guard)
        return;
    m_busy = false;
    // An empty text from the reload means that it succeeded, and only then is the success message
    // shown.
    access_kit::showMessage(this, reloadFailure.isEmpty() ? done : reloadFailure);
}
