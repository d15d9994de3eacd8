#pragma once

#include "models/record_reader.h"

// A row of expenses; the amount is in the base currency.
struct ExpenseRecord
{
    records::OptionalId id;
    QString title;
    double amount = 0;
    QDateTime date;
    QString note;
    records::OptionalId walletId;
    QString category = QStringLiteral("General");
    QString paymentMethod = QStringLiteral("Cash");
    QString currency = QStringLiteral("IQD");
    double exchangeRate = 1;

    static ExpenseRecord fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const ExpenseRecord &) const = default;
};

// A row of wallets: a cashbox, bank account or mobile wallet holding one currency.
struct WalletAccount
{
    records::OptionalId id;
    QString name;
    QString kind = QStringLiteral("Cash");
    QString currency = QStringLiteral("IQD");
    double openingBalance = 0;
    double openingExchangeRate = 1;
    qint64 colorValue = 0xFFD4AF37LL;
    bool isActive = true;

    static WalletAccount fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const WalletAccount &) const = default;
};

// A row of wallet_transactions; the amount is signed and in the base currency.
struct WalletTransaction
{
    records::OptionalId id;
    qint64 walletId = 0;
    QString type = QStringLiteral("income");
    double amount = 0;
    QDateTime date;
    QString title;
    QString note;
    QString reference;
    QString transferGroup;
    QString currency = QStringLiteral("IQD");
    double exchangeRate = 1;

    static WalletTransaction fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const WalletTransaction &) const = default;
};

// A row of exchange_rates: one saved daily rate.
struct ExchangeRateRecord
{
    records::OptionalId id;
    double usdRate = 0;
    double tomanPerUsd = 0;
    QDateTime date;
    QString note;

    static ExchangeRateRecord fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const ExchangeRateRecord &) const = default;
};
