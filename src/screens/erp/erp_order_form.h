#pragma once

#include "screens/erp/erp_control_center_screen.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A line of a new order: the product's place in the form's list, the quantity and the price.
struct ErpControlCenterScreen::OrderLine
{
    int product = 0;
    double quantity = 0;
    double price = 0;
};

// What the owner entered into a new order's form.
struct ErpControlCenterScreen::OrderEntry
{
    int party = 0;
    QList<OrderLine> lines;
    QString note;
    double discount = 0;
    double tax = 0;
};

// The form of a new purchase or sales order: the party (supplier or customer), the lines added one
// by one from the products, the discount, the tax and the note. Field names start with `prefix`.
struct ErpControlCenterScreen::OrderForm
{
    QLatin1String prefix;
    QString dialogName;
    const char *partyName;
    QString partyLabel;
    QStringList parties;
    QStringList products;
    const char *priceName;
    QString priceLabel;
    // The price the form offers for the product at that place.
    std::function<double(int)> price;
    std::function<QString(int)> productName;
    QString title;
    QString confirm;
    int width = 620;
    // Saves the entry with the form still open; false keeps the form (a refusal or nothing to save).
    std::function<bool(const OrderEntry &)> save;
};
