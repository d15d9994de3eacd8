#pragma once

#include "screens/access/access_kit.h"
#include "services/database/record_inputs.h"

#include <QFrame>

#include <optional>

class AppState;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace wallet_sheets {

// A frame that reports a tap.
class TapFrame : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;
Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// Lays its tiles out in more columns above a width, two at or below it (one where two do not
// fit).
class ResponsiveGrid : public QWidget
{
public:
    ResponsiveGrid(QList<QWidget *> tiles, int wideAbove, int wideColumns);
    int columns() const { return m_columns; }
    // The narrowest arrangement: the widest tile, so that a narrow sheet takes the tiles in one column.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(int columns);
    int fitting(int width) const;

    QList<QWidget *> m_tiles;
    int m_wideAbove;
    int m_wideColumns;
    class QGridLayout *m_grid;
    int m_columns = 0;
};

// The common frame of the wallet sheets: a drag handle, a title and a subtitle over a scrolling
// column. Failures are shown in a message bar over the sheet.
class WalletSheet : public access_kit::BottomSheet
{
    Q_OBJECT
public:
    WalletSheet(AppState &state, const QString &title, const QString &subtitle, QWidget *parent);

    QString lastMessage() const { return m_lastMessage; }
    // The "saved, but …" text when the reload after the sheet's write failed, else empty.
    QString afterWriteWarning() const { return m_afterWriteWarning; }

protected:
    QString lang() const;
    void showMessage(const QString &text);
    // After the sheet's write went through: reloads the state and closes the sheet, so its write is
    // not offered again; a failing reload is told over the page as "saved, but …".
    void closeAfterWrite();
    QLineEdit *addField(const char *name, const QString &label, const QString &hint = {}, const QString &suffix = {},
                        QLabel **suffixLabel = nullptr);
    QPlainTextEdit *addNote(const char *name, const QString &label, int lines = 2);
    QComboBox *addChoice(const char *name, const QString &label);
    QPushButton *addButton(const char *name, const QString &label, const QColor &color);
    // Two exclusive buttons; returns them (first, second).
    std::pair<QPushButton *, QPushButton *> addSwitch(const char *name, const QString &first, const QString &second);

    AppState &m_state;
    QVBoxLayout *m_body = nullptr;

private:
    QString m_lastMessage;
    QString m_afterWriteWarning;
};

// A manual income or expense on one wallet, the owner's capital put in or drawing taken out, or a
// transfer between two wallets.
class WalletMovementSheet : public WalletSheet
{
    Q_OBJECT
public:
    // What a movement of movement mode is; income and expense reach profit and loss, the owner's
    // capital and drawings reach owner equity.
    enum class Kind { Income, Expense, OwnerCapital, OwnerDrawing };

    WalletMovementSheet(AppState &state, bool transfer, std::optional<qint64> selectedWalletId, QWidget *parent);

    void chooseKind(Kind kind);
    Kind kind() const { return m_kind; }

    // The offered wallets: active ones with an id, in list order.
    static QList<WalletAccount> offeredWallets(const QList<WalletAccount> &wallets);

    void save();
    void chooseSource(qint64 walletId);
    void chooseTarget(qint64 walletId);
    qint64 sourceId() const { return m_source; }
    qint64 targetId() const { return m_target; }
    double previewReceived() const;

private:
    const WalletAccount *wallet(qint64 id) const;
    void syncRates();
    void refresh();
    void fillTargets();

    bool incoming() const { return m_kind == Kind::Income || m_kind == Kind::OwnerCapital; }

    bool m_transfer;
    QList<WalletAccount> m_wallets;
    qint64 m_source = 0;
    qint64 m_target = 0;
    Kind m_kind = Kind::Income;
    QComboBox *m_sourceChoice = nullptr;
    QComboBox *m_targetChoice = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_amountSuffix = nullptr;
    QLabel *m_balanceHint = nullptr;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QLineEdit *m_sourceRate = nullptr;
    QLineEdit *m_targetRate = nullptr;
    QLabel *m_sourceRateLabel = nullptr;
    QLabel *m_targetRateLabel = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_rateNote = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_incomeButton = nullptr;
    QPushButton *m_expenseButton = nullptr;
    QPushButton *m_capitalButton = nullptr;
    QPushButton *m_drawingButton = nullptr;
    QLabel *m_kindNote = nullptr;
};

// The opening balance of a wallet: the money it held when the business started keeping its books
// here. It is stored on the wallet and posted against Opening Balance Equity.
class WalletOpeningSheet : public WalletSheet
{
    Q_OBJECT
public:
    WalletOpeningSheet(AppState &state, std::optional<qint64> walletId, QWidget *parent);

    void choose(qint64 walletId);
    void save();
    qint64 chosenId() const { return m_chosen; }

private:
    const WalletAccount *chosen() const;
    void refresh();

