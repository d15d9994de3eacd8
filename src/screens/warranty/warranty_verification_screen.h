#pragma once

#include <QDateTime>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class Text;

namespace warranty {

// What a sold line's warranty looks like at a moment: the sale date, the end (local midnight) and
// whether the warranty still runs.
struct WarrantyStatus
{
    std::optional<QDateTime> saleDate;
    std::optional<QDateTime> end;
    int months = 12;
    bool valid = false;
};

// The sale date plus the months on the calendar; a day the target month lacks rolls into the next
// month (31 January + 1 month = 3 March, or 2 March in a leap year).
QDateTime warrantyEnd(const QDateTime &saleDate, int months);
// Judges a row of `DatabaseService::findWarrantyBySerial` at the given moment.
WarrantyStatus evaluate(const QVariantMap &row, const QDateTime &now);
// "07/03/2025", or "—".
QString dateText(const std::optional<QDateTime> &moment);

} // namespace warranty

// Home-shell page 14: looks a sold serial number up and shows its invoice and warranty state.
class WarrantyVerificationScreen : public QWidget
{
    Q_OBJECT

public:
    explicit WarrantyVerificationScreen(AppState &state, std::function<void(qint64)> openInvoice,
                                        QWidget *parent = nullptr);

    void openInvoiceRequested(qint64 id)
    {
        if (m_openInvoice)
            m_openInvoice(id);
    }

    QLineEdit *serialField() const { return m_serial; }
    QPushButton *checkButton() const { return m_check; }
    // The result shown now, if any.
    const std::optional<QVariantMap> &result() const { return m_row; }
    bool searched() const { return m_searched; }
    // The panel in the body: "start", "busy", "empty" or "result".
    QString bodyKind() const;
    QPushButton *openInvoiceButton() const { return m_openButton; }

    void _find();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _refresh();
    QWidget *_buildResult();

    AppState &m_state;
    std::function<void(qint64)> m_openInvoice;
    QLineEdit *m_serial = nullptr;
    QPushButton *m_check = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_resultPage = nullptr;
    QVBoxLayout *m_resultLayout = nullptr;
    QPushButton *m_openButton = nullptr;
    std::optional<QVariantMap> m_row;
    QString m_lookedUpSerial;
    bool m_busy = false;
    bool m_searched = false;
};
