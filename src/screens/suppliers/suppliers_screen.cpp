/*
 * Draws the supplier directory: what is owed to each supplier told in one chosen currency, the
 * totals, a voucher form on the debts page, and the purchase receipts. refresh rebuilds all of it
 * from AppState, while applySearch only filters again and reuses the widgets it has. Both work
 * from m_index, which holds lower-cased search texts and pointers into the state's lists, and from
 * widget caches keyed by id. A change is stored first, then the state is reloaded and refresh
 * runs. The details sheet closes itself before it hands an action that leads elsewhere back to the
 * directory.
 */
#include "screens/suppliers/suppliers_screen.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "models/supplier_debt_views.h"
#include "screens/common/document_inputs.h"
#include "screens/common/starting_currency.h"
#include "screens/customers/sheet_kit.h"
#include "screens/purchases/purchases_screen.h"
#include "screens/suppliers/party_account_statement_screen.h"
#include "screens/suppliers/purchasing_kit.h"
#include "screens/suppliers/supplier_editor_sheet.h"
#include "screens/suppliers/supplier_payment_sheet.h"
#include "services/database/database_service.h"
#include "services/database/purchasing_admin.h"
#include "services/pdf/payment_voucher_pdf_service.h"
#include "widgets/capped_label.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/lazy_rows.h"
#include "widgets/page_alignment.h"
#include "widgets/page_refresh.h"
#include "widgets/scroll_column.h"
#include "widgets/text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace purchasing_kit;
using namespace suppliers_screen;

namespace {

// A card that runs its action when tapped outside its buttons.
class TapCard : public QFrame
{
public:
    TapCard(std::function<void()> onTap, QWidget *parent = nullptr) : QFrame(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        // The release has to fall inside the card, so dragging off it cancels the tap. The action
        // is put off to the next turn of the event loop because it may rebuild the list and
        // destroy this card, which must not happen inside its own event handler.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            QTimer::singleShot(0, this, m_onTap);
    }

private:
    std::function<void()> m_onTap;
};

// A card's line stands on the side its page reads from, also when it starts with a Latin name,
// a number or an amount (a label would otherwise take the side of its own first letter).
template <typename Label>
Label *fromReadingSide(Label *label)
{
    pageAlignment::follow(label, Qt::AlignLeading | Qt::AlignVCenter);
    // Returned with its own type, so that a label can be wrapped in the addWidget call that places
    // it.
    return label;
}

// The query must already be trimmed and in lower case; the purchase's fields are lowered here. An
// empty query matches every purchase. The details sheet uses this, while the directory's own
// receipt list searches the lowered texts in the index.
bool receiptMatches(const PurchaseRecord &purchase, const QString &query)
{
    return query.isEmpty() || purchase.referenceNo.toLower().contains(query)
        || purchase.supplierName.toLower().contains(query) || purchase.note.toLower().contains(query);
}

// Handed to its widget as a function and not as text, so the language is looked up when the widget
// calls it. The two functions below work the same way.
QString voucherTitle()
{
    return ZeltoI18n::pick(QStringLiteral("دروستکردنی بەڵگەی پارەدان"), QStringLiteral("إنشاء سند صرف"),
                           QStringLiteral("ایجاد سند پرداخت"), QStringLiteral("Create payment voucher"),
                           QStringLiteral("Ödeme makbuzu oluştur"));
}

QString voucherHint()
{
    return ZeltoI18n::pick(QStringLiteral("فرۆشیار دیاری بکە؛ دواتر یەک وەسڵی کڕین یان کۆی قەرز هەڵبژێرە."),
                           QStringLiteral("اختر المورد ثم حدد فاتورة شراء واحدة أو إجمالي الحساب."),
                           QStringLiteral("تأمینکننده را انتخاب کنید؛ سپس یک فاکتور خرید یا کل بدهی را تعیین کنید."),
                           QStringLiteral("Choose a supplier, then pay one purchase bill or the full account."),
                           QStringLiteral("Tedarikçiyi seçin; ardından bir alış faturası veya tüm hesabı ödeyin."));
}

QString voucherButtonText()
{
    return ZeltoI18n::pick(QStringLiteral("کردنەوەی فۆڕمی سند صرف"), QStringLiteral("فتح نموذج سند الصرف"),
                           QStringLiteral("باز کردن فرم سند پرداخت"), QStringLiteral("Open payment voucher form"),
                           QStringLiteral("Ödeme makbuzu formunu aç"));
}

// The amount is in the purchase's own currency, as its total, paid and due() are. transactionMoney
// expects the base amount together with the rate, so it is converted before it is formatted.
QString purchaseMoney(const PurchaseRecord &purchase, double amount)
{
    return ltr(format::transactionMoney(purchaseBase(purchase, amount), purchase.currency, effectiveRate(purchase.exchangeRate)));
}

// The details sheet of one supplier: balances per currency, purchases and payment vouchers.
class SupplierDetailsSheet : public access_kit::BottomSheet
{
public:
    // Works on copies of the supplier, its purchases and its payments, taken when the sheet opens.
    // They are not renewed while it is open; the actions that edit, pay or delete close the sheet
    // first.
    SupplierDetailsSheet(SuppliersScreen *directory, AppState &state, const Supplier &supplier)
        : access_kit::BottomSheet(directory, 820), m_directory(directory), m_state(state), m_supplier(supplier)
    {
        setObjectName(QStringLiteral("supplierDetailsSheet"));
        for (const PurchaseRecord &purchase : purchasesOf(state, supplier))
            m_purchases.append(purchase);
        // Newest first, and stable, so purchases of the same date keep the order they have in the
        // state. refreshPurchases relies on this when it cuts the list.
        std::stable_sort(m_purchases.begin(), m_purchases.end(),
                         [](const PurchaseRecord &a, const PurchaseRecord &b) { return a.date > b.date; });
        // A supplier without an id has not been stored and so has no payments to match.
        for (const SupplierPaymentRecord &payment : state.supplierPayments)
            if (supplier.id && payment.supplierId == *supplier.id)
                m_payments.append(payment);

        m_column = scrollColumnIn(this, {18, 10, 18, 18}, 10);
        QWidget *body = m_column->parentWidget();
        m_column->addWidget(sheet_kit::handleBar(body), 0, Qt::AlignHCenter);

        auto *header = new QHBoxLayout;
        QPushButton *back = iconButton(glyph::back, ZELTO_I18N("گەڕانەوە"), body, "detailsBackButton");
        connect(back, &QPushButton::clicked, this, &QDialog::reject);
        header->addWidget(back);
        header->addWidget(icons::label(glyph::truck, kGold, 30, body));
        auto *who = new QVBoxLayout;
        who->addWidget(plain(supplier.name, body, 1.3, true));
        QStringList contact;
        for (const QString &part : {supplier.phone.trimmed(), supplier.address.trimmed()})
            if (!part.isEmpty())
                contact << part;
        who->addWidget(plain(contact.join(QStringLiteral(" • ")), body, 0.9, false, kGrey));
        header->addLayout(who, 1);
        QPushButton *statement = iconButton(glyph::receipt, ZELTO_I18N("کشف حسابی فرۆشیار / PDF"), body, "detailsStatementButton");
        // The directory and the supplier are copied into the action, because it runs when the
        // sheet, and with it m_directory and m_supplier, may be gone.
        connect(statement, &QPushButton::clicked, this, [this] { leaveThen([d = m_directory, s = m_supplier] { d->_openStatement(s); }); });
        header->addWidget(statement);
        QPushButton *edit = iconButton(glyph::edit, {}, body, "detailsEditButton");
        edit->setToolTip({});
        connect(edit, &QPushButton::clicked, this, [this] { leaveThen([d = m_directory, s = m_supplier] { d->_editSupplier(s); }); });
        header->addWidget(edit);
        m_column->addLayout(header);

        m_column->addWidget(balancePanel(body));
        QPushButton *pay = button(ZELTO_I18N("پارەدان بۆ ئەم فرۆشیارە"), body, "detailsPayButton", glyph::payments, true);
        // A debt of 0.01 or less counts as settled, so that a remainder from rounding does not ask
        // for a payment. The cards, the debt filter and the totals use the same limit.
        pay->setEnabled(supplierDebt(state, supplier) > 0.01);
        connect(pay, &QPushButton::clicked, this, [this] { leaveThen([d = m_directory, s = m_supplier] { d->_paySupplier(s); }); });
        m_column->addWidget(pay);

        m_search = new QLineEdit(body);
        m_search->setObjectName(QStringLiteral("detailsSearchField"));
        m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ژمارەی پسوولە یان تێبینی...")));
        m_search->setClearButtonEnabled(true);
        connect(m_search, &QLineEdit::textChanged, this, [this] { refreshPurchases(); });
        m_column->addWidget(m_search);
        m_column->addWidget(subHeading(body, glyph::receipt, ZELTO_I18N("کڕین و قەرزەکان")));
        m_purchaseList = new QVBoxLayout;
        m_column->addLayout(m_purchaseList);
        m_column->addWidget(subHeading(body, glyph::history, ZELTO_I18N("مێژووی پارەدان")));
        const QList<PaymentGroup> groups = paymentGroups(m_payments);
        if (groups.isEmpty())
            m_column->addWidget(new EmptyState(glyph::payments, ZELTO_I18N("هێشتا پارەدانی دواتر تۆمار نەکراوە."), {}, {}, {}, body));
        // At most 25 groups are laid out, in the order paymentGroups returns them.
        for (int i = 0; i < std::min<qsizetype>(25, groups.size()); ++i)
            m_column->addWidget(paymentTile(body, groups[i]));
        m_column->addStretch(1);
        // Fills the purchase list for the first time. It reads m_search and clears m_purchaseList,
        // so both have to exist by now.
        refreshPurchases();
        sheet_kit::alignToReadingSide(body);
    }

private:
    // Closes the sheet, then runs the action on the directory once the frame was drawn.
    void leaveThen(std::function<void()> action)
    {
        // The timer hangs on the directory and not on the sheet: reject ends exec and the sheet is
        // then destroyed, which would drop a timer of its own. The pointer is tested again when
        // the timer fires.
        QPointer<SuppliersScreen> directory(m_directory);
        reject();
        QTimer::singleShot(0, directory, [directory, action] {
            if (directory)
                action();
        });
    }

