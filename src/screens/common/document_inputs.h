#pragma once

#include "models/party_records.h"
#include "models/sales_records.h"
#include "services/pdf/party_statement_pdf_service.h"
#include "services/pdf/pdf_inputs.h"
#include "services/reports/professional_report_service.h"

#include <optional>

class AppState;

// What the documents need from the application state and the stored records.
namespace document_inputs {

// The business identity the state holds (name, contacts, tagline, services, social line, logo with
// its fit and scale, partner logos).
pdfdoc::BusinessProfile businessProfile(const AppState &state);
// The shop's name, phone and address with the interface language, as vouchers and statements take them.
pdfdoc::DocumentIssuer issuer(const AppState &state);
// The language, rates and business identity a professional report prints.
ReportContext reportContext(const AppState &state);
pdfdoc::Product product(const Product &product);
QList<pdfdoc::SaleLine> saleLines(const QList<SaleItem> &items);
std::optional<pdfdoc::Party> party(const std::optional<Customer> &customer);
pdfdoc::CustomerParty customerParty(const Customer &customer);
pdfdoc::SupplierParty supplierParty(const Supplier &supplier);
// The record lists of the state that the party statements read.
StatementRecords statementRecords(const AppState &state);
// The document language for the interface language ("ar", "fa", "en", "tr"; anything else Kurdish).
InvoiceLanguage documentLanguage(const QString &uiLanguage);
// tax × 100 ÷ (subtotal − discount) when the subtotal is above the discount, else 0.
double taxRatePercent(double subtotal, double discount, double tax);

} // namespace document_inputs
