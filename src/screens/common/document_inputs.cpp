/*
 * Copies application state and stored records field by field into the input types that the PDF and
 * report services take. Each function reads only its arguments and keeps nothing between calls, so
 * they can be called in any order. Most conversions stand alone; the sale lines run each item's
 * product through the product conversion. Apart from the tax rate, values are passed on without
 * being checked or worked out.
 */
#include "screens/common/document_inputs.h"

#include "state/app_state.h"

namespace document_inputs {

pdfdoc::BusinessProfile businessProfile(const AppState &state)
{
    pdfdoc::BusinessProfile profile;
    profile.shopName = state.shopName;
    profile.address = state.businessAddress;
    profile.phone = state.businessPhone;
    profile.publicEmail = state.businessPublicEmail;
    profile.website = state.businessWebsite;
    profile.tagline = state.businessTagline;
    profile.services = state.businessServices;
    profile.socialLine = state.businessSocialLine;
    profile.logoDataUri = state.businessLogoData;
    profile.logoFit = state.pdfLogoFit;
    profile.logoScale = state.pdfLogoScale;
    profile.partnerLogos = state.partnerLogos;
    return profile;
}

pdfdoc::DocumentIssuer issuer(const AppState &state)
{
    // The braces fill the fields by position: name, phone, address, then the language. Exchanging
    // two strings would still compile and print them in each other's place.
    return {{state.shopName, state.businessPhone, state.businessAddress}, state.language()};
}

ReportContext reportContext(const AppState &state)
{
    ReportContext context;
    context.language = state.language();
    context.usdRate = state.usdRate;
    context.tomanPerUsd = state.tomanPerUsd;
    context.shopName = state.shopName;
    context.logoData = state.businessLogoData;
    return context;
}

// The parameter hides the function's name in the body, and its type is the stored record, not the
// pdfdoc type returned.
pdfdoc::Product product(const Product &product)
{
    pdfdoc::Product result;
    result.id = product.id;
    result.name = product.name;
    result.imagePath = product.imagePath;
    result.description = product.description;
    result.unitLabel = product.unitLabel;
    return result;
}

// Gives one line per item in the same order: repeated products are not merged, and an empty list
// gives an empty list.
QList<pdfdoc::SaleLine> saleLines(const QList<SaleItem> &items)
{
    QList<pdfdoc::SaleLine> lines;
    lines.reserve(items.size());
    for (const SaleItem &item : items) {
        pdfdoc::SaleLine line;
        line.product = product(item.product);
        line.qty = item.qty;
        line.unitPrice = item.unitPrice;
        line.serialNumbers = item.serialNumbers;
        // The item's own unit label goes beside the one already copied into its product, so the
        // two may differ on one line.
        line.unitLabel = item.unitLabel;
        line.unitFactor = item.unitFactor;
        lines.append(line);
    }
    return lines;
}

std::optional<pdfdoc::Party> party(const std::optional<Customer> &customer)
{
    // No customer stays "no party", so a document can tell it from a customer whose fields are
    // blank.
    if (!customer)
        return std::nullopt;
    return pdfdoc::Party{customer->id, customer->name, customer->phone, customer->address};
}

pdfdoc::CustomerParty customerParty(const Customer &customer)
{
    pdfdoc::CustomerParty party;
    party.id = customer.id;
    party.name = customer.name;
    party.phone = customer.phone;
    party.address = customer.address;
    party.openingBalance = customer.openingBalance;
    party.openingCurrency = customer.openingCurrency;
    party.creditLimit = customer.creditLimit;
    // The day count is converted to int, so it has to fit that range to keep its value.
    party.paymentTermsDays = int(customer.paymentTermsDays);
    return party;
}

pdfdoc::SupplierParty supplierParty(const Supplier &supplier)
{
    pdfdoc::SupplierParty party;
    party.id = supplier.id;
    party.name = supplier.name;
    party.phone = supplier.phone;
    party.address = supplier.address;
    party.company = supplier.company;
    party.email = supplier.email;
    party.taxNumber = supplier.taxNumber;
    party.contactPerson = supplier.contactPerson;
    party.openingBalance = supplier.openingBalance;
    party.openingCurrency = supplier.openingCurrency;
    party.paymentTermsDays = int(supplier.paymentTermsDays);
    return party;
}

// Copies the full lists without choosing a party or a period, so the reader of the result has to
// select. The rows are filled by position: keep each brace list in the order of the target's
// fields, since neighbours of one type, such as total and paid, could change places unnoticed.
StatementRecords statementRecords(const AppState &state)
{
    StatementRecords records;
    records.invoices.reserve(state.invoices.size());
    // Voided invoices are copied too, with their flag, so whoever adds up the totals must look at
    // it.
    for (const InvoiceRecord &invoice : state.invoices)
        records.invoices.append({invoice.id, invoice.invoiceNo, invoice.customerId, invoice.date, invoice.total,
                                 invoice.paid, invoice.paymentMethod, invoice.currency, invoice.exchangeRate,
                                 invoice.isVoided});
    for (const PaymentRecord &payment : state.payments)
        records.payments.append({payment.invoiceId, payment.invoiceNo, payment.customerId, payment.amount, payment.method,
                                 payment.date, payment.reference, payment.note, payment.currency, payment.exchangeRate});
    // Unlike the other four lists, these rows carry no currency or exchange rate.
    for (const CreditNoteRecord &note : state.creditNotes)
        records.creditNotes.append({note.creditNo, note.invoiceId, note.invoiceNo, note.customerId, note.amount,
                                    note.reason, note.note, note.reduceCustomerBalance, note.date});
    for (const PurchaseRecord &purchase : state.purchases)
        records.purchases.append({purchase.id, purchase.referenceNo, purchase.supplierId, purchase.date, purchase.total,
                                  purchase.paid, purchase.paymentMethod, purchase.note, purchase.currency,
                                  purchase.exchangeRate});
    for (const SupplierPaymentRecord &payment : state.supplierPayments)
        records.supplierPayments.append({payment.supplierId, payment.purchaseId, payment.purchaseNo, payment.amount,
                                         payment.method, payment.date, payment.reference, payment.note,
                                         payment.currency, payment.exchangeRate});
    return records;
}

InvoiceLanguage documentLanguage(const QString &uiLanguage)
{
    return invoice_language::fromCode(uiLanguage);
}

double taxRatePercent(double subtotal, double discount, double tax)
{
    // The tax is measured against the discounted amount: subtotal 1000, discount 200 and tax 80
    // give 8000 / 800 = 10 percent. The comparison also keeps the divisor above zero: a discount
    // equal to the subtotal gives 0 instead of a division by zero, and a larger one gives 0
    // instead of a negative rate.
    return subtotal > discount ? tax * 100 / (subtotal - discount) : 0;
}

} // namespace document_inputs