    static QWidget *subHeading(QWidget *parent, char16_t icon, const QString &title)
    {
        auto *row = new QWidget(parent);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 6, 0, 0);
        layout->addWidget(icons::label(icon, kGold, 20, row));
        layout->addWidget(text(title, row, 1.05, true), 1);
        return row;
    }

    // Makes one block for each currency in which something is owed, with the rest of the opening
    // balance, the open purchases and their sum. Currencies are not converted or mixed here.
    QWidget *balancePanel(QWidget *parent)
    {
        QWidget *box = panel(parent, "supplierBalancePanel", kGold);
        auto *column = new QVBoxLayout(box);
        QStringList currencies;
        for (const auto &entry : supplierDebtByCurrency(m_state, m_supplier))
            currencies.append(entry.first);
        // Sorted by code, so the blocks stand in the same order each time the sheet opens.
        std::sort(currencies.begin(), currencies.end());
        // With no debt in any currency, one block is still shown in the currency of the opening
        // balance.
        if (currencies.isEmpty())
            currencies.append(format::normalizeCurrency(m_supplier.openingCurrency));
        const double openingRemaining = supplierOpeningRemaining(m_state, m_supplier);
        for (int i = 0; i < currencies.size(); ++i) {
            const QString &currency = currencies[i];
            // The opening balance belongs to one currency, so it enters that block alone. With 50
            // left of an opening balance in USD, the USD block starts from 50 and an IQD block
            // from 0.
            const double opening = format::normalizeCurrency(m_supplier.openingCurrency) == currency ? openingRemaining : 0;
            double purchases = 0;
            // Only purchases in the block's currency count. Dues of 30 and 20 beside an opening
            // rest of 50 make a total of 100.
            for (const PurchaseRecord &purchase : purchasesOf(m_state, m_supplier))
                if (format::normalizeCurrency(purchase.currency) == currency)
                    purchases += purchase.due();
            auto *block = new QWidget(box);
            block->setObjectName(QStringLiteral("balanceBlock"));
            block->setProperty("currency", currency);
            auto *lines = new QVBoxLayout(block);
            lines->setContentsMargins(0, 0, 0, i + 1 < currencies.size() ? 10 : 0);
            lines->addWidget(plain(currency, block, 0.85, true, kGold));
            // Adds one row to the current block. An invalid colour, passed as {}, turns the label
            // grey and goes on to the value as it is.
            const auto line = [&](const QString &label, double amount, bool strong, const QColor &color, const char *name) {
                auto *row = new QHBoxLayout;
                row->addWidget(text(label, block, strong ? 1.0 : 0.9, strong, color.isValid() ? color : kGrey), 1);
                auto *value = plain(ltr(GlobalMoneyRuntime::format(amount, currency) + QLatin1Char(' ')
                                        + format::currencyCompactLabel(currency)),
                                    block, strong ? 1.15 : 0.95, true, color);
                value->setObjectName(QString::fromLatin1(name));
                row->addWidget(value);
                lines->addLayout(row);
            };
            line(ZELTO_I18N("باڵانسی سەرەتای ماوە"), opening, false, {}, "balanceOpening");
            line(ZELTO_I18N("قەرزی کڕینەکان"), purchases, false, {}, "balancePurchases");
            auto *rule = new QFrame(block);
            rule->setFrameShape(QFrame::HLine);
            lines->addWidget(rule);
            const double total = opening + purchases;
            line(ZELTO_I18N("کۆی قەرزی ئێستا"), total, true, total > 0.01 ? kOrange : kGreen, "balanceTotal");
            column->addWidget(block);
        }
        return box;
    }

    // Shows one group of payments, which may cover several purchases; their numbers follow the
    // date and the wallet when there are any.
    QWidget *paymentTile(QWidget *parent, const PaymentGroup &group)
    {
        QWidget *tile = panel(parent, "supplierPaymentTile", kGreen);
        auto *row = new QHBoxLayout(tile);
        row->addWidget(icons::label(glyph::check, kGreen, 22, tile));
        auto *texts = new QVBoxLayout;
        texts->addWidget(plain(format::transactionMoney(group.amount, group.currency, effectiveRate(group.exchangeRate))
                                   + QStringLiteral(" • ") + ZeltoStoredWords::text(group.method),
                               tile, 1.0, true));
        QString detail = format::dateTimeText(group.date) + QStringLiteral(" • ") + ZeltoStoredWords::text(group.walletName(m_state));
        if (!group.purchaseNumbers.isEmpty())
            detail += QStringLiteral(" • ") + group.purchaseNumbers.join(QStringLiteral(", "));
        // Capped at two lines, because a payment spread over many purchases has a long list of
        // numbers.
        CappedLabel *details = cappedPlain(detail, 2, tile, 0.85, false, kGrey);
        details->setObjectName(QStringLiteral("paymentTileDetails"));
        texts->addWidget(details);
        row->addLayout(texts, 1);
        auto *pdf = new QPushButton(QStringLiteral("PDF"), tile);
        pdf->setObjectName(QStringLiteral("voucherPdfButton"));
        icons::setButtonIcon(pdf, glyph::pdf, kGold, 18);
        // Opens the voucher while the sheet stays open, since this changes nothing the sheet
        // shows. The group is captured by value.
        connect(pdf, &QPushButton::clicked, this, [this, group] { m_directory->_openSupplierPaymentPdf(m_supplier, group); });
        row->addWidget(pdf);
        return tile;
    }

