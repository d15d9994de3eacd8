#pragma once

#include "screens/invoices/invoice_centre.h"
#include "screens/invoices/invoice_ui.h"
#include "services/pdf/pdf_font_service.h"

#include <QByteArray>
#include <QPointer>

#include <optional>

class AppState;
class InvoicesScreen;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class Text;

// The details sheet of one invoice: its figures and every action on it. After a reload of the
// state it shows the invoice as it now stands (a return made from it lowers what it shows due).
class InvoiceDetailsSheet : public invoice_ui::Sheet
{
    Q_OBJECT

public:
    InvoiceDetailsSheet(InvoicesScreen &screen, const InvoiceRecord &invoice);

    const InvoiceRecord &invoice() const { return m_invoice; }
    const invoice_centre::InvoiceFigures &figures() const { return m_figures; }
    InvoicesScreen &screen() const { return m_screen; }
    QPushButton *button(const QString &name) const;

    void quickPayment();
    void previewInvoice();
    void shareInvoice();

private:
    void draw();
    // Takes the invoice as the state now holds it and draws it again.
    void follow();

    InvoicesScreen &m_screen;
    InvoiceRecord m_invoice;
    invoice_centre::InvoiceFigures m_figures;
    QWidget *m_content = nullptr;
};

// The payment sheet of the quick payment; on success it closes with the receipt number.
class QuickPaymentSheet : public invoice_ui::Sheet
{
    Q_OBJECT

public:
    QuickPaymentSheet(InvoiceDetailsSheet &details, const invoice_centre::QuickPaymentStart &start);

    QLineEdit *amountField() const { return m_amount; }
    QComboBox *methodBox() const { return m_method; }
    QComboBox *walletBox() const { return m_wallet; }
    QPushButton *saveButton() const { return m_save; }

private:
    void save();
    void finish(const QString &receiptNumber);

    QPointer<InvoiceDetailsSheet> m_details;
    InvoiceRecord m_invoice;
    invoice_centre::QuickPaymentStart m_start;
    QLineEdit *m_amount = nullptr;
    QComboBox *m_method = nullptr;
    QComboBox *m_wallet = nullptr;
    QPushButton *m_save = nullptr;
};

// The credit-note sheet of one invoice.
class CreditNoteSheet : public invoice_ui::Sheet
{
    Q_OBJECT

public:
    CreditNoteSheet(InvoiceDetailsSheet &details, QList<invoice_centre::ReturnLine> lines, double previouslyCredited);

    QList<invoice_centre::ReturnLine> &lines() { return m_lines; }
    void setChosen(int line, double quantity);
    void chooseAll();
    QPushButton *saveButton() const { return m_save; }
    QCheckBox *reduceSwitch() const { return m_reduce; }
    QComboBox *reasonBox() const { return m_reason; }
    QPlainTextEdit *noteField() const { return m_note; }
    void save();

private:
    void rebuild();
    // A quantity typed into a line's field, read at once.
    void typeChosen(int line, const QString &typed, int cursor);

    QPointer<InvoiceDetailsSheet> m_details;
    InvoicesScreen &m_screen;
    InvoiceRecord m_invoice;
    QList<invoice_centre::ReturnLine> m_lines;
    double m_previouslyCredited = 0;
    bool m_saving = false;
    bool m_retyping = false; // the sheet is drawn again while a quantity is typed
    QWidget *m_dynamic = nullptr;
    QVBoxLayout *m_dynamicLayout = nullptr;
    QComboBox *m_reason = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QCheckBox *m_reduce = nullptr;
    QWidget *m_impact = nullptr;
    QVBoxLayout *m_impactLayout = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_back = nullptr;
    QList<QWidget *> m_lockedWhileSaving;
};

// The editor of a live invoice: customer, date, discount, tax and lines.
class InvoiceEditSheet : public invoice_ui::Sheet
{
    Q_OBJECT

public:
    // `keptLines`: lines of products no longer in the active catalogue, which the editor does not
    // show and saves unchanged; they count in every figure of the sheet.
    InvoiceEditSheet(InvoiceDetailsSheet &details, QList<SaleItem> lines, QList<SaleItem> keptLines);

