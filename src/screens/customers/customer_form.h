#pragma once

#include "models/party_records.h"

#include <QString>

#include <optional>

// The values and rules of the customer editor and the quick customer sheet, without widgets.
namespace customer_form {

// The six texts and the opening currency the editor starts with.
struct EditorValues
{
    QString name;
    QString phone;
    QString address;
    QString openingBalance;
    QString creditLimit;
    QString paymentTerms;
    QString openingCurrency;
};

// Empty fields, "0", "0", "30" and the language's local currency for a new customer; the stored
// values for an existing one.
EditorValues startValues(const std::optional<Customer> &customer, const QString &language);

// A whole number without decimals, anything else with exactly two ("1500", "1500.50").
QString amountText(double value);
// Commas removed, trimmed, read as a real number; unreadable text is 0.
double readAmount(const QString &text);
// Trimmed and read as a whole number (30 when it is not one), clamped to 0..3650.
int readPaymentTerms(const QString &text);

// The finished customer of the editor: the edited customer's id, the trimmed texts, a credit limit
// not below 0 and the opening rate given. None when the trimmed name is empty.
std::optional<Customer> editedCustomer(const std::optional<Customer> &edited, const EditorValues &values,
                                       double openingExchangeRate);

// The customer the quick sheet stores: trimmed texts, no opening balance, IQD at rate 1, no credit
// limit, 30 days. None when the trimmed name is empty.
std::optional<Customer> quickCustomer(const QString &name, const QString &phone, const QString &address);

} // namespace customer_form
