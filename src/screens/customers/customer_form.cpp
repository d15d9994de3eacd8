/*
 * Translates between a stored customer and the texts of the editor, and builds the customer that
 * is to be saved. startValues() goes from record to text through amountText(), and
 * editedCustomer() goes back through readAmount() and readPaymentTerms(). Only an empty name stops
 * a customer from being made; other unreadable input falls back to a default.
 */
#include "screens/customers/customer_form.h"

#include "core/number_checks.h"
#include "core/format/format.h"

#include <algorithm>
#include <cmath>

namespace customer_form {

EditorValues startValues(const std::optional<Customer> &customer, const QString &language)
{
    if (!customer)
        return {{}, {}, {}, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("30"),
                format::primaryLocalCurrencyForLanguage(language)};
    return {customer->name,
            customer->phone,
            customer->address,
            amountText(customer->openingBalance),
            amountText(customer->creditLimit),
            QString::number(customer->paymentTermsDays),
            customer->openingCurrency};
}

QString amountText(double value)
{
    // An infinite or undefined number would otherwise appear as a word in the field.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == std::trunc(value))
        return QString::number(value, 'f', 0);
    return QString::number(value, 'f', 2);
}

double readAmount(const QString &text)
{
    return core::typedNumberOr(text);
}

int readPaymentTerms(const QString &text)
{
    bool ok = false;
    // Read in a wide type and clamped before it is narrowed to int: "5000" gives 3650 and "-5"
    // gives 0, while "30.5" is not a whole number and gives 30.
    const qlonglong days = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 30;
    return int(std::clamp<qlonglong>(days, 0, 3650));
}

std::optional<Customer> editedCustomer(const std::optional<Customer> &edited, const EditorValues &values,
                                       double openingExchangeRate)
{
    const QString name = values.name.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    Customer customer;
    // An empty id marks a customer that has not been stored yet.
    customer.id = edited ? edited->id : std::nullopt;
    customer.name = name;
    customer.phone = values.phone.trimmed();
    customer.address = values.address.trimmed();
    customer.openingBalance = readAmount(values.openingBalance);
    customer.openingCurrency = values.openingCurrency;
    customer.openingExchangeRate = openingExchangeRate;
    // A typed "-50" becomes 0, which means no limit, not a limit of nothing.
    customer.creditLimit = std::max(0.0, readAmount(values.creditLimit));
    customer.paymentTermsDays = readPaymentTerms(values.paymentTerms);
    return customer;
}

std::optional<Customer> quickCustomer(const QString &name, const QString &phone, const QString &address)
{
    if (name.trimmed().isEmpty())
        return std::nullopt;
    Customer customer;
    customer.name = name.trimmed();
    customer.phone = phone.trimmed();
    customer.address = address.trimmed();
    customer.openingBalance = 0;
    customer.openingCurrency = QStringLiteral("IQD");
    customer.openingExchangeRate = 1;
    customer.creditLimit = 0;
    customer.paymentTermsDays = 30;
    return customer;
}

} // namespace customer_form
