#pragma once

#include "models/party_records.h"
#include "services/pdf/party_statement_pdf_service.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppState;
class QVBoxLayout;

// One line of a party's account, in its own currency, with the running balance of that currency.
struct PartyStatementEntry
{
    QDateTime date;
    QString title;
    QString reference;
    QString description;
    QString currency;
    double debit = 0;
    double credit = 0;
    double balance = 0;

    PartyStatementEntry copyWith(double newBalance) const
    {
        PartyStatementEntry copy = *this;
        copy.balance = newBalance;
        return copy;
    }
};

namespace party_statement {

struct CurrencyTotals
{
    QString currency;
    double debit = 0;
    double credit = 0;
    double closing = 0;
};

// The text of the language ("ar", "fa", "en", "tr"); for any other the Kurdish text, translated
// into that language where its catalogue has it.
QString pick(const QString &language, const QString &ku, const QString &ar, const QString &fa, const QString &en,
             const QString &tr);
// The title of a row kind in the language.
QString rowTitle(const QString &language, const QString &key);
// Oldest first, each with the running balance of its currency.
QList<PartyStatementEntry> withRunningBalances(const QList<StatementRow> &rows);
// Per currency, sorted as text: total debit, total credit and the closing balance.
QList<CurrencyTotals> totals(const QList<PartyStatementEntry> &entries);
// The amount with the currency's decimals, a space and the code, kept left to right.
QString amountText(double amount, const QString &currency);

} // namespace party_statement

// The full-page account statement of one customer or one supplier, per currency, with the PDF.
class PartyVizivorOtatementScreen : public QWidget
{
    Q_OBJECT

public:
    PartyVizivorOtatementScreen(std::optional<Customer> customer, std::optional<Supplier> supplier, AppState &state,
                                QWidget *parent = nullptr);

    bool isCustomerStatement() const { return m_customer.has_value(); }
    QList<PartyStatementEntry> _entries() const;
    QString _l(const QString &ku, const QString &ar, const QString &fa, const QString &en, const QString &tr) const;
    QString _partyName() const;
    QString _phone() const;
    QString _address() const;
    void _openPdf(QObject *context);

    void refresh();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    // Lays the balance cards side by side, as many to a row as the page's width holds.
    void layOutBalanceCards();

    std::optional<Customer> m_customer;
    std::optional<Supplier> m_supplier;
    AppState &m_state;
    QVBoxLayout *m_body = nullptr;
    QPointer<QWidget> m_balanceCards;
    QList<QPointer<QWidget>> m_balanceCardList;
    int m_cardsPerRow = 0;
};
