/*
 * Keeps one contract draft together with the widgets that edit it and the flags that describe the
 * editing state. The document language is passed in apart from the interface language, because one
 * contract text can differ from the language of the screen. Whether the draft stands alone is
 * worked out from its linked invoice, not stored as a second flag.
 */
#pragma once

#include "screens/access/access_kit.h"
#include "screens/contracts/contract_texts.h"

#include <QPointer>

class AppState;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The sheet in which a contract is drafted, from a linked invoice or typed details, and saved.
// Closes accepted after the contract was stored.
class ContractDraftSheet : public access_kit::BottomSheet
{
    Q_OBJECT

public:
    ContractDraftSheet(AppState &state, contract_texts::Language documentLanguage, QWidget *anchor);

    // Returns a reference into the sheet, so copy the draft if it must outlive the sheet.
    const contract_texts::Draft &draft() const { return m_draft; }
    // Derived on each call, so it cannot disagree with the draft after an invoice is linked or
    // dropped.
    bool standalone() const { return !m_draft.linkedInvoice; }
    bool autoText() const { return m_autoText; }
    QString agreementText() const;

    void chooseTemplate(contract_texts::Template kind);
    void linkInvoice(const InvoiceRecord &invoice);
    void makeIndependent();
    void setIncludeItems(bool include);
    void resetText();
    void _save();

private:
    QString t(const QString &ku, const QString &ar, const QString &en, const QString &fa = {}) const;
    void build();
    void rebuildResults();
    void rebuildInvoicePart();
    void refreshTemplate();
    void readFields();
    void showAutoBar();
    void showStandalone();

    // Held by reference, so the application state must outlive this sheet.
    AppState &m_state;
    contract_texts::Language m_document;
    contract_texts::Language m_ui;
    contract_texts::Draft m_draft;
    bool m_itemsExpanded = true;
    bool m_autoText = true;
    bool m_saving = false;
    bool m_settingText = false;

    // The list starts empty and the widget pointers below start null.
    QList<QPushButton *> m_templateChips;
    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_results = nullptr;
    QWidget *m_resultsBox = nullptr;
    QWidget *m_resultsArea = nullptr;
    QVBoxLayout *m_invoicePart = nullptr;
    QPushButton *m_independent = nullptr;
    QLineEdit *m_seller = nullptr;
    QLineEdit *m_customer = nullptr;
    QLabel *m_customerNote = nullptr;
    QWidget *m_productBlock = nullptr;
    QWidget *m_warrantyBlock = nullptr;
    QLineEdit *m_product = nullptr;
    QLineEdit *m_serial = nullptr;
    QWidget *m_warrantyField = nullptr;
    QLineEdit *m_warranty = nullptr;
    QLabel *m_autoLabel = nullptr;
    QPushButton *m_reset = nullptr;
    QPlainTextEdit *m_agreement = nullptr;
    QCheckBox *m_confirmed = nullptr;
    QPushButton *m_save = nullptr;
};
