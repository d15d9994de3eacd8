#pragma once

#include "screens/wallets/wallet_sheets.h"
#include "services/database/record_inputs.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVector>
#include <QWidget>

#include <optional>

class AppState;
class QLabel;
class QLineEdit;
class QListView;
class QScrollArea;
class QVBoxLayout;

// The shown expenses of the register (indexes into the shared expense list).
class ExpenseListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setExpenses(const QList<ExpenseRecord> &expenses, const QVector<int> &shown);
    const ExpenseRecord &expenseAt(int row) const { return m_expenses.at(m_shown.at(row)); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ExpenseRecord> m_expenses;
    QVector<int> m_shown;
};

// Paints one expense tile.
class ExpenseItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 86;
    ExpenseItemDelegate(const AppState &state, QObject *parent = nullptr) : QStyledItemDelegate(parent), m_state(state) { }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const AppState &m_state;
};

// The expense register (home-shell page 33): search, category chips, the wallet control panel,
// the expense list and the new expense sheet.
class PageRefresh;

class ExpensesScreen : public QWidget
{
    Q_OBJECT

public:
    // The preset wallet is the default wallet of the new expense sheet.
    explicit ExpensesScreen(AppState &state, std::optional<qint64> presetWalletId = std::nullopt, QWidget *parent = nullptr);

    QString selectedCategory() const { return m_category; }
    std::optional<qint64> watchedWalletId() const { return m_watched; }
    ExpenseListModel *expenseModel() const { return m_model; }
    QListView *expenseList() const { return m_list; }

    void chooseCategory(const QString &category);
    void watchWallet(qint64 walletId);
    // Opens the new expense sheet; without a wallet it starts from the page's preset wallet.
    void _addExpense(std::optional<qint64> presetWalletId = std::nullopt);
    void refresh();

Q_SIGNALS:
    // The back arrow was pressed.
    void closeRequested();
    // The expense statement PDF was asked for.
    void expenseReportRequested();

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString lang() const;
    void buildStaticParts();
    void refreshPanel();
    void refreshChips();
    void refreshList();

    AppState &m_state;
    std::optional<qint64> m_preset;
    QString m_category;
    std::optional<qint64> m_watched;
    QVBoxLayout *m_panelBox = nullptr;
    QPointer<QWidget> m_panel;
    QLineEdit *m_search = nullptr;
    QWidget *m_chipRow = nullptr;
    QLabel *m_summary = nullptr;
    QWidget *m_empty = nullptr;
    QListView *m_list = nullptr;
    ExpenseListModel *m_model = nullptr;
    PageRefresh *m_redraw = nullptr;
};

// Records one expense paid out of one wallet.
class NewExpenseSheet : public wallet_sheets::WalletSheet
{
    Q_OBJECT
public:
    NewExpenseSheet(AppState &state, std::optional<qint64> presetWalletId, QWidget *parent);

    QString currency() const { return m_currency; }
    QString method() const { return m_method; }
    QString category() const { return m_category; }
    std::optional<qint64> selectedWalletId() const { return m_walletId; }
    bool saved() const { return m_saved; }
    // Why the lists could not be read again after the expense was stored, or empty.
    QString reloadFailure() const { return m_reloadFailure; }

    void chooseCurrency(const QString &code);
    void chooseMethod(const QString &method);
    void chooseWallet(qint64 walletId);
    void chooseCategory(const QString &category);
    void save();

private:
    void refresh();
    void refreshWallets();

    QString m_currency;
    QString m_method = QStringLiteral("Cash");
    QString m_category;
    std::optional<qint64> m_walletId;
    bool m_saved = false;
    QString m_reloadFailure;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_amountSuffix = nullptr;
    QWidget *m_currencyRow = nullptr;
    QWidget *m_methodGrid = nullptr;
    class QComboBox *m_categoryChoice = nullptr;
    class QComboBox *m_walletChoice = nullptr;
    QLabel *m_walletMark = nullptr;
    QWidget *m_preview = nullptr;
    QLabel *m_previewIcon = nullptr;
    QLabel *m_previewCaption = nullptr;
    QLabel *m_previewBalance = nullptr;
    class QPlainTextEdit *m_note = nullptr;
};