    // Rebuilds the purchase list for the typed search, on every change of the text.
    void refreshPurchases()
    {
        clearLayout(m_purchaseList);
        const QString query = m_search->text().trimmed().toLower();
        int shown = 0;
        for (const PurchaseRecord &purchase : m_purchases) {
            if (!receiptMatches(purchase, query))
                continue;
            // Left empty for a settled purchase, whose tile has no pay button at all.
            std::function<void()> pay;
            // The outer function lives in the tile and may use the sheet. The inner one runs after
            // the sheet has closed, so it takes copies of the directory, the supplier and the
            // purchase.
            if (purchaseHasDue(purchase))
                pay = [this, purchase] { leaveThen([d = m_directory, s = m_supplier, purchase] { d->_paySupplier(s, purchase); }); };
            m_purchaseList->addWidget(new PurchaseDebtTile(
                purchase, pay, [this, purchase] { leaveThen([d = m_directory, purchase] { d->_editPurchaseRecord(purchase); }); },
                [this, purchase] { leaveThen([d = m_directory, purchase] { d->_deletePurchaseRecord(purchase); }); }));
            // Counts the tiles shown, not the purchases looked at. As the list is sorted newest
            // first, these are the 30 newest matches.
            if (++shown == 30)
                break;
        }
        // Covers both a supplier without purchases and a search that finds none.
        if (shown == 0)
            m_purchaseList->addWidget(new EmptyState(glyph::cart, ZELTO_I18N("هیچ کڕینێک بۆ ئەم فرۆشیارە نییە.")));
    }

    SuppliersScreen *m_directory;
    AppState &m_state;
    Supplier m_supplier;
    // Newest first, as sorted in the constructor.
    QList<PurchaseRecord> m_purchases;
    QList<SupplierPaymentRecord> m_payments;
    QVBoxLayout *m_column;
    QLineEdit *m_search;
    QVBoxLayout *m_purchaseList;
};

} // namespace

// One purchase with its figures and buttons. The tile stores nothing itself: it calls the
// functions it was given, so the directory and the details sheet can share it. edit and remove
// must be callable, while pay may be empty.
PurchaseDebtTile::PurchaseDebtTile(const PurchaseRecord &purchase, std::function<void()> pay, std::function<void()> edit,
                                   std::function<void()> remove, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("purchaseDebtTile"));
    setProperty("reference", purchase.referenceNo);
    // Decides the colour, the icon, the text at the end of the row and whether there is a pay
    // button.
    const bool owing = purchaseHasDue(purchase);
    const QColor color = owing ? kOrange : kGreen;
    setStyleSheet(QStringLiteral("QFrame#purchaseDebtTile { border: 1px solid %1; border-radius: 14px; }")
                      .arg(tinted(color, 0.40).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(this);
    row->addWidget(icons::label(owing ? glyph::pending : glyph::checkCircle, color, 22, this));
    auto *texts = new QVBoxLayout;
    texts->addWidget(fromReadingSide(plain(purchase.referenceNo, this, 1.0, true)));
    // Set in the page's direction: a supplier named in Latin letters first would turn the line
    // and pair each label with the other amount.
    QLabel *detail = plain(format::pageLine(purchase.supplierName + QStringLiteral(" • ") + format::dateText(purchase.date)
                               + (QStringLiteral(" ") + tr_(QStringLiteral("• کۆ:")) + QStringLiteral(" ")) + purchaseMoney(purchase, purchase.total)
                               + (QStringLiteral(" ") + tr_(QStringLiteral("• پارەدراو:")) + QStringLiteral(" ")) + purchaseMoney(purchase, purchase.paid)),
                           this, 0.85, false, kGrey);
    detail->setObjectName(QStringLiteral("purchaseTileDetail"));
    texts->addWidget(fromReadingSide(detail));
    row->addLayout(texts, 1);
    auto *end = new QVBoxLayout;
    auto *due = owing ? plain(purchaseMoney(purchase, purchase.due()), this, 1.0, true, color)
                      : text(ZELTO_I18N("تەواو"), this, 1.0, true, color);
    due->setObjectName(QStringLiteral("tileDue"));
    end->addWidget(due, 0, Qt::AlignTrailing);
    auto *buttons = new QHBoxLayout;
    if (owing) {
        QPushButton *payButton = button(ZELTO_I18N("پارەدان"), this, "tilePayButton");
        // An owing purchase without a pay function keeps its button, but disabled. The directory
        // passes none when it cannot find the purchase's supplier.
        payButton->setEnabled(static_cast<bool>(pay));
        if (pay)
            connect(payButton, &QPushButton::clicked, this, pay);
        buttons->addWidget(payButton);
    }
    QPushButton *editButton = iconButton(glyph::edit, ZELTO_I18N("دەستکاری"), this, "tileEditButton");
    connect(editButton, &QPushButton::clicked, this, edit);
    QPushButton *deleteButton = iconButton(glyph::remove, ZELTO_I18N("سڕینەوە"), this, "tileDeleteButton", kRed);
    connect(deleteButton, &QPushButton::clicked, this, remove);
    buttons->addWidget(editButton);
    buttons->addWidget(deleteButton);
    end->addLayout(buttons);
    row->addLayout(end);
}

// Serves two pages. With debtsOnly the add button is left out, the voucher panel is added and the
// debt filter is locked on. m_debtsOnlyPage stays as given, while m_debtOnly is the filter that
// the chip switches on the ordinary page.
SuppliersScreen::SuppliersScreen(AppState &state, bool debtsOnly, QWidget *parent)
    : QWidget(parent), m_state(state), m_debtsOnlyPage(debtsOnly), m_debtOnly(debtsOnly)
{
    setObjectName(QStringLiteral("suppliersScreen"));
    const QString language = state.language();
    // No debt is recorded in a currency without a rate, so the page then starts in dollars.
    m_displayCurrency = starting_currency::forLanguage(language, state.tomanPerUsd, state.usdRate);

    QVBoxLayout *column = scrollColumnIn(this, {16, 16, 16, 24}, 12);
    QWidget *page = column->parentWidget();

    auto *actions = new QWidget(page);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(reportButton(actions, m_state, QStringLiteral("supplierDebts"),
                                      ZELTO_I18N("کشف حسابی قەرزی فرۆشیاران / PDF"), "supplierDebtReportButton"));
    if (!debtsOnly) {
        QPushButton *add = button({}, actions, "addSupplierButton", glyph::add, true);
        add->setToolTip(tr_(QStringLiteral("فرۆشیاری نوێ")));
        add->setFixedWidth(46);
        connect(add, &QPushButton::clicked, this, &SuppliersScreen::_addSupplier);
        actionRow->addWidget(add);
    }
    column->addWidget(new SectionTitle(debtsOnly ? ZELTO_I18N("دانەوەی قەرزی فرۆشیار") : ZELTO_I18N("فرۆشیاران و دابینکەران"),
                                       debtsOnly ? ZELTO_I18N("قەرزی ماوە، پارەدان لە صندوق و مێژووی تەواوی هەر فرۆشیار")
                                                 : ZELTO_I18N("کڕین، قەرز، پارەدان و مێژووی هەر فرۆشیار لە یەک شوێن"),
                                       actions, glyph::truck, page));

    auto *currencies = new QHBoxLayout;
    currencies->addStretch(1);
    for (const QString &code : format::commercialCurrenciesForLanguage(language)) {
        auto *option = new QPushButton(format::currencyCompactLabel(code), page);
        option->setObjectName(QStringLiteral("viewCurrency_") + code);
        option->setCheckable(true);
        // refresh reads this property to mark the button of the current view, and the redraw reads
        // it to write the label again.
        option->setProperty("currency", code);
        connect(option, &QPushButton::clicked, this, [this, code] { chooseDisplayCurrency(code); });
        m_currencyButtons.append(option);
        currencies->addWidget(option);
    }
    column->addLayout(currencies);

    if (debtsOnly) {
        QWidget *voucher = panel(page, "voucherPanel", kGold);
        auto *voucherColumn = new QVBoxLayout(voucher);
        auto *head = new QHBoxLayout;
        head->addWidget(icons::label(glyph::outbox, kGold, 26, voucher));
        auto *texts = new QVBoxLayout;
        texts->addWidget(new Text(&voucherTitle, voucher));
        texts->addWidget(new Text(&voucherHint, voucher));
        head->addLayout(texts, 1);
        voucherColumn->addLayout(head);
        m_voucherSupplier = choice(voucherColumn, voucher, "voucherSupplierChoice", ZELTO_I18N("فرۆشیار / دابینکەر"));
        // activated is sent only when the user picks an entry. refresh can therefore clear and
        // refill the box without calling selectVoucherSupplier and starting itself again.
        connect(m_voucherSupplier, &QComboBox::activated, this, [this](int index) {
            const QVariant id = m_voucherSupplier->itemData(index);
            // The box holds ids, so the supplier is looked up in the present state. An entry
            // without a valid id clears the choice.
            selectVoucherSupplier(id.isValid() ? supplierById(m_state, id.toLongLong()) : std::nullopt);
        });
        m_voucherButton = new TextButton(&voucherButtonText, voucher);
        m_voucherButton->setObjectName(QStringLiteral("openVoucherButton"));
        m_voucherButton->setMinimumHeight(42);
        connect(m_voucherButton, &QPushButton::clicked, this, &SuppliersScreen::_openVoucherComposer);
        voucherColumn->addWidget(m_voucherButton);
        column->addWidget(voucher);
    }

    auto *metrics = new QWidget(page);
    m_metrics = new QGridLayout(metrics);
    m_metrics->setContentsMargins(0, 0, 0, 0);
    m_metrics->setSpacing(9);
    column->addWidget(metrics);

    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("supplierSearchField"));
    m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ناو، مۆبایل، ناونیشان یان ژمارەی پسوولە...")));
    m_search->setClearButtonEnabled(true);
    // The search filters the cards and receipts through applySearch and leaves the totals alone.
    connect(m_search, &QLineEdit::textChanged, this, &SuppliersScreen::applySearch);
    searchRow->addWidget(m_search, 1);
    m_debtChip = new TextButton(ZELTO_I18N("تەنها قەرزدار"), page);
    m_debtChip->setObjectName(QStringLiteral("debtOnlyChip"));
    m_debtChip->setCheckable(true);
    // Set before toggled is connected. The other way round, setDebtOnly would call refresh while
    // the card and receipt layouts below do not exist yet.
    m_debtChip->setChecked(m_debtOnly);
    m_debtChip->setEnabled(!debtsOnly);
    connect(m_debtChip, &QPushButton::toggled, this, &SuppliersScreen::setDebtOnly);
    searchRow->addWidget(m_debtChip);
    column->addLayout(searchRow);

    m_cards = new QVBoxLayout;
    m_cards->setSpacing(8);
    column->addLayout(m_cards);
    m_receiptsHeading = new SectionTitle(ZELTO_I18N("ناوەندی وەسڵەکانی کڕین"),
                                         ZELTO_I18N("دوا وەسڵەکان • دەستکاری، سڕینەوە و پارەدان لە یەک شوێن"), nullptr,
                                         glyph::receipt, page);
    column->addWidget(m_receiptsHeading);
    m_receipts = new QVBoxLayout;
    m_receipts->setSpacing(8);
    column->addLayout(m_receipts);
    column->addStretch(1);
    // The first filling, placed after all the layouts it writes to have been made.
    refresh();
    m_redraw = new PageRefresh(this, [this] {
        // The labels and the placeholder are plain strings in the language of their making, which
        // refresh does not touch, so they are written again here.
        for (QPushButton *option : m_currencyButtons)
            option->setText(format::currencyCompactLabel(option->property("currency").toString()));
        m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ناو، مۆبایل، ناونیشان یان ژمارەی پسوولە...")));
        refresh();
    });
    connect(&m_state, &AppState::changed, this, [this] {
        // Signals that arrive while the state is still loading are passed over, so the page is not
        // drawn from lists that are being replaced.
        if (!m_state.loading)
            m_redraw->request();
    });
}

void SuppliersScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The pointer is null until the end of the constructor, so a change of language before that is
    // left to the first filling.
    if (event->type() == QEvent::LanguageChange && m_redraw)
        m_redraw->request();
}

// The currency the page really shows. A choice that the present language does not offer gives way
// to the local currency, or to USD when that has no rate. m_displayCurrency itself is kept, so the
// choice returns when the language offers it again.
QString SuppliersScreen::_currencyView() const
{
    const QString language = m_state.language();
    if (format::commercialCurrenciesForLanguage(language).contains(m_displayCurrency))
        return m_displayCurrency;
    const QString local = format::primaryLocalCurrencyForLanguage(language);
    if (format::baseRateForCurrency(local, m_state.tomanPerUsd, m_state.usdRate) > 0)
        return local;
    return QStringLiteral("USD");
}

// The worth of one unit of the view currency in the base currency. 0 stands for no usable rate,
// which callers must test for before they divide; infinite, NaN and negative rates end there too.
double SuppliersScreen::viewRate() const
{
    const double rate = format::baseRateForCurrency(_currencyView(), m_state.tomanPerUsd, m_state.usdRate);
    return std::isfinite(rate) && rate > 0 ? rate : 0.0;
}

// Tells one amount in the view currency, given both its own figure and its base value. An amount
// already in that currency is returned untouched, so today's rate cannot shift it. Otherwise a
// base value of 30000 at a view rate of 1500 gives 20. Without a rate the result is 0, which drops
// the amount from sums.
double SuppliersScreen::inView(const QString &currency, double native, double base) const
{
    if (party_balance::sameCurrency(currency, _currencyView()))
        return native;
    const double rate = viewRate();
    return rate > 0 ? base / rate : 0.0;
}

// Gathers in one pass what the cards, the search and the receipts need. Const, because the index
// is a cache of the state. It keeps addresses of records in m_state.purchases, not copies, so it
// is usable only as long as that list keeps its storage.
void SuppliersScreen::rebuildIndex() const
{
    m_index.debts = allSupplierDebtsByCurrency(m_state);
    m_index.view = _currencyView();
    m_index.viewRate = viewRate();
    if (m_index.viewRate > 0) {
        // One whole debt per supplier, with all its currencies told in the view currency.
        m_index.wholeDebts = party_balance::debtsAs({m_state.suppliers, m_state.purchases, m_state.supplierPayments},
                                                    m_index.view, m_index.viewRate);
    } else {
        // Without a rate no other currency can be told in the view: only its own debt counts.
        m_index.wholeDebts.clear();
        for (auto it = m_index.debts.cbegin(); it != m_index.debts.cend(); ++it)
            m_index.wholeDebts.insert(it.key(), party_balance::debtIn(*it, m_index.view));
        // Suppliers without any debt entry are put in with 0, so that visibleDebt finds them here
        // and does not work the figure out again.
        for (const Supplier &supplier : m_state.suppliers)
            if (supplier.id && !m_index.wholeDebts.contains(*supplier.id))
                m_index.wholeDebts.insert(*supplier.id, 0.0);
    }
    m_index.purchases.clear();
    // Purchases without a supplier id belong to no card; they still appear among the receipts
    // below.
    for (const PurchaseRecord &purchase : m_state.purchases)
        if (purchase.supplierId)
            m_index.purchases[*purchase.supplierId].append(&purchase);
    m_index.supplierTexts.clear();
    m_index.supplierTexts.reserve(size_t(m_state.suppliers.size()));
    // One entry per supplier in the order of m_state.suppliers, which matchingSuppliers reads by
    // the same position. No supplier may be skipped here, not even one without an id.
    for (const Supplier &supplier : m_state.suppliers) {
        QStringList texts{supplier.name.toLower(), supplier.phone.toLower(), supplier.address.toLower()};
        if (supplier.id) {
            // The numbers and notes of its purchases are added, so a search for a receipt also
            // finds the supplier it came from.
            for (const PurchaseRecord *purchase : m_index.purchases.value(*supplier.id))
                texts << purchase->referenceNo.toLower() << purchase->note.toLower();
        }
        m_index.supplierTexts.push_back(std::move(texts));
    }
    m_index.receipts.clear();
    m_index.receipts.reserve(size_t(m_state.purchases.size()));
    // The texts are lowered once here, and a keystroke then only has to compare them.
    for (const PurchaseRecord &purchase : m_state.purchases)
        m_index.receipts.push_back(
            {&purchase, purchase.referenceNo.toLower(), purchase.supplierName.toLower(), purchase.note.toLower()});
    // Newest first; shownReceipts depends on this order to stop early.
    std::stable_sort(m_index.receipts.begin(), m_index.receipts.end(),
                     [](const DirectoryIndex::Receipt &a, const DirectoryIndex::Receipt &b) {
                         return a.purchase->date > b.purchase->date;
                     });
    // The address and length of both lists are kept as the mark by which ensureIndex tells whether
    // the index still fits.
    m_index.suppliersFrom = m_state.suppliers.constData();
    m_index.supplierCount = m_state.suppliers.size();
    m_index.purchasesFrom = m_state.purchases.constData();
    m_index.purchaseCount = m_state.purchases.size();
}

