/*
 * Builds the notice a payment form shows when a wallet cannot pay, and passes its button clicks on
 * as signals for the form to act on. The constructor lays everything out hidden; present() then
 * writes the text, picks which way of bringing money in is offered, and shows or hides the whole
 * frame. The form has to call present() again when the amount, the wallet or its balance changes,
 * as nothing here watches them.
 */
#include "screens/wallets/wallet_shortfall.h"

#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

WalletShortfallNotice::WalletShortfallNotice(const QString &lowerText, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("walletShortfall"));
    const QColor orange = ZeltoColors::orange;
    const QColor ground = ZeltoContrast::overSurface(orange, 0.10);
    setStyleSheet(QStringLiteral("QFrame#walletShortfall { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(ground.name(), orange.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("walletShortfallLine"));
    m_line->setWordWrap(true);
    m_line->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-weight: 600;")
                              .arg(ZeltoContrast::readableOn(orange, ground, 6).name()));
    column->addWidget(m_line);
    auto *row = new QHBoxLayout;
    m_lower = new QPushButton(lowerText, this);
    m_lower->setObjectName(QStringLiteral("lowerPaidButton"));
    m_fund = new QPushButton(tr_(QStringLiteral("پارە بخەرە ناو صندوقەکە")), this);
    m_fund->setObjectName(QStringLiteral("fundWalletButton"));
    m_exchange = new QPushButton(this);
    m_exchange->setObjectName(QStringLiteral("exchangeIntoWalletButton"));
    for (QPushButton *button : {m_lower, m_fund, m_exchange}) {
        button->setMinimumHeight(40);
        row->addWidget(button, 1);
    }
    column->addLayout(row);
    // Reads m_balance at click time, so the signal carries the balance of the latest present(). A
    // negative balance is lifted to 0: a wallet at -5 asks the form for a paid amount of 0.
    connect(m_lower, &QPushButton::clicked, this, [this] { Q_EMIT lowerPaidRequested(std::max(0.0, m_balance)); });
    connect(m_fund, &QPushButton::clicked, this, &WalletShortfallNotice::fundRequested);
    connect(m_exchange, &QPushButton::clicked, this, &WalletShortfallNotice::exchangeRequested);
    m_exchange->hide();
    setVisible(false);
}

void WalletShortfallNotice::present(double paid, double balance, const QString &currency, const QString &exchangeFrom)
{
    m_balance = balance;
    // The tolerance absorbs rounding noise: with a balance of 100, paying 100.0005 passes while
    // paying 100.01 is short.
    m_short = cannotPay(paid, balance);
    const auto money = [&](double amount) {
        return GlobalMoneyRuntime::format(amount, currency) + QLatin1Char(' ') + format::currencyCompactLabel(currency);
    };
    m_line->setText(format::isolateNumbers(tr_(QStringLiteral("ئەم صندوقە ناتوانێت ئەم پارەیە بدات. باڵانسی:")) + QLatin1Char(' ')
                                           + money(balance) + QStringLiteral(" • ") + tr_(QStringLiteral("پێویست:"))
                                           + QLatin1Char(' ') + money(paid)));
    // Money another cashbox holds is exchanged in; putting in the owner's money would book capital
    // that never came.
    m_exchange->setText(tr_(QStringLiteral("ئاڵوگۆڕ لە صندوقی %1")).arg(format::isolated(exchangeFrom)));
    m_exchange->setVisible(!exchangeFrom.isEmpty());
    m_fund->setVisible(exchangeFrom.isEmpty());
    // The text above is rewritten even when the amount fits, so text() follows the latest call
    // while the frame is hidden.
    setVisible(m_short);
}

QString WalletShortfallNotice::text() const
{
    return m_line->text();
}
