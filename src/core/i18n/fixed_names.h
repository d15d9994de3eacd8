#pragma once

#include <QString>

// Names the program itself stores as data (the cash customer, default groups and units, the cash
// wallets and boxes, movement and journal types) and their forms in every interface language,
// from resources/i18n/catalog.fixed_names.tsv. A name the user gave is never one of them and is
// shown as typed.
namespace ZeltoFixedNames {

// Whether the stored text is one of the program's fixed names.
bool isFixed(const QString &stored);

// The fixed name in the language (the active one when empty); a wallet name of the form
// "Cash • IQD" keeps its currency and translates its first part. Any other text unchanged.
QString shown(const QString &stored, const QString &language = {});

} // namespace ZeltoFixedNames
