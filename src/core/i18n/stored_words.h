#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Words the program itself writes into the file (wallet movement titles, payment methods, the cash
// customer, default groups, warehouses, kinds, statuses, units, journal and movement types) and
// their forms in the five interface languages, from resources/i18n/catalog.fixed_names.tsv. The
// stored value never changes; lists, sheets and PDFs show it through ZeltoStoredWords::text. A
// name the user typed is not a stored word and is shown as typed.
namespace ZeltoStoredWords {

// The words as the services write them. Write these constants, never a copy of the literal, so
// that the table below is known to hold every word the file can contain.
namespace word {
// Parties and places.
inline const QString cashCustomer = QStringLiteral("Cash Customer");
inline const QString cashSupplier = QStringLiteral("Cash supplier");
inline const QString manager = QStringLiteral("Manager");
inline const QString mainWarehouse = QStringLiteral("Main Warehouse");
inline const QString headOffice = QStringLiteral("Head Office");
inline const QString managerCashBox = QStringLiteral("صندوقی بەڕێوەبەر");
// Default groups and categories.
inline const QString general = QStringLiteral("General");
inline const QString generalKurdish = QStringLiteral("گشتی");
inline const QString privateDeal = QStringLiteral("Private deal");
// Payment methods and wallet kinds.
inline const QString cash = QStringLiteral("Cash");
inline const QString cashKurdish = QStringLiteral("کاش");
inline const QString debt = QStringLiteral("Debt");
inline const QString transfer = QStringLiteral("Transfer");
inline const QString bank = QStringLiteral("Bank");
inline const QString safe = QStringLiteral("Safe");
inline const QString card = QStringLiteral("Card");
inline const QString visa = QStringLiteral("Visa");
inline const QString mastercard = QStringLiteral("Mastercard");
inline const QString mobileWallet = QStringLiteral("Mobile Wallet");
inline const QString mobileWalletLower = QStringLiteral("Mobile wallet");
inline const QString digital = QStringLiteral("Digital");
inline const QString other = QStringLiteral("Other");
inline const QString fib = QStringLiteral("FIB");
inline const QString fastPay = QStringLiteral("FastPay");
inline const QString kCard = QStringLiteral("K-Card");
inline const QString qiCard = QStringLiteral("Qi Card");
// Wallet movement titles.
inline const QString salesReceipt = QStringLiteral("Sales receipt");
inline const QString customerCollection = QStringLiteral("Customer collection");
inline const QString purchaseReceipt = QStringLiteral("Purchase receipt");
inline const QString supplierPayment = QStringLiteral("Supplier payment");
inline const QString supplierReturnRefund = QStringLiteral("Supplier return refund");
inline const QString serviceInvoice = QStringLiteral("Service invoice");
inline const QString cashboxReconciliation = QStringLiteral("Cashbox reconciliation");
inline const QString cashboxConsolidation = QStringLiteral("Cashbox consolidation");
inline const QString walletAdjustment = QStringLiteral("Wallet adjustment");
inline const QString adjustment = QStringLiteral("Adjustment");
inline const QString walletTransfer = QStringLiteral("Wallet transfer");
inline const QString employeeAdvance = QStringLiteral("Employee advance");
inline const QString payrollPayment = QStringLiteral("Payroll payment");
inline const QString fixedAssetAcquisition = QStringLiteral("Fixed asset acquisition");
inline const QString fixedAssetDisposal = QStringLiteral("Fixed asset disposal");
inline const QString fixedAssetMaintenance = QStringLiteral("Fixed asset maintenance");
inline const QString expenseTitle = QStringLiteral("Expense");
inline const QString managerLoan = QStringLiteral("قەرز بۆ بەڕێوەبەر");
inline const QString managerRepayment = QStringLiteral("دانەوەی قەرزی بەڕێوەبەر");
// Titles written as a lead word and a name: "Transfer to " + the other wallet.
inline const QString transferTo = QStringLiteral("Transfer to");
inline const QString transferFrom = QStringLiteral("Transfer from");
inline const QString invoiceVoided = QStringLiteral("ڕەشکردنەوەی وەسڵ");
inline const QString invoiceRestored = QStringLiteral("گەڕاندنەوەی وەسڵ");
// Units.
inline const QString piece = QStringLiteral("دانە");
inline const QString pieceLatin = QStringLiteral("pcs");
inline const QString kilo = QStringLiteral("کیلۆ");
inline const QString kiloLatin = QStringLiteral("kg");
inline const QString tonne = QStringLiteral("Tonne");
inline const QString metre = QStringLiteral("مەتر");
inline const QString litre = QStringLiteral("لیتر");
inline const QString carton = QStringLiteral("کارتۆن");
inline const QString pack = QStringLiteral("پاکەت");
// Movement and journal types.
inline const QString sale = QStringLiteral("sale");
inline const QString invoice = QStringLiteral("invoice");
inline const QString purchase = QStringLiteral("purchase");
inline const QString expense = QStringLiteral("expense");
inline const QString income = QStringLiteral("income");
inline const QString collection = QStringLiteral("collection");
inline const QString payment = QStringLiteral("payment");
inline const QString receipt = QStringLiteral("receipt");
inline const QString manual = QStringLiteral("manual");
inline const QString openingBalance = QStringLiteral("opening_balance");
inline const QString creditNote = QStringLiteral("credit_note");
inline const QString purchaseReturn = QStringLiteral("purchase_return");
inline const QString customerPayment = QStringLiteral("customer_payment");
inline const QString supplierPaymentType = QStringLiteral("supplier_payment");
inline const QString supplierReturnRefundType = QStringLiteral("supplier_return_refund");
inline const QString walletTransferType = QStringLiteral("wallet_transfer");
inline const QString transferIn = QStringLiteral("transfer_in");
inline const QString transferOut = QStringLiteral("transfer_out");
inline const QString fxIn = QStringLiteral("fx_in");
inline const QString fxOut = QStringLiteral("fx_out");
inline const QString reversal = QStringLiteral("reversal");
inline const QString inventoryAdjustment = QStringLiteral("inventory_adjustment");
// Status words.
inline const QString draft = QStringLiteral("draft");
inline const QString draftTitle = QStringLiteral("Draft");
inline const QString active = QStringLiteral("active");
inline const QString inactive = QStringLiteral("inactive");
inline const QString pending = QStringLiteral("pending");
inline const QString approved = QStringLiteral("approved");
inline const QString rejected = QStringLiteral("rejected");
inline const QString submitted = QStringLiteral("submitted");
inline const QString accepted = QStringLiteral("accepted");
inline const QString finalized = QStringLiteral("finalized");
inline const QString filed = QStringLiteral("filed");
inline const QString locked = QStringLiteral("locked");
inline const QString generated = QStringLiteral("generated");
inline const QString calculated = QStringLiteral("calculated");
inline const QString exported = QStringLiteral("exported");
inline const QString warning = QStringLiteral("warning");
inline const QString cancelled = QStringLiteral("cancelled");
inline const QString voided = QStringLiteral("voided");
inline const QString posted = QStringLiteral("posted");
inline const QString paid = QStringLiteral("paid");
inline const QString partial = QStringLiteral("partial");
inline const QString unpaid = QStringLiteral("unpaid");
inline const QString open = QStringLiteral("open");
inline const QString closed = QStringLiteral("closed");
inline const QString completed = QStringLiteral("completed");
inline const QString disbursed = QStringLiteral("disbursed");
inline const QString received = QStringLiteral("received");
inline const QString diagnosed = QStringLiteral("diagnosed");
inline const QString awaitingApproval = QStringLiteral("awaiting_approval");
inline const QString awaitingParts = QStringLiteral("awaiting_parts");
inline const QString inProgress = QStringLiteral("in_progress");
inline const QString qualityCheck = QStringLiteral("quality_check");
inline const QString ready = QStringLiteral("ready");
inline const QString delivered = QStringLiteral("delivered");
// Kinds and priorities of service work.
inline const QString repair = QStringLiteral("repair");
inline const QString rma = QStringLiteral("rma");
inline const QString installation = QStringLiteral("installation");
inline const QString maintenance = QStringLiteral("maintenance");
inline const QString low = QStringLiteral("low");
inline const QString normal = QStringLiteral("normal");
inline const QString high = QStringLiteral("high");
inline const QString urgent = QStringLiteral("urgent");
// Tax codes shown as labels.
inline const QString taxStandard = QStringLiteral("STANDARD");
inline const QString taxZero = QStringLiteral("ZERO");
inline const QString taxExempt = QStringLiteral("EXEMPT");
inline const QString taxOutOfScope = QStringLiteral("OUT");
} // namespace word

// Every word above, in declaration order.
const QStringList &written();

// The five forms of a stored word, in the order ku, ar, fa, en, tr.
struct Forms
{
    QString ku;
    QString ar;
    QString fa;
    QString en;
    QString tr;

    // The form of a language code (ku, ar, fa, en, tr); English for any other code.
    const QString &in(const QString &language) const;
};

// The forms of the word (trimmed, exact), or nothing when the text is not a stored word.
std::optional<Forms> forms(const QString &stored);
bool contains(const QString &stored);

// The stored text in the language (the active interface language when empty). Besides a whole
// word this reads the texts the program composes from its words: parts joined by " • "
// ("Cash • IQD", "Supplier payment • PO-7"), a bracketed tag before a note ("[General • Cash] ..."),
// and a lead word before a name ("Transfer to Bank"). Parts that are no stored word stay as they
// are, so user names, numbers and codes keep their place.
QString text(const QString &stored, const QString &language = {});

// A wallet's name and currency, "Cash • IQD", in the language; a name that already ends with its
// currency (the cash wallets are stored so) does not get it twice.
QString walletText(const QString &storedName, const QString &currency, const QString &language = {});

// The same for a document written in its own language (a PDF, a sheet export).
inline QString forDocument(const QString &stored, const QString &documentLanguage)
{
    return text(stored, documentLanguage.isEmpty() ? QStringLiteral("en") : documentLanguage);
}

} // namespace ZeltoStoredWords
