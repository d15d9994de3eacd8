/*
 * Supplies two fixed lists of table names and a guarded conversion from double to whole number.
 * The second list names members of the first, so code that needs the captured tables takes names()
 * and leaves out captureExclusions(). The conversion stands apart from the lists and keeps no
 * state; it either returns an exact truncated value or throws.
 */
#include "services/database/portable_tables.h"

#include "core/errors.h"
#include "core/number_text.h"

#include <cmath>

namespace portable_tables {

// The list is built on the first call and the same object is returned from then on. C++ runs the
// initialization of a local static once, even when several threads make the first call together.
const QStringList &names()
{
    // Position matters here, since the list gives the snapshot its order. Rows that belong to a
    // document come after it, as invoice_items after invoices or payroll_slip_lines after
    // payroll_slips, so a new table should follow the ones it refers to. The numbers in the group
    // comments are positions counted from 1: a table added right after wallets, which is 6th,
    // would move warehouses from 7 to 8 and shift each later range by one, with settings going
    // from 147 to 148.
    static const QStringList list = {
        // 1–2
        QStringLiteral("industry_operations"), QStringLiteral("industry_operation_audit"),
        // 3–14
        QStringLiteral("products"), QStringLiteral("customers"), QStringLiteral("suppliers"),
        QStringLiteral("wallets"), QStringLiteral("warehouses"), QStringLiteral("warehouse_stock"),
        QStringLiteral("warehouse_reorder_rules"), QStringLiteral("manager_wallets"),
        QStringLiteral("manager_finance_transactions"), QStringLiteral("manager_counterparties"),
        QStringLiteral("manager_deals"), QStringLiteral("manager_deal_entries"),
        // 15–33
        QStringLiteral("invoices"), QStringLiteral("purchases"), QStringLiteral("estimates"),
        QStringLiteral("contracts"), QStringLiteral("expenses"), QStringLiteral("payments"),
        QStringLiteral("supplier_payments"), QStringLiteral("supplier_returns"),
        QStringLiteral("credit_notes"), QStringLiteral("invoice_items"), QStringLiteral("purchase_items"),
        QStringLiteral("supplier_return_items"), QStringLiteral("estimate_items"),
        QStringLiteral("credit_note_items"), QStringLiteral("product_serials"),
        QStringLiteral("wallet_transactions"), QStringLiteral("exchange_rates"),
        QStringLiteral("admin_action_log"), QStringLiteral("app_notifications"),
        // 34–43
        QStringLiteral("accounting_vizivoro"), QStringLiteral("accounting_journal"),
        QStringLiteral("accounting_journal_lines"), QStringLiteral("accounting_integrity_runs"),
        QStringLiteral("document_sequences"), QStringLiteral("accounting_period_locks"),
        QStringLiteral("fiscal_year_closes"), QStringLiteral("daily_financial_closes"),
        QStringLiteral("cashbox_reconciliations"), QStringLiteral("inventory_adjustments"),
        // 44–65
        QStringLiteral("inventory_transfers"), QStringLiteral("inventory_transfer_items"),
        QStringLiteral("stock_counts"), QStringLiteral("stock_count_items"),
        QStringLiteral("purchase_orders"), QStringLiteral("purchase_order_items"),
        QStringLiteral("approval_events"), QStringLiteral("goods_receipts"),
        QStringLiteral("goods_receipt_items"), QStringLiteral("supplier_bills"),
        QStringLiteral("supplier_bill_items"), QStringLiteral("landed_costs"),
        QStringLiteral("landed_cost_allocations"), QStringLiteral("inventory_lots"),
        QStringLiteral("inventory_lot_movements"), QStringLiteral("bank_reconciliations"),
        QStringLiteral("bank_statement_lines"), QStringLiteral("receivable_reminders"),
        QStringLiteral("sales_orders"), QStringLiteral("sales_order_items"),
        QStringLiteral("delivery_notes"), QStringLiteral("delivery_note_items"),
        // 66–76
        QStringLiteral("service_technicians"), QStringLiteral("service_contracts"),
        QStringLiteral("service_tickets"), QStringLiteral("service_ticket_events"),
        QStringLiteral("service_job_parts"), QStringLiteral("service_part_lot_allocations"),
        QStringLiteral("service_job_labor"), QStringLiteral("service_checklist_items"),
        QStringLiteral("service_attachments"), QStringLiteral("service_signoffs"),
        QStringLiteral("service_contract_visits"),
        // 77–96
        QStringLiteral("hr_departments"), QStringLiteral("hr_employees"), QStringLiteral("hr_attendance"),
        QStringLiteral("hr_leave_requests"), QStringLiteral("payroll_components"),
        QStringLiteral("employee_payroll_components"), QStringLiteral("employee_advances"),
        QStringLiteral("payroll_periods"), QStringLiteral("payroll_slips"),
        QStringLiteral("payroll_slip_lines"), QStringLiteral("payroll_payments"),
        QStringLiteral("employee_advance_repayments"), QStringLiteral("hr_events"),
        QStringLiteral("fixed_asset_categories"), QStringLiteral("fixed_assets"),
        QStringLiteral("fixed_asset_assignments"), QStringLiteral("fixed_asset_maintenance"),
        QStringLiteral("asset_depreciation_runs"), QStringLiteral("asset_depreciation_lines"),
        QStringLiteral("fixed_asset_disposals"),
        // 97–112
        QStringLiteral("tax_jurisdictions"), QStringLiteral("tax_codes"), QStringLiteral("tax_rates"),
        QStringLiteral("tax_exemptions"), QStringLiteral("tax_party_profiles"),
        QStringLiteral("tax_product_profiles"), QStringLiteral("tax_documents"),
        QStringLiteral("tax_document_lines"), QStringLiteral("tax_document_breakdowns"),
        QStringLiteral("e_invoice_documents"), QStringLiteral("e_invoice_events"),
        QStringLiteral("fiscal_notes"), QStringLiteral("fiscal_note_lines"),
        QStringLiteral("tax_return_periods"), QStringLiteral("tax_return_lines"),
        QStringLiteral("tax_audit_events"),
        // 113–124
        QStringLiteral("global_language_packs"), QStringLiteral("global_currency_registry"),
        QStringLiteral("global_country_packs"), QStringLiteral("global_address_profiles"),
        QStringLiteral("global_compliance_adapters"), QStringLiteral("global_business_profiles"),
        QStringLiteral("global_exchange_rates"), QStringLiteral("global_document_profiles"),
        QStringLiteral("global_revaluation_runs"), QStringLiteral("global_revaluation_lines"),
        QStringLiteral("global_migration_runs"), QStringLiteral("global_pack_events"),
        // 125–146
        QStringLiteral("enterprise_companies"), QStringLiteral("enterprise_branches"),
        QStringLiteral("enterprise_roles"), QStringLiteral("enterprise_role_permissions"),
        QStringLiteral("enterprise_users"), QStringLiteral("enterprise_user_roles"),
        QStringLiteral("cashier_shifts"), QStringLiteral("enterprise_cost_centers"),
        QStringLiteral("enterprise_budgets"), QStringLiteral("enterprise_projects"),
        QStringLiteral("enterprise_project_entries"), QStringLiteral("portal_access_tokens"),
        QStringLiteral("integration_webhooks"), QStringLiteral("integration_delivery_outbox"),
        QStringLiteral("integration_import_batches"), QStringLiteral("integration_import_rows"),
        QStringLiteral("ai_accounting_drafts"), QStringLiteral("ai_business_insights"),
        QStringLiteral("cashflow_forecasts"), QStringLiteral("recurring_document_templates"),
        QStringLiteral("recurring_document_occurrences"), QStringLiteral("recurring_document_audit"),
        // 147
        QStringLiteral("settings"),
    };
    // The reference stays valid until the program's static objects are destroyed, and const keeps
    // a caller from changing the list for the others.
    return list;
}

// Each of these seven names is in names() as well, so the tables still travel in a snapshot; of
// its 147 tables, 140 are left for row capture.
const QStringList &captureExclusions()
{
    // The entries are full table names and not prefixes, which is why accounting_journal and
    // accounting_journal_lines both appear. Other accounting tables, accounting_period_locks for
    // one, are not excluded. The two lists are tied by their text alone: a table renamed in
    // names() has to be renamed here too, and the compiler will not notice a mismatch.
    static const QStringList list = {
        QStringLiteral("settings"),
        QStringLiteral("accounting_journal"),
        QStringLiteral("accounting_journal_lines"),
        QStringLiteral("accounting_integrity_runs"),
        QStringLiteral("document_sequences"),
        QStringLiteral("app_notifications"),
        QStringLiteral("admin_action_log"),
    };
    return list;
}

} // namespace portable_tables

// Defined with its qualified name outside the namespace block, so the compiler demands a matching
// declaration in the header. Inside the block, a changed parameter type would quietly define
// another overload.
qint64 portable_tables::wholeNumber(double value, const QString &field)
{
    // NaN needs the isfinite test, because comparing it with the limit is false and would let it
    // through. Both ends of the range are allowed: 2^53 itself passes, while the next double, 2^53
    // + 2, fails. The test must come before the cast below, since converting a double that does
    // not fit qint64 is undefined behaviour. The two-argument arg() fills both places in one pass,
    // so a field name that contains a percent mark and a digit is not substituted again.
    if (!std::isfinite(value) || std::fabs(value) > maxWholeNumber)
        throw FormatError(QStringLiteral("The field %1 is out of range: %2.").arg(field, core::shortestNumberText(value)));
    // The fraction is dropped toward zero and not rounded: 3.9 gives 3, -3.9 gives -3 and 0.7
    // gives 0.
    return qint64(std::trunc(value));
}
