#pragma once

#include "core/i18n/zelto_i18n.h"
#include "models/party_records.h"
#include "screens/access/access_kit.h"

#include <optional>

class AppState;
class QLineEdit;
class QPushButton;

// The short customer form used while composing a quotation or a sale: name, mobile and address.
// It stores the customer itself and hands it back with its new id.
class QuickCustomerSheet : public access_kit::BottomSheet
{
    Q_OBJECT

public:
    QuickCustomerSheet(AppState &state, QWidget *anchor, const QString &title = ZELTO_I18N("کڕیاری نوێ بۆ Estimate"));

    // Opens the sheet modally; the stored customer, or none when it was dismissed.
    static std::optional<Customer> open(AppState &state, QWidget *anchor,
                                        const QString &title = ZELTO_I18N("کڕیاری نوێ بۆ Estimate"));

    // Stores the customer; an empty name or a running save does nothing.
    void _save();
    const std::optional<Customer> &result() const { return m_result; }
    bool saving() const { return m_saving; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppState &m_state;
    bool m_saving = false;
    std::optional<Customer> m_result;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_address = nullptr;
    QPushButton *m_save = nullptr;
};
