#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Words the program itself writes into the file (wallet movement titles, payment methods, the cash
// customer, default groups, warehouses, kinds, statuses, units, journal and movement types) and
// their forms in the five interface languages, from resources/i18n/catalog.fixed_names.tsv and
// resources/i18n/stored_words.tsv. The stored value never changes; lists, sheets and PDFs show it
// through ZeltoStoredWords::text. A name the user typed is not a stored word and is shown as typed.
namespace ZeltoStoredWords {

// The words as the services write them, as X(name, stored text): word::name below and written()
// both come from this one list. Write these constants, never a copy of the literal, so that the
// table is known to hold every word the file can contain.
#define ZELTO_STORED_WORDS(X) \
    /* Parties and places. */ \
    X(cashCustomer, "Cash Customer") \
    X(cashSupplier, "Cash supplier") \
    X(manager, "Manager") \
    X(mainWarehouse, "Main Warehouse") \
    X(headOffice, "Head Office") \
    X(managerCashBox, "صندوقی بەڕێوەبەر") \
    /* Default groups and categories. */ \
    X(general, "General") \
    X(generalKurdish, "گشتی") \
    X(privateDeal, "Private deal") \
    /* Payment methods and wallet kinds. */ \
    X(cash, "Cash") \
    X(cashKurdish, "کاش") \
    X(debt, "Debt") \
    X(onCredit, "Credit") \
    X(transfer, "Transfer") \
    X(bank, "Bank") \
    X(safe, "Safe") \
    X(card, "Card") \
    X(visa, "Visa") \
    X(mastercard, "Mastercard") \
    X(mobileWallet, "Mobile Wallet") \
    X(mobileWalletLower, "Mobile wallet") \
    X(digital, "Digital") \
    X(other, "Other") \
    X(fib, "FIB") \
    X(fastPay, "FastPay") \
    X(kCard, "K-Card") \
    X(qiCard, "Qi Card") \
    /* Wallet movement titles. */ \
    X(salesReceipt, "Sales receipt") \
    X(customerCollection, "Customer collection") \
    X(purchaseReceipt, "Purchase receipt") \
    X(supplierPayment, "Supplier payment") \
    X(supplierReturnRefund, "Supplier return refund") \
    X(serviceInvoice, "Service invoice") \
    X(cashboxReconciliation, "Cashbox reconciliation") \
    X(cashboxConsolidation, "Cashbox consolidation") \
    X(walletAdjustment, "Wallet adjustment") \
    X(adjustment, "Adjustment") \
    X(walletTransfer, "Wallet transfer") \
    X(employeeAdvance, "Employee advance") \
    X(payrollPayment, "Payroll payment") \
    X(fixedAssetAcquisition, "Fixed asset acquisition") \
    X(fixedAssetDisposal, "Fixed asset disposal") \
    X(fixedAssetMaintenance, "Fixed asset maintenance") \
    X(expenseTitle, "Expense") \
    X(managerLoan, "قەرز بۆ بەڕێوەبەر") \
    X(managerRepayment, "دانەوەی قەرزی بەڕێوەبەر") \
    /* The manager vault's own rows: titles and categories. */ \
    X(vaultLoanFromCompany, "قەرز لە صندوقی کۆمپانیا") \
    X(vaultRepaymentToCompany, "دانەوەی قەرز بۆ کۆمپانیا") \
    X(internalTransfer, "Internal transfer") \
    X(companyLoan, "Company loan") \
    X(companyRepayment, "Company repayment") \
    /* The reasons of a sales return, stored as chosen. */ \
    X(returnGoodsBack, "کاڵا گەڕاوەتەوە") \
    X(returnSurplus, "دانەی زیاد / پێویستی پێ نییە") \
    X(returnDefect, "کەموکوڕی / عەیب") \
    X(returnInvoiceError, "هەڵە لە وەسڵ") \
    X(returnAgreement, "ڕێککەوتن لەگەڵ کڕیار") \
    /* Reasons and memos of stock adjustments. */ \
    X(openingInventory, "Opening inventory entered with product") \
    X(physicalCount, "Physical count") \
    /* Titles written as a lead word and a name: "Transfer to " + the other wallet. */ \
    X(transferTo, "Transfer to") \
    X(transferFrom, "Transfer from") \
    X(invoiceVoided, "ڕەشکردنەوەی وەسڵ") \
    X(invoiceRestored, "گەڕاندنەوەی وەسڵ") \
    X(vaultTransferTo, "گواستنەوە بۆ") \
    X(vaultReceivedFrom, "وەرگرتن لە") \
    /* Lead words written before a document number: "Payroll " + the period's number. */ \
    X(payrollOf, "Payroll") \
    X(stockCountPosted, "Posted warehouse stock count") \
    /* Units. */ \
    X(piece, "دانە") \
    X(pieceLatin, "pcs") \
    X(kilo, "کیلۆ") \
    X(kiloLatin, "kg") \
    X(tonne, "Tonne") \
    X(metre, "مەتر") \
    X(litre, "لیتر") \
    X(carton, "کارتۆن") \
    X(pack, "پاکەت") \
    /* Movement and journal types. */ \
    X(sale, "sale") \
    X(invoice, "invoice") \
    X(purchase, "purchase") \
    X(expense, "expense") \
    X(income, "income") \
    X(collection, "collection") \
    X(payment, "payment") \
    X(receipt, "receipt") \
    X(manual, "manual") \
    X(openingBalance, "opening_balance") \
    X(creditNote, "credit_note") \
    X(purchaseReturn, "purchase_return") \
    X(customerPayment, "customer_payment") \
    X(supplierPaymentType, "supplier_payment") \
    X(supplierReturnRefundType, "supplier_return_refund") \
    X(walletTransferType, "wallet_transfer") \
    X(transferIn, "transfer_in") \
    X(transferOut, "transfer_out") \
    X(fxIn, "fx_in") \
    X(fxOut, "fx_out") \
    X(reversal, "reversal") \
    X(inventoryAdjustment, "inventory_adjustment") \
    /* Status words. */ \
    X(draft, "draft") \
    X(draftTitle, "Draft") \
    X(active, "active") \
    X(inactive, "inactive") \
    X(pending, "pending") \
    X(approved, "approved") \
    X(rejected, "rejected") \
    X(submitted, "submitted") \
    X(accepted, "accepted") \
    X(finalized, "finalized") \
    X(filed, "filed") \
    X(locked, "locked") \
    X(generated, "generated") \
    X(calculated, "calculated") \
    X(exported, "exported") \
    X(warning, "warning") \
    X(cancelled, "cancelled") \
    X(voided, "voided") \
    X(posted, "posted") \
    X(paid, "paid") \
    X(partial, "partial") \
    X(unpaid, "unpaid") \
    X(open, "open") \
    X(closed, "closed") \
    X(completed, "completed") \
    X(disbursed, "disbursed") \
    X(received, "received") \
    X(diagnosed, "diagnosed") \
    X(awaitingApproval, "awaiting_approval") \
    X(awaitingParts, "awaiting_parts") \
    X(inProgress, "in_progress") \
    X(qualityCheck, "quality_check") \
    X(ready, "ready") \
    X(delivered, "delivered") \
    /* Kinds and priorities of service work. */ \
    X(repair, "repair") \
    X(rma, "rma") \
    X(installation, "installation") \
    X(maintenance, "maintenance") \
    X(low, "low") \
    X(normal, "normal") \
    X(high, "high") \
    X(urgent, "urgent") \
    /* Tax codes shown as labels. */ \
    X(taxStandard, "STANDARD") \
    X(taxZero, "ZERO") \
    X(taxExempt, "EXEMPT") \
    X(taxOutOfScope, "OUT") \
    /* Statuses, kinds, methods and roles the professional centres store. */ \
    X(partiallyReceived, "partially_received") \
    X(matched, "matched") \
    X(unmatched, "unmatched") \
    X(reconciled, "reconciled") \
    X(scheduled, "scheduled") \
    X(sent, "sent") \
    X(ignored, "ignored") \
    X(captured, "captured") \
    X(created, "created") \
    X(updated, "updated") \
    X(valid, "valid") \
    X(invalid, "invalid") \
    X(both, "both") \
    X(credit, "credit") \
    X(debit, "debit") \
    X(exportOnly, "export_only") \
    X(suspended, "suspended") \
    X(terminated, "terminated") \
    X(present, "present") \
    X(absent, "absent") \
    X(paidLeave, "paid_leave") \
    X(unpaidLeave, "unpaid_leave") \
    X(holiday, "holiday") \
    X(dayOff, "day_off") \
    X(annual, "annual") \
    X(sick, "sick") \
    X(maternity, "maternity") \
    X(bereavement, "bereavement") \
    X(partiallyPaid, "partially_paid") \
    X(settled, "settled") \
    X(fullyDepreciated, "fully_depreciated") \
    X(disposed, "disposed") \
    X(retired, "retired") \
    X(returned, "returned") \
    X(earning, "earning") \
    X(deduction, "deduction") \
    X(allowance, "allowance") \
    X(fullTime, "full_time") \
    X(partTime, "part_time") \
    X(temporary, "temporary") \
    X(preventive, "preventive") \
    X(corrective, "corrective") \
    X(inspection, "inspection") \
    X(upgrade, "upgrade") \
    X(scrap, "scrap") \
    X(writeOff, "write_off") \
    X(straightLine, "straight_line") \
    X(decliningBalance, "declining_balance") \
    X(builtin, "builtin") \
    X(certified, "certified") \
    X(disabled, "disabled") \
    X(incomplete, "incomplete") \
    X(installed, "installed") \
    X(production, "production") \
    X(invoiced, "invoiced") \
    X(unknown, "unknown") \
    X(inWarranty, "in_warranty") \
    X(outOfWarranty, "out_of_warranty") \
    X(owner, "owner") \
    X(accountant, "accountant") \
    X(cashier, "cashier") \
    X(auditor, "auditor")

namespace word {
#define ZELTO_STORED_WORD(name, stored) inline const QString name = QStringLiteral(stored);
ZELTO_STORED_WORDS(ZELTO_STORED_WORD)
#undef ZELTO_STORED_WORD
} // namespace word

// Every word of the list, in its order.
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
// a lead word before a name ("Transfer to Bank") and a lead word before a document number ("Payroll
// PAY-2026-000001"). Parts that are no stored word stay as they are, so user names, numbers and
// codes keep their place.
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
