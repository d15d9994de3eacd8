/*
 * Plain value types for the two kinds of party, each able to read itself from a column map and
 * write itself back.
 */
#pragma once

#include "models/record_reader.h"

// A row of customers.
struct Customer
{
    // Empty until the record has a saved row.
    records::OptionalId id;
    QString name;
    QString phone;
    QString address;
    // Counted in openingCurrency, not in base money; openingExchangeRate goes with it.
    double openingBalance = 0;
    QString openingCurrency = QStringLiteral("IQD");
    double openingExchangeRate = 1;
    double creditLimit = 0;
    qint64 paymentTermsDays = 30;

    static Customer fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    static const QStringList &columnOrder();
    // Compares every field, the id included, and the doubles exactly.
    bool operator==(const Customer &) const = default;
};

// A row of suppliers.
struct Supplier
{
    records::OptionalId id;
    QString name;
    QString phone;
    QString address;
    double openingBalance = 0;
    QString openingCurrency = QStringLiteral("IQD");
    double openingExchangeRate = 1;
    QString note;
    QString company;
    QString email;
    QString taxNumber;
    QString contactPerson;
    qint64 paymentTermsDays = 30;

    static Supplier fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    static const QStringList &columnOrder();
    bool operator==(const Supplier &) const = default;
};