// Rebuilds the index only when a list was replaced or resized, or the view currency or its rate
// changed. A record altered in place or a new payment changes none of these marks; refresh covers
// such cases by rebuilding outright.
void SuppliersScreen::ensureIndex() const
{
    if (m_index.suppliersFrom != m_state.suppliers.constData() || m_index.supplierCount != m_state.suppliers.size()
        || m_index.purchasesFrom != m_state.purchases.constData() || m_index.purchaseCount != m_state.purchases.size()
        || m_index.view != _currencyView() || m_index.viewRate != viewRate())
        rebuildIndex();
}

// The supplier's whole debt in the view currency, normally read from the index.
double SuppliersScreen::visibleDebt(const Supplier &supplier) const
{
    if (supplier.id) {
        ensureIndex();
        const auto found = m_index.wholeDebts.constFind(*supplier.id);
        if (found != m_index.wholeDebts.cend())
            return *found;
    }
    // A supplier the state does not hold: its opening balance and its purchases in the lists.
    const double opening = supplierOpeningRemaining(m_state, supplier);
    // The opening balance is in its own currency, and its recorded rate turns it into the base
    // value that inView needs.
    double debt = inView(supplier.openingCurrency, opening, opening * effectiveRate(supplier.openingExchangeRate));
    for (const PurchaseRecord &purchase : purchasesOf(m_state, supplier))
        debt += inView(purchase.currency, purchase.due(), purchaseBase(purchase, purchase.due()));
    return debt;
}

// Formats an amount that is already in the view currency; nothing is converted here.
QString SuppliersScreen::nativeView(double amount) const
{
    const QString currency = _currencyView();
    return ltr(GlobalMoneyRuntime::format(amount, currency) + QLatin1Char(' ') + format::currencyCompactLabel(currency));
}

QList<Supplier> SuppliersScreen::shownSuppliers() const
{
    // Rebuilt without a check, so the answer follows the state even if no refresh has run since it
    // changed.
    rebuildIndex();
    return matchingSuppliers(searchQuery());
}

// Trimmed and lowered to match the index texts. A search of blanks alone is the same as none.
QString SuppliersScreen::searchQuery() const
{
    return m_search->text().trimmed().toLower();
}

