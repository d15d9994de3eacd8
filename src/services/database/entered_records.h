#pragma once

#include "core/text_safety.h"
#include "models/party_records.h"
#include "models/product.h"

namespace store {

// A party or product as typed or scanned, with the control characters that no document (an
// e-invoice, a PDF, a CSV) can carry taken out of its names: a scanner's group separator, NUL,
// an escape. The address keeps its line breaks.
template <typename Party>
Party enteredParty(Party party)
{
    party.name = core::enteredText(party.name);
    party.phone = core::enteredText(party.phone);
    party.address = core::xmlCharactersOnly(party.address);
    return party;
}

inline Product enteredProduct(Product product)
{
    product.name = core::enteredText(product.name);
    product.sku = core::enteredText(product.sku);
    return product;
}

} // namespace store
