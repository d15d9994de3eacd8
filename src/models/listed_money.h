#pragma once

#include <QDateTime>
#include <QString>

#include <concepts>

// Records listed beside records of other classes (recent money movements of different kinds) are
// read through five shared properties: title, date, amount, currency and exchangeRate.
template <typename T>
concept ListedMoneyRecord = requires(const T &record)
{
    {
        record.title
        } -> std::convertible_to<QString>;
    {
        record.date
        } -> std::convertible_to<QDateTime>;
    {
        record.amount
        } -> std::convertible_to<double>;
    {
        record.currency
        } -> std::convertible_to<QString>;
    {
        record.exchangeRate
        } -> std::convertible_to<double>;
};

// The five shared properties of any such record, as one value.
struct ListedMoney
{
    QString title;
    QDateTime date;
    double amount = 0;
    QString currency;
    double exchangeRate = 1;

    template <ListedMoneyRecord T> static ListedMoney of(const T &record)
    {
        return { record.title, record.date, record.amount, record.currency, record.exchangeRate };
    }
};