// Filters by text and by debt, then puts the largest debt first. Each debt is worked out once and
// carried beside its supplier for the sort. Debts of 0, 5, 120 and 120 come out as 120, 120, 5 and
// 0, with the equal ones in the state's order; the debt filter drops the 0.
QList<Supplier> SuppliersScreen::matchingSuppliers(const QString &query) const
{
    ensureIndex();
    QList<std::pair<Supplier, double>> shown;
    for (qsizetype i = 0; i < m_state.suppliers.size(); ++i) {
        const Supplier &supplier = m_state.suppliers[i];
        // The texts stand at the same position as the supplier, which is why ensureIndex has to
        // run first.
        const QStringList &texts = m_index.supplierTexts[size_t(i)];
        const bool hit = query.isEmpty()
            || std::any_of(texts.cbegin(), texts.cend(), [&query](const QString &text) { return text.contains(query); });
        if (!hit)
            continue;
        const double debt = visibleDebt(supplier);
        // Written as a negation so that a NaN, which compares false with everything, is filtered
        // out as well.
        if (m_debtOnly && !(debt > 0.01))
            continue;
        shown.append({supplier, debt});
    }
    std::stable_sort(shown.begin(), shown.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<Supplier> result;
    for (const auto &entry : shown)
        result.append(entry.first);
    return result;
}

// The 15 newest receipts without a search, or up to 50 newest matches with one. The debt filter
// plays no part here. The records are copied out, so the result does not depend on the index
// staying as it is.
QList<PurchaseRecord> SuppliersScreen::shownReceipts() const
{
    const QString query = searchQuery();
    ensureIndex();
    // The receipts are kept newest first: the walk stops at the last one shown.
    const qsizetype limit = query.isEmpty() ? 15 : 50;
    QList<PurchaseRecord> shown;
    for (const DirectoryIndex::Receipt &receipt : m_index.receipts) {
        if (shown.size() == limit)
            break;
        if (query.isEmpty() || receipt.reference.contains(query) || receipt.supplier.contains(query)
            || receipt.note.contains(query))
            shown.append(*receipt.purchase);
    }
    return shown;
}

// Empty when the purchase's supplier is not found, in which case fillReceipts offers no payment
// for it.
std::optional<Supplier> SuppliersScreen::_supplierForPurchase(const PurchaseRecord &purchase) const
{
    return supplierById(m_state, purchase.supplierId);
}

void SuppliersScreen::chooseDisplayCurrency(const QString &code)
{
    // TOMAN amounts cannot be told without its rate, so the choice is turned down. The click has
    // already toggled the checkable button, and refresh puts the mark back on the currency in use.
    if (code == QLatin1String("TOMAN") && !(m_state.tomanPerUsd > 0)) {
        message(this, ZELTO_I18N("سەرەتا نرخی TOMAN تۆمار بکە."));
        refresh();
        return;
    }
    m_displayCurrency = code;
    refresh();
}

void SuppliersScreen::setDebtOnly(bool on)
{
    // On the debts page the filter is part of the page and cannot be switched off.
    if (m_debtsOnlyPage)
        return;
    m_debtOnly = on;
    refresh();
}

// Keeps a copy of the supplier for the voucher; the refresh then enables the button and marks the
// entry in the box.
void SuppliersScreen::selectVoucherSupplier(const std::optional<Supplier> &supplier)
{
    m_selectedSupplier = supplier;
    refresh();
}

// Redraws the page from the state. The index comes first, because the voucher list, the totals and
// the cards all read it, and the cached widgets are dropped before new cards are laid out.
void SuppliersScreen::refresh()
{
    setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    rebuildIndex();
    const QString view = _currencyView();
    // Marked by the currency in effect, which can differ from the stored choice after a change of
    // language.
    for (QPushButton *option : m_currencyButtons)
        option->setChecked(option->property("currency").toString() == view);

    // The box exists on the debts page only.
    if (m_voucherSupplier) {
        m_voucherSupplier->clear();
        for (const Supplier &supplier : m_state.suppliers) {
            // Adds up amounts of different currencies, so this is no real sum; it only tells a
            // supplier with debt from one without.
            double owed = 0;
            for (const auto &entry : supplier.id ? m_index.debts.value(*supplier.id) : supplierDebtByCurrency(m_state, supplier))
                owed += entry.second;
            // Entries are found again by id, so a supplier without one cannot be offered.
            if (!(owed > 0.01) || !supplier.id)
                continue;
            QString label = supplier.name;
            if (!supplier.phone.trimmed().isEmpty())
                label += QStringLiteral(" • ") + supplier.phone;
            m_voucherSupplier->addItem(label, QVariant(*supplier.id));
        }
        // clear() has dropped the selection, so it is restored by id. findData gives -1 when the
        // supplier no longer owes anything, and the box then shows no choice.
        m_voucherSupplier->setCurrentIndex(m_selectedSupplier && m_selectedSupplier->id
                                               ? m_voucherSupplier->findData(QVariant(*m_selectedSupplier->id))
                                               : -1);
        m_voucherButton->setEnabled(m_selectedSupplier.has_value());
    }

    while (QLayoutItem *item = m_metrics->takeAt(0)) {
        // The layout does not own its widgets, so the old tile is retired apart from its layout
        // item.
        retireWidget(item->widget());
        delete item;
    }
    int owing = 0;
    double debt = 0;
    // Counts all suppliers, whatever the search or the debt filter hides, so the totals describe
    // the whole directory.
    for (const Supplier &supplier : m_state.suppliers) {
        const double visible = visibleDebt(supplier);
        if (visible > 0.01)
            ++owing;
        debt += visible;
    }
    double paid = 0;
    // payment.amount is the base value and paymentNative the figure in the payment's own currency;
    // inView picks the one that fits the view.
    for (const SupplierPaymentRecord &payment : m_state.supplierPayments)
        paid += inView(payment.currency, paymentNative(payment), payment.amount);
    auto *totalDebt = new MetricCard(ZELTO_I18N("کۆی قەرزی ماوە"), nativeView(debt), glyph::payments, kRed, QStringLiteral("PAYABLE"));
    totalDebt->setObjectName(QStringLiteral("metricPayable"));
    auto *laterPaid = new MetricCard(ZELTO_I18N("پارەدانی دواتر"), nativeView(paid), glyph::checkCircle, kGreen, QStringLiteral("PAID"));
    laterPaid->setObjectName(QStringLiteral("metricPaid"));
    auto *owingCard = new MetricCard(ZELTO_I18N("فرۆشیاری قەرزدار"), QString::number(owing), glyph::pending, kOrange, QStringLiteral("DUE"));
    owingCard->setObjectName(QStringLiteral("metricOwing"));
    // The grid chooses its columns by width. The 32 are the column's left and right margins of 16
    // each, and 900 is used while the page has no width.
    fillMetricGrid(m_metrics,
                   {new MetricCard(ZELTO_I18N("هەموو فرۆشیاران"), QString::number(m_state.suppliers.size()), glyph::truck,
                                   kBlue, QStringLiteral("SUPPLIERS")),
                    owingCard, totalDebt, laterPaid},
                   width() > 0 ? width() - 32 : 900);

    // Cards and tiles hold figures from the time they were built, so none of them may outlive a
    // refresh.
    dropCardCache();
    showCards(matchingSuppliers(searchQuery()));
    fillReceipts();
}

// Answers a keystroke without a refresh: the totals and the voucher list do not depend on the
// search, and cards already built are used again. Painting is held back until both lists are in
// place, so the steps between are not seen, and it must be switched on again at the end.
void SuppliersScreen::applySearch()
{
    ensureIndex();
    setUpdatesEnabled(false);
    showCards(matchingSuppliers(searchQuery()));
    fillReceipts();
    setUpdatesEnabled(true);
}

// With the debt filter on, an empty list means that nobody owing was found. Otherwise the page
// offers to add a supplier.
QWidget *SuppliersScreen::emptyCards()
{
    if (m_debtOnly)
        return new EmptyState(glyph::truck, ZELTO_I18N("هیچ فرۆشیارێکی قەرزدار نەدۆزرایەوە."), ZELTO_I18N("بەشی فرۆشیاران"));
    return new EmptyState(glyph::truck, ZELTO_I18N("هێشتا هیچ فرۆشیارێک تۆمار نەکراوە."), ZELTO_I18N("بەشی فرۆشیاران"),
                          ZELTO_I18N("فرۆشیاری نوێ"), [this] { _addSupplier(); });
}

// Lays out the first m_cardLimit suppliers of the list and leaves the rest to topUpCards. Cards
// come from the cache where they can.
void SuppliersScreen::showCards(const QList<Supplier> &shown)
{
    // A new search starts again at the first page.
    const QString query = searchQuery();
    // Only a changed search goes back to one page of cards. A refresh with the same search keeps
    // the limit, so a user who has scrolled far down keeps the cards already reached.
    if (query != m_cardQuery) {
        m_cardQuery = query;
        m_cardLimit = kPage;
    }
    const qsizetype count = std::min<qsizetype>(shown.size(), m_cardLimit);
    // -1 stands for a supplier without an id.
    QList<qint64> ids;
    for (qsizetype i = 0; i < count; ++i)
        ids.append(shown[i].id.value_or(-1));
    const qsizetype more = shown.size() - count;
    // The same cards with the same number still to come are left in place. Cards without an id
    // cannot be told apart, so a list that holds one is laid out again.
    if (ids == m_shownIds && more == m_moreCards && !ids.contains(-1))
        return;
    m_shownIds = ids;
    m_moreCards = more;
    QList<QWidget *> cards;
    if (shown.isEmpty())
        cards.append(emptyCards());
    for (qsizetype i = 0; i < count; ++i) {
        const Supplier &supplier = shown[i];
        // A supplier without an id is not cached and gets a new card each time.
        QWidget *card = supplier.id ? m_cardCache.find(*supplier.id) : nullptr;
        if (!card) {
            card = supplierCard(supplier);
            if (supplier.id)
                m_cardCache.keep(*supplier.id, card);
        }
        cards.append(card);
    }
    KeptWidgets::layOut(m_cards, cards);
    // The check for further cards is put off, because the new ones have no position until the
    // layout has run.
    if (more > 0) {
        followCardScroll();
        QTimer::singleShot(0, this, [this] { topUpCards(); });
    }
}

// Starts to follow the scroll area once; when it has been found, later calls do nothing.
void SuppliersScreen::followCardScroll()
{
    if (!m_cardArea)
        m_cardArea = lazy_rows::followScroll(m_cards->parentWidget(), this, [this] { topUpCards(); });
}

// Adds a page of cards when the view comes near the last one. showCards asks for this check again
// while suppliers remain, so pages are added until the last card lies well below the view or the
// list ends.
void SuppliersScreen::topUpCards()
{
    // On a hidden page nothing can be near the view, so no cards are made for it.
    if (!m_cardArea || m_moreCards <= 0 || m_shownIds.isEmpty() || !isVisible())
        return;
    // The last card laid out is within a screen's height of the bottom of the view: the next
    // cards are made, so every supplier is reached by scrolling and only those near the view cost.
    if (!lazy_rows::nearTheView(m_cardArea, m_cardCache.find(m_shownIds.last())))
        return;
    m_cardLimit += kPage;
    showCards(matchingSuppliers(searchQuery()));
}

// Forgets all cards and tiles together with the id lists that describe them. If the ids were kept,
// showCards and fillReceipts would take the emptied layouts for up to date and return early.
void SuppliersScreen::dropCardCache()
{
    m_cardCache.clear(m_cards);
    m_shownIds.clear();
    // No real remainder is negative, so the next showCards is sure to lay out its list, even an
    // empty one.
    m_moreCards = -1;
    m_tileCache.clear(m_receipts);
    m_shownReceiptIds.clear();
}

// Fills the receipt list for the present search, or with the latest receipts when there is none.
void SuppliersScreen::fillReceipts()
{
    // Kept in the case the user typed, since it is quoted in the heading; the search itself uses
    // the lowered form.
    const QString typed = m_search->text().trimmed();
    const QString subtitle = typed.isEmpty() ? ZELTO_I18N("دوا وەسڵەکان • دەستکاری، سڕینەوە و پارەدان لە یەک شوێن")
                                             : tr_(QStringLiteral("ئەنجامی گەڕان بۆ «")) + typed + QStringLiteral("»");
    // Set only when it differs, so a keystroke does not redraw an unchanged heading.
    if (m_receiptsHeading->subtitleText()->source() != subtitle)
        m_receiptsHeading->subtitleText()->setSource(subtitle);
    const QList<PurchaseRecord> receipts = shownReceipts();
    QList<qint64> ids;
    for (const PurchaseRecord &purchase : receipts)
        ids.append(purchase.id.value_or(-1));
    // The same tiles in the same order stay where they are.
    if (ids == m_shownReceiptIds && !ids.isEmpty() && !ids.contains(-1))
        return;
    m_shownReceiptIds = ids;
    // Tiles of the last refresh are kept by id and put in the new order; only new ones are built.
    QList<QWidget *> tiles;
    if (receipts.isEmpty())
        tiles.append(new EmptyState(glyph::receipt, ZELTO_I18N("هیچ پسوولەی کڕینێک بەم گەڕانە نەدۆزرایەوە.")));
    for (const PurchaseRecord &purchase : receipts) {
        // A tile is taken from the cache by the purchase's id; one without an id is built each
        // time.
        QWidget *tile = purchase.id ? m_tileCache.find(*purchase.id) : nullptr;
        if (!tile) {
            std::function<void()> pay;
            const std::optional<Supplier> supplier = _supplierForPurchase(purchase);
            // Payment needs both an open amount and a known supplier. An owing purchase whose
            // supplier is missing gets a tile with its pay button disabled.
            if (purchaseHasDue(purchase) && supplier)
                pay = [this, s = *supplier, purchase] { _paySupplier(s, purchase); };
            tile = new PurchaseDebtTile(purchase, pay, [this, purchase] { _editPurchaseRecord(purchase); },
                                        [this, purchase] { _deletePurchaseRecord(purchase); });
            if (purchase.id)
                m_tileCache.keep(*purchase.id, tile);
        }
        tiles.append(tile);
    }
    KeptWidgets::layOut(m_receipts, tiles);
}

// Builds one card from the index, which must be up to date; showCards gets its list from
// matchingSuppliers, which sees to that. The buttons and the tap capture a copy of the supplier.
QWidget *SuppliersScreen::supplierCard(const Supplier &supplier)
{
    const QString view = _currencyView();
    const double debt = visibleDebt(supplier);
    const bool owing = debt > 0.01;
    const QColor color = owing ? kOrange : kGreen;
    auto *card = new TapCard([this, supplier] { _showSupplierDetails(supplier); });
    card->setObjectName(QStringLiteral("supplierCard"));
    card->setProperty("supplierId", supplier.id ? QVariant(*supplier.id) : QVariant());
    card->setStyleSheet(QStringLiteral("QFrame#supplierCard { border: 1px solid %1; border-radius: 16px; }")
                            .arg(tinted(color, 0.45).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(card);
    row->addWidget(icons::label(owing ? glyph::truck : glyph::verified, color, 28, card));
    auto *texts = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    auto *name = plain(supplier.name, card, 1.05, true);
    name->setObjectName(QStringLiteral("supplierName"));
    // A long name is cut short so that it does not push the badge off the card.
    name->setElided(true);
    top->addWidget(fromReadingSide(name), 1);
    top->addWidget(badge(tr_(owing ? QStringLiteral("قەرزدار") : QStringLiteral("پاک")), color, card));
    texts->addLayout(top);
    // Every purchase of the supplier counts, each told in the view currency; a view without a rate
    // counts only its own currency's purchases.
    QList<const PurchaseRecord *> purchases = supplier.id ? m_index.purchases.value(*supplier.id) : QList<const PurchaseRecord *>();
    if (!(viewRate() > 0))
        purchases.removeIf([&view](const PurchaseRecord *purchase) { return !party_balance::sameCurrency(purchase->currency, view); });
    double total = 0;
    // Each total is told in the view currency through its own rate: the purchase's figure if the
    // currencies agree, else its base value over the view rate.
    for (const PurchaseRecord *purchase : purchases)
        total += inView(purchase->currency, purchase->total, purchaseBase(*purchase, purchase->total));
    auto *purchaseLine = plain(ZeltoI18n::counted(purchases.size(), QStringLiteral("کڕین • کۆی کڕین:"), QStringLiteral("کڕین • کۆی کڕین: [one]"))
                                     + QStringLiteral(" ") + nativeView(total),
                                 card, 0.85, false, kGrey);
    purchaseLine->setObjectName(QStringLiteral("supplierPurchaseLine"));
    texts->addWidget(fromReadingSide(purchaseLine));
    auto *debtLine = owing ? plain((tr_(QStringLiteral("قەرزی ماوە:")) + QStringLiteral(" ")) + nativeView(debt), card, 0.95, true, color)
                           : text(ZELTO_I18N("هیچ قەرزێکی ماوە نییە"), card, 0.95, true, color);
    debtLine->setObjectName(QStringLiteral("supplierDebtLine"));
    texts->addWidget(fromReadingSide(debtLine));
    // A debt in another currency than the view is also shown as it stands, in its own currency.
    const QList<std::pair<QString, double>> owed = supplier.id ? m_index.debts.value(*supplier.id) : supplierDebtByCurrency(m_state, supplier);
    // True as soon as one of the debts is in a currency other than the view.
    const bool otherCurrency = std::any_of(owed.cbegin(), owed.cend(), [&view](const auto &entry) { return entry.first != view; });
    if (owing && otherCurrency) {
        QStringList parts;
        // All currencies are listed, the view's own among them. A supplier owed 20 in the view
        // currency and 50 in another gets both figures here, unconverted, below the one combined
        // debt.
        for (const auto &[currency, amount] : owed)
            parts << ltr(GlobalMoneyRuntime::format(amount, currency) + QLatin1Char(' ') + format::currencyCompactLabel(currency));
        auto *each = plain(parts.join(QStringLiteral(" • ")), card, 0.85, false, kGrey);
        each->setObjectName(QStringLiteral("supplierDebtCurrencies"));
        texts->addWidget(fromReadingSide(each));
    }
    row->addLayout(texts, 1);
    auto *buttons = new QVBoxLayout;
    QPushButton *statement = iconButton(glyph::receipt, ZELTO_I18N("کشف حسابی ئەم فرۆشیارە / PDF"), card, "supplierStatementButton");
    connect(statement, &QPushButton::clicked, this, [this, supplier] { _openStatement(supplier); });
    QPushButton *pay = iconButton(glyph::payments, ZELTO_I18N("پارەدان"), card, "supplierPayButton", kGreen);
    // Stays visible but disabled when nothing is owed, so the buttons keep their places from card
    // to card.
    pay->setEnabled(owing);
    connect(pay, &QPushButton::clicked, this, [this, supplier] { _paySupplier(supplier); });
    QPushButton *edit = iconButton(glyph::edit, ZELTO_I18N("دەستکاری"), card, "supplierEditButton");
    connect(edit, &QPushButton::clicked, this, [this, supplier] { _editSupplier(supplier); });
    buttons->addWidget(statement);
    buttons->addWidget(pay);
    buttons->addWidget(edit);
    row->addLayout(buttons);
    return card;
}

// ---- Actions ----

void SuppliersScreen::_addSupplier()
{
    // A write is already running; a second one must not start until its reload and refresh are
    // done.
    if (m_busy)
        return;
    QPointer<SuppliersScreen> guard(this);
    // The editor only returns the supplier as typed; storing it is done below. It runs its own
    // event loop, so the screen is checked afterwards.
    const std::optional<Supplier> supplier = showSupplierEditor(this, m_state);
    if (!guard || !supplier)
        return;
    m_busy = true;
    try {
        m_state.database.addSupplier(*supplier);
    } catch (const std::exception &error) {
        m_busy = false;
        rawMessage(this, (tr_(QStringLiteral("زیادکردنی فرۆشیار سەرکەوتوو نەبوو:")) + QStringLiteral(" ")) + ZeltoServiceMessages::shown(error));
        return;
    }
    QString done = QStringLiteral("«") + supplier->name + tr_(QStringLiteral("» لە بەشی فرۆشیاران تۆمار کرا."));
    // The supplier is stored by now, so a failing reload is added to the success message and not
    // told as a failed save.
    try {
        m_state.reload();
    } catch (const std::exception &error) {
        done += QLatin1Char('\n') + ZeltoServiceMessages::shown(error);
    }
    // Checked again after the reload, before m_busy and the widgets are touched.
    if (!guard)
        return;
    m_busy = false;
    refresh();
    rawMessage(this, done);
}

// Follows the same steps as _addSupplier: edit, store, reload, redraw. The screen is left
// unchanged if the editor is cancelled.
void SuppliersScreen::_editSupplier(const Supplier &supplier)
{
    if (m_busy)
        return;
    QPointer<SuppliersScreen> guard(this);
    const std::optional<Supplier> edited = showSupplierEditor(this, m_state, supplier);
    if (!guard || !edited)
        return;
    m_busy = true;
    try {
        m_state.database.updateSupplier(*edited);
    } catch (const std::exception &error) {
        m_busy = false;
        rawMessage(this, (tr_(QStringLiteral("دەستکاریکردنی فرۆشیار سەرکەوتوو نەبوو:")) + QStringLiteral(" ")) + ZeltoServiceMessages::shown(error));
        return;
    }
    // Kept apart from a failure to store: the change is saved even if the lists could not be read
    // again.
    QString failure;
    try {
        m_state.reload();
    } catch (const std::exception &error) {
        failure = ZeltoServiceMessages::shown(error);
    }
    if (!guard)
        return;
    m_busy = false;
    refresh();
    // Success is shown by the redrawn card alone; a message appears only when the reload failed.
    if (!failure.isEmpty())
        rawMessage(this, (tr_(QStringLiteral("زانیاریی فرۆشیار پاشەکەوت کرا؛ نوێکردنەوەی لیست سەرکەوتوو نەبوو:")) + QStringLiteral(" ")) + failure);
}

// The common way to a payment from the cards, the receipt tiles, the details sheet and the voucher
// form. Without a purchase the sheet opens for the supplier as a whole. A true result redraws the
// page, provided it still exists.
void SuppliersScreen::_paySupplier(const Supplier &supplier, const std::optional<PurchaseRecord> &purchase)
{
    QPointer<SuppliersScreen> guard(this);
    if (showSupplierPaymentSheet(this, m_state, supplier, purchase) && guard)
        refresh();
}

void SuppliersScreen::_openVoucherComposer()
{
    // The button is disabled without a choice; the test also covers a direct call, since the
    // supplier is dereferenced below.
    if (!m_selectedSupplier) {
        message(this, ZELTO_I18N("سەرەتا فرۆشیار / دابینکەر دیاری بکە."));
        return;
    }
    _paySupplier(*m_selectedSupplier);
}

void SuppliersScreen::_openStatement(const Supplier &supplier)
{
    pushTitledPage(this, new PartyVizivorOtatementScreen(std::nullopt, supplier, m_state));
}

void SuppliersScreen::_editPurchaseRecord(const PurchaseRecord &purchase)
{
    QPointer<SuppliersScreen> guard(this);
    pushPage(this, ZELTO_I18N("دەستکاریی پسوولەی کڕین"), new PurchasesScreen(m_state, {}, {}, purchase), [guard, this] {
        // The function is kept by the pushed page's machinery and may be called after this screen
        // has been destroyed.
        if (!guard)
            return;
        // An error in this reload is not shown; refresh then draws what the state holds.
        try {
            m_state.reload();
        } catch (const std::exception &) {
        }
        refresh();
    });
}

// Takes three steps before anything is deleted: the confirmation, the administrator's approval,
// and the check that the purchase has an id. Stopping at the first or second leaves everything
// unchanged without a message.
void SuppliersScreen::_deletePurchaseRecord(const PurchaseRecord &purchase)
{
    if (m_busy)
        return;
    QPointer<SuppliersScreen> guard(this);
    common::ConfirmOptions options;
    options.confirmText = ZELTO_I18N("سڕینەوە");
    options.danger = true;
    options.icon = glyph::deleteForever;
    const bool confirmed = common::confirmDialog(
        this, ZELTO_I18N("سڕینەوەی پسوولەی کڕین"),
        (tr_(QStringLiteral("دڵنیایت لە سڕینەوەی")) + QStringLiteral(" ")) + purchase.referenceNo + QStringLiteral("؟\n\n")
            + tr_(QStringLiteral("ئەم کارە بە transaction ـێکی یەکگرتوو کۆگا، پارەدانی سەرەتایی و هەموو پارەدانە پەیوەستەکانی ئەم پسوولەیە دەگەڕێنێتەوە.")),
        options);
    if (!guard || !confirmed)
        return;
    // The approval carries a check and a reason, and both are passed on to the deletion. The
    // dialog is modal, so the screen is tested again after it.
    const std::optional<AdminApproval> approval = askAdminApproval(this, m_state, ZELTO_I18N("سڕینەوەی پسوولەی کڕین"));
    if (!guard || !approval)
        return;
    const QString failed = ZeltoI18n::pick(QStringLiteral("سڕینەوە سەرکەوتوو نەبوو: "), QStringLiteral("تعذر الحذف: "),
                                           QStringLiteral("حذف انجام نشد: "), QStringLiteral("Could not delete the purchase: "), QStringLiteral("Alış silinemedi: "));
    // Set once the dialogs are done, so a cancelled one cannot leave the screen marked as busy.
    m_busy = true;
    try {
        // Thrown inside the try, so a purchase without an id is reported in the same way as a
        // failed deletion.
        if (!purchase.id)
            throw StateError(QStringLiteral("Purchase was not found"));
        purchasing_admin::deletePurchase(m_state.database, *purchase.id, approval->check, approval->reason, actor(m_state));
    } catch (const std::exception &error) {
        m_busy = false;
        rawMessage(this, failed + ZeltoServiceMessages::shown(error));
        return;
    }
    QString done = tr_(QStringLiteral("پسوولەی کڕین سڕایەوە و کۆگا نوێکرایەوە."));
    try {
        m_state.reload();
    } catch (const std::exception &error) {
        done += QLatin1Char('\n') + failed + ZeltoServiceMessages::shown(error);
    }
    if (!guard)
        return;
    m_busy = false;
    refresh();
    rawMessage(this, done, 4000);
}

void SuppliersScreen::_showSupplierDetails(const Supplier &supplier)
{
    // The sheet lives on the stack and is gone once exec returns. Actions that leave it therefore
    // run later, on this screen.
    SupplierDetailsSheet sheet(this, m_state, supplier);
    sheet.exec();
}

// Opens the voucher for one group of payments. The balances before and after, the amount paid and
// the number are worked out from the state at this moment, while the date, method, note and
// reference come from the group.
void SuppliersScreen::_openSupplierPaymentPdf(const Supplier &supplier, const PaymentGroup &group)
{
    const VoucherFigures figures = voucherFigures(m_state, supplier, group);
    try {
        PaymentVoucherPdfService::openSupplierVoucher(this, voucherAllocations(m_state, group), figures.currency, group.date,
                                                      group.method, group.note, figures.paid, figures.balanceAfter,
                                                      figures.balanceBefore, group.reference,
                                                      document_inputs::issuer(m_state),
                                                      document_inputs::supplierParty(supplier), figures.number,
                                                      group.walletName(m_state), figures.paidCurrency);
    } catch (const std::exception &error) {
        rawMessage(this, ZeltoServiceMessages::shown(error));
    }
}
