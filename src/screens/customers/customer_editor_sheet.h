#pragma once

#include "screens/access/access_kit.h"
#include "screens/customers/customer_form.h"

#include <QPointer>

#include <optional>

class AppState;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Text;

// The bottom sheet that collects and checks a customer's name, mobile, address, opening balance
// and its currency, credit limit and payment terms. It writes nothing: the finished customer is
// handed back to the caller.
class CustomerEditorSheet : public access_kit::BottomSheet
{
    Q_OBJECT

public:
    CustomerEditorSheet(AppState &state, const std::optional<Customer> &customer, QWidget *anchor);

    // Checks the fields; closes with the finished customer, or shows the name error.
    void submit();
    // The finished customer after an accepted sheet.
    const std::optional<Customer> &result() const { return m_result; }
    bool editing() const { return m_editing; }
    QString openingCurrency() const { return m_values.openingCurrency; }
    // The shown name error, translated; empty when none.
    QString nameError() const { return m_nameError; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void chooseCurrency(const QString &code);
    void showNameError(const QString &kurdish);

    AppState &m_state;
    std::optional<Customer> m_customer;
    bool m_editing = false;
    customer_form::EditorValues m_values;
    QString m_nameError;
    bool m_saving = false;
    std::optional<Customer> m_result;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QPlainTextEdit *m_address = nullptr;
    QLineEdit *m_opening = nullptr;
    QLineEdit *m_credit = nullptr;
    QLineEdit *m_terms = nullptr;
    Text *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_submit = nullptr;
    QList<QPushButton *> m_segments;
};
