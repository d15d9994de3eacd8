#pragma once

#include "models/record_reader.h"

// The manager's private area. Ids of these rows are read from any number (a real is truncated).

// A row of manager_wallets.
struct ManagerWalletAccount
{
    records::OptionalId id;
    QString name;
    QString kind = QStringLiteral("Cash");
    double openingBalance = 0;
    bool isActive = true;

    static ManagerWalletAccount fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const ManagerWalletAccount &) const = default;
};

// A row of manager_finance_transactions; income is positive, the other types negative.
struct ManagerFinanceTransaction
{
    records::OptionalId id;
    qint64 managerWalletId = 0;
    QString type = QStringLiteral("expense");
    QString category = QStringLiteral("General");
    double amount = 0;
    QDateTime date;
    QString title;
    QString note;
    QString reference;
    records::OptionalId companyWalletId;
    QString currency = QStringLiteral("IQD");
    double exchangeRate = 1;

    static ManagerFinanceTransaction fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const ManagerFinanceTransaction &) const = default;
};

// A row of manager_counterparties.
struct ManagerCounterparty
{
    records::OptionalId id;
    QString name;
    QString phone;
    QString note;
    bool isActive = true;
    QDateTime createdAt;

    static ManagerCounterparty fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const ManagerCounterparty &) const = default;
};

// A row of manager_deals.
struct ManagerDeal
{
    records::OptionalId id;
    qint64 counterpartyId = 0;
    QString title;
    QString description;
    double agreedAmount = 0;
    double managerFee = 0;
    QString status = QStringLiteral("active");
    QDateTime startDate;
    records::OptionalDate dueDate;
    QString currency = QStringLiteral("IQD");
    double exchangeRate = 1;

    static ManagerDeal fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const ManagerDeal &) const = default;
};

// A row of manager_deal_entries.
struct ManagerDealEntry
{
    records::OptionalId id;
    qint64 dealId = 0;
    // None for work entries.
    records::OptionalId managerWalletId;
    QString type = QStringLiteral("work");
    double amount = 0;
    QString title;
    QString note;
    QString reference;
    QDateTime date;
    QString currency = QStringLiteral("IQD");
    double exchangeRate = 1;

    static ManagerDealEntry fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const ManagerDealEntry &) const = default;
};