    QList<WalletAccount> m_wallets;
    qint64 m_chosen = 0;
    QComboBox *m_choice = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_amountSuffix = nullptr;
    QWidget *m_rateBox = nullptr;
    QLineEdit *m_rate = nullptr;
    QLabel *m_balanceLine = nullptr;
    QPushButton *m_save = nullptr;
};

// Puts money into a wallet that cannot pay: its opening balance while it has never held money,
// else an owner's capital movement. True when something was saved.
bool fundWallet(AppState &state, qint64 walletId, QWidget *parent);

// A new wallet or cashbox.
class NewWalletSheet : public WalletSheet
{
    Q_OBJECT
public:
    NewWalletSheet(AppState &state, QWidget *parent);

    void save();
    QString code() const;
    double shownRate() const;

private:
    void refresh();

    QStringList m_currencies;
    QString m_chosen;
    bool m_custom = false;
    QLineEdit *m_name = nullptr;
    QComboBox *m_kind = nullptr;
    QComboBox *m_currency = nullptr;
    QWidget *m_customBox = nullptr;
    QLineEdit *m_customCode = nullptr;
    QWidget *m_rateBox = nullptr;
    QLabel *m_rateLabel = nullptr;
    QLineEdit *m_rate = nullptr;
    QLineEdit *m_opening = nullptr;
    QLabel *m_openingSuffix = nullptr;
    QLabel *m_info = nullptr;
};

// Rewrites a manual movement (audited).
class ManualMovementEditSheet : public WalletSheet
{
    Q_OBJECT
public:
    ManualMovementEditSheet(AppState &state, const WalletTransaction &movement, QWidget *parent);

    void save();

private:
    void refreshSuffix();

    WalletTransaction m_movement;
    QList<WalletAccount> m_wallets;
    qint64 m_walletId = 0;
    bool m_income = true;
    QComboBox *m_walletChoice = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_suffix = nullptr;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QPlainTextEdit *m_reason = nullptr;
};

// Asks for the reason of a deletion; accepted only with a reason.
class DeleteMovementDialog : public WalletSheet
{
    Q_OBJECT
public:
    DeleteMovementDialog(AppState &state, QWidget *parent);
    QString reason() const;

private:
    QPlainTextEdit *m_reason = nullptr;
};

// Posts an audited increase or decrease on the movement's wallet.
class WalletAdjustmentSheet : public WalletSheet
{
    Q_OBJECT
public:
    WalletAdjustmentSheet(AppState &state, const WalletTransaction &movement, const WalletAccount &wallet, QWidget *parent);

    void save();

private:
    WalletTransaction m_movement;
    WalletAccount m_wallet;
    bool m_increase = true;
    QLineEdit *m_amount = nullptr;
    QPlainTextEdit *m_reason = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QPushButton *m_post = nullptr;
};

// Counts a cashbox against the books; accepted with a valid count, reason and confirmation.
class CashboxReconciliationSheet : public WalletSheet
{
    Q_OBJECT
public:
    CashboxReconciliationSheet(AppState &state, const QList<WalletAccount> &cashboxes, qint64 chosenId, QWidget *parent);

    qint64 chosenId() const { return m_chosen; }
    QString countText() const;
    QString reasonText() const;
    QString confirmationText() const;
    bool canPost() const;
    void choose(qint64 walletId);

    // The cash-kind wallets with an id, in list order.
    static QList<WalletAccount> cashboxes(const QList<WalletAccount> &wallets);

private:
    const WalletAccount &chosen() const;
    void refresh();

    QList<WalletAccount> m_cashboxes;
    qint64 m_chosen = 0;
    QComboBox *m_choice = nullptr;
    QLabel *m_system = nullptr;
    QLineEdit *m_count = nullptr;
    QLabel *m_countSuffix = nullptr;
    QLabel *m_variance = nullptr;
    QPlainTextEdit *m_reason = nullptr;
    QLabel *m_confirmLabel = nullptr;
    QLineEdit *m_confirm = nullptr;
    QPushButton *m_post = nullptr;
};

// Sells or buys US dollars between two cashboxes at the current rates.
class CashExchangeSheet : public WalletSheet
{
    Q_OBJECT
public:
    CashExchangeSheet(AppState &state, const QList<WalletAccount> &eligible, const QString &viewCurrency, QWidget *parent);

    // Cash wallets with an id whose currency the language offers.
    static QList<WalletAccount> eligible(const QList<WalletAccount> &wallets, const QString &language);
    // Two or more, with a USD one and a non-USD one.
    static bool enough(const QList<WalletAccount> &eligible);

    void chooseSource(qint64 walletId);
    void chooseTarget(qint64 walletId);
    void save();
    qint64 sourceId() const { return m_source; }
    qint64 targetId() const { return m_target; }
    double result() const;

private:
    const WalletAccount *wallet(qint64 id) const;
    bool canReceive(const WalletAccount &source, const WalletAccount &target) const;
    qint64 firstTarget(qint64 source) const;
    double rate(const WalletAccount *wallet) const;
    void fillTargets();
    void refresh();

    QList<WalletAccount> m_eligible;
    qint64 m_source = 0;
    qint64 m_target = 0;
    QComboBox *m_sourceChoice = nullptr;
    QComboBox *m_targetChoice = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_amountSuffix = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_rates = nullptr;
    QPlainTextEdit *m_note = nullptr;
};

// A typed cash count, read with the money runtime's separators; nothing when it does not read.
std::optional<double> parsedCount(const QString &text);

} // namespace wallet_sheets
