#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>

class QLineEdit;
class QPushButton;

// The stateless display elements of the financial statements page. They show what they are
// handed and call back; amounts reach them as text through the screen's money callback.
namespace financial_elements {

using MoneyText = std::function<QString(double)>;
using Callback = std::function<void()>;

namespace colors {
inline const QColor green{0x35, 0xC9, 0x78};
inline const QColor red{0xFF, 0x62, 0x6B};
inline const QColor gold{0xD8, 0xA3, 0x3E};
inline const QColor grey{0x7C, 0x87, 0x99};
} // namespace colors

struct KpiData
{
    QString label;   // shown upper-cased
    QString caption;
    QString value;   // formatted money
    char16_t icon = 0;
};

struct StatementLine
{
    QString label;
    QString key;     // statements key of the value
    bool emphasised = false;
};

// A frame that builds its content anew whenever its width crosses one of the breakpoints; the
// builder gets the tier: the number of breakpoints at or below the width.
class Responsive : public QFrame
{
    Q_OBJECT

public:
    using Builder = std::function<void(QWidget *host, int tier)>;
    Responsive(QList<int> breakpoints, Builder builder, QWidget *parent = nullptr);
    int tier() const { return m_tier; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild(int tier);

    QList<int> m_breakpoints;
    Builder m_builder;
    int m_tier = -1;
};

// A rounded card of the page.
QFrame *card(QWidget *parent = nullptr, const QString &objectName = QStringLiteral("financialCard"));
// A card whose height follows its width at the ratio of width to height (never below what its
// content needs).
QFrame *ratioCard(double ratio, QWidget *parent = nullptr, const QString &objectName = QStringLiteral("financialCard"));

QWidget *commandHeader(bool balanced, const Callback &refresh);
QWidget *ledgerStatusPill(bool balanced);
QWidget *currencyStrip(const QString &language, double usdRate, double tomanPerUsd);
QWidget *accountingControlBar(int lockedPeriods, const Callback &manualJournal, const Callback &newAccount,
                              const Callback &periods, const Callback &accountingCenter,
                              const Callback &subsidiaryLedger);
QWidget *heroFinancialOverview(const QString &netProfit, const QString &grossProfit, const QString &sales,
                               const QString &assets, bool balanced);
QWidget *heroMiniMetric(const QString &label, const QString &value);
QWidget *kpiGrid(const QList<KpiData> &figures);
// Keeps the ratio of width to height (1.72 on a grid of four, 1.85 of two, 2.65 of one).
QWidget *professionalKpi(const KpiData &data, double ratio = 1.72);
// The lines of the profit and loss card: each subtotal stands under every line it is made of.
QList<StatementLine> profitAndLossLines();
QWidget *statementPanels(const QMap<QString, double> &statements, const MoneyText &money);
QWidget *statementCard(const QString &title, const QString &subtitle, char16_t icon,
                       const QList<StatementLine> &lines, const QMap<QString, double> &statements,
                       const MoneyText &money);
QWidget *professionalSectionHeader(const QString &title, const QString &subtitle, char16_t icon,
                                   QWidget *trailing = nullptr);
QPushButton *filterChipButton(bool activeOnly, const Callback &tap);
QWidget *trialBalanceCard(const QList<QVariantMap> &rows, const MoneyText &money, double totalDebit,
                          double totalCredit, bool balanced);
QWidget *trialHeader();
QWidget *trialBalanceRow(const QVariantMap &row, const MoneyText &money, bool compact);
QWidget *trialTotals(double totalDebit, double totalCredit, const MoneyText &money, bool balanced, bool compact);
QWidget *balanceVerification(bool balanced, const QColor &color);
// The card of the journal list; the search field belongs to the screen and is placed in it.
QWidget *journalWorkspace(QLineEdit *search, const QList<QVariantMap> &journals, int loadedCount,
                          const MoneyText &money, const Callback &clearSearch,
                          const std::function<void(const QVariantMap &)> &reverse);
QWidget *journalEntryRow(const QVariantMap &journal, const MoneyText &money,
                         const std::function<void(const QVariantMap &)> &reverse);
QWidget *journalMeta(const QString &text);
QWidget *journalAmount(const QString &label, const QString &value, bool active);
QWidget *emptyFinancialState(char16_t icon, const QString &title, const QString &message);
QWidget *financialLoadingState();
QWidget *errorState(const QString &message, const Callback &retry, const Callback &repair, bool repairing);

// The style sheet of the page's own elements for the active theme.
QString styleSheet();

} // namespace financial_elements