    QList<SaleItem> &lines() { return m_lines; }
    const QList<SaleItem> &keptLines() const { return m_keptLines; }
    QComboBox *customerBox() const { return m_customer; }
    QLineEdit *discountField() const { return m_discount; }
    QLineEdit *taxField() const { return m_tax; }
    QPushButton *saveButton() const { return m_save; }
    QDateTime chosenDate() const { return m_date; }
    void setChosenDate(const QDate &date);
    void addProduct(const Product &product);
    void pickProduct();
    void save();
    invoice_centre::EditTotals totals() const;
    // Rebuilds the lines and the totals.
    void rebuild();

private:
    void refreshTotals();

    QPointer<InvoiceDetailsSheet> m_details;
    InvoicesScreen &m_screen;
    InvoiceRecord m_invoice;
    QList<SaleItem> m_lines;
    QList<SaleItem> m_keptLines;
    QDateTime m_date;
    bool m_saving = false;
    QComboBox *m_customer = nullptr;
    QPushButton *m_dateButton = nullptr;
    QLineEdit *m_discount = nullptr;
    QLineEdit *m_tax = nullptr;
    QPushButton *m_pick = nullptr;
    QWidget *m_linesHost = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    QWidget *m_totalsHost = nullptr;
    QVBoxLayout *m_totalsLayout = nullptr;
    Text *m_warning = nullptr;
    QPushButton *m_save = nullptr;
    QList<QWidget *> m_lockedWhileSaving;
};

// The product picker of the editor; reports the tapped product.
class ProductPickerSheet : public invoice_ui::Sheet
{
    Q_OBJECT

public:
    ProductPickerSheet(QWidget *anchor, AppState &state, const InvoiceRecord &invoice,
                       std::function<void(const Product &)> onPicked);

    QLineEdit *searchField() const { return m_search; }
    QList<QPushButton *> rows() const { return m_rows; }

private:
    void refill();

    AppState &m_state;
    InvoiceRecord m_invoice;
    std::function<void(const Product &)> m_onPicked;
    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<QPushButton *> m_rows;
};

// The void sheet of a live invoice.
class VoidInvoiceSheet : public invoice_ui::Sheet
{
    Q_OBJECT

public:
    VoidInvoiceSheet(InvoiceDetailsSheet &details);

    QPlainTextEdit *reasonField() const { return m_reason; }
    QPlainTextEdit *noteField() const { return m_note; }
    QCheckBox *confirmTick() const { return m_tick; }
    QPushButton *voidButton() const { return m_button; }
    void submit();

private:
    void refreshButton();

    QPointer<InvoiceDetailsSheet> m_details;
    QPointer<InvoicesScreen> m_screen;
    AppState &m_state;
    InvoiceRecord m_invoice;
    bool m_busy = false;
    QPlainTextEdit *m_reason = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QCheckBox *m_tick = nullptr;
    QPushButton *m_button = nullptr;
};

// The permanent-delete sheet of a voided invoice.
class DeleteInvoiceSheet : public invoice_ui::Sheet
{
    Q_OBJECT

public:
    DeleteInvoiceSheet(InvoiceDetailsSheet &details);

    QLineEdit *reasonField() const { return m_reason; }
    QLineEdit *confirmationField() const { return m_confirmation; }
    QPushButton *deleteButton() const { return m_button; }
    void submit();

private:
    void refreshButton();

    QPointer<InvoiceDetailsSheet> m_details;
    QPointer<InvoicesScreen> m_screen;
    AppState &m_state;
    InvoiceRecord m_invoice;
    bool m_busy = false;
    QLineEdit *m_reason = nullptr;
    QLineEdit *m_confirmation = nullptr;
    QPushButton *m_button = nullptr;
};

namespace invoice_sheets {

// The document language of an invoice PDF: ku, ar, fa, en, and tr when that pack is available.
std::optional<InvoiceLanguage> chooseInvoiceLanguage(QObject *context);
QByteArray buildInvoicePdf(AppState &state, const InvoiceRecord &invoice, InvoiceLanguage language);

// Audit trail of one invoice and the audit centre of all invoices.
void showAdminHistorySheet(QWidget *context, AppState &state, const InvoiceRecord &invoice);
void showGlobalAdminHistorySheet(QWidget *context, AppState &state);

void showRefundSheet(InvoiceDetailsSheet &details);
void editInvoice(InvoiceDetailsSheet &details);
void showVoidInvoiceSheet(InvoiceDetailsSheet &details);
void restoreVoidedInvoice(InvoiceDetailsSheet &details);
void showDeleteVoidedInvoiceSheet(InvoiceDetailsSheet &details);

// Reloads the state after a write; a failing reload is shown apart from the saved write.
bool reloadAfterWrite(AppState &state, QWidget *messageHost);

} // namespace invoice_sheets
