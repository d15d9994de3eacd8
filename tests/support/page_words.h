#pragma once

#include <QStringList>

// Latin words the program's own texts keep as they are written, in every language, for the pages
// that show them; the screen checks of each page and of the owner's walk-through allow them.
namespace pageWords {

// The sign-in page's fixed labels and the trade words of its texts ("ZELTO PRIVATE ACCESS",
// "Offline-first", "PIN").
inline QStringList login()
{
    return {
        QStringLiteral("PIN"), QStringLiteral("Offline"), QStringLiteral("first"),
        QStringLiteral("Recovery"), QStringLiteral("POS"), QStringLiteral("Estimate"),
        QStringLiteral("Credit"), QStringLiteral("Note"), QStringLiteral("Sync"),
        QStringLiteral("Reference"), QStringLiteral("mobile"), QStringLiteral("wallet"),
        QStringLiteral("SKU"), QStringLiteral("ZELTO"), QStringLiteral("ZUZOZUVA"),
        QStringLiteral("PRIVATE"), QStringLiteral("ACCESS"), QStringLiteral("BUSINESS"),
        QStringLiteral("OS"), QStringLiteral("ECOSYSTEM"), QStringLiteral("MODULES"),
        QStringLiteral("MODULE"), QStringLiteral("VERIFIED"), QStringLiteral("LOCAL"),
        QStringLiteral("CORE"), QStringLiteral("PRO"), QStringLiteral("OFFICIAL"),
        QStringLiteral("PROTECTED"), QStringLiteral("USER"), QStringLiteral("LANG"),
        QStringLiteral("Workspace"), QStringLiteral("Face"), QStringLiteral("ID"),
        QStringLiteral("Windows"), QStringLiteral("Hello"), QStringLiteral("Chrome"),
        QStringLiteral("browser"), QStringLiteral("storage"), QStringLiteral("data"),
        QStringLiteral("backup"), QStringLiteral("sync"), QStringLiteral("READY"),
        QStringLiteral("SECURE"), QStringLiteral("SQLite"), QStringLiteral("EN"), QStringLiteral("TR")};
}

// The wallet sheets name transfers, rates and card brands with their Latin words.
inline QStringList walletSheets()
{
    return {QStringLiteral("Transfer"), QStringLiteral("ID"), QStringLiteral("FX"), QStringLiteral("Qi"),
            QStringLiteral("Card"), QStringLiteral("Mastercard")};
}

// The till names its cash customer in Latin words beside the Kurdish ones, and its payment tiles
// carry the card and wallet brands as written; the summary's badge and the cart pill's count stand
// in English capitals.
inline QStringList till()
{
    return {QStringLiteral("Cash"), QStringLiteral("Customer"), QStringLiteral("FastPay"), QStringLiteral("FIB"),
            QStringLiteral("Card"), QStringLiteral("LIVE"), QStringLiteral("ITEM")};
}

// The supplier editor's tax-number caption is written in English in every language.
inline QStringList supplierEditor()
{
    return {QStringLiteral("Tax"), QStringLiteral("Registration"), QStringLiteral("No")};
}

// The quotations page's summary keeps its English caption and badge in Kurdish.
inline QStringList estimates()
{
    return {QStringLiteral("PROFESSIONAL"), QStringLiteral("QUOTATION"), QStringLiteral("CENTER"), QStringLiteral("NON"),
            QStringLiteral("POSTING")};
}

} // namespace pageWords
