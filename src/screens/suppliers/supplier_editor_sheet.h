#pragma once

#include "models/party_records.h"
#include "screens/access/access_kit.h"

#include <optional>

class AppState;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The sheet in which a supplier is entered or changed. It only builds the record; the caller
// stores it.
class SupplierEditorSheet : public access_kit::BottomSheet
{
    Q_OBJECT

public:
    SupplierEditorSheet(AppState &state, const std::optional<Supplier> &supplier, QWidget *anchor);

    // The finished supplier once the sheet was accepted.
    const std::optional<Supplier> &result() const { return m_result; }
    QString openingCurrency() const { return m_openingCurrency; }
    void chooseOpeningCurrency(const QString &code);
    void save();

    // The record the typed values make, or the refusal to show.
    struct Outcome
    {
        std::optional<Supplier> supplier;
        QString refusal;
    };
    Outcome build() const;

private:
    AppState &m_state;
    std::optional<Supplier> m_original;
    std::optional<Supplier> m_result;
    QString m_openingCurrency;
    QLineEdit *m_name, *m_phone, *m_address, *m_company, *m_contact, *m_email, *m_taxNumber, *m_opening,
        *m_terms;
    QPlainTextEdit *m_note;
    QList<QPushButton *> m_currencyButtons;
};

// Opens the editor; the supplier to store, or none when the sheet was dismissed.
std::optional<Supplier> showSupplierEditor(QWidget *context, AppState &state,
                                           const std::optional<Supplier> &supplier = std::nullopt);
