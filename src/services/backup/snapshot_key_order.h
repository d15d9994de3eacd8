#pragma once

#include <QByteArrayView>
#include <QStringList>

#include <optional>

namespace snapshot_key_order {

// The keys of one object inside a JSON text, in the order the text writes them. `path` names the
// object: the member of the outer object, then the member of that one, and so on; a key written
// twice counts where it first stands, and a path member written twice is taken at its last place
// (the place whose value a parsed document keeps). Nothing when the text does not hold an object
// at that path. The text is read once, front to back, without building anything from the values
// it passes over.
std::optional<QStringList> memberOrder(QByteArrayView json, const QStringList &path);

} // namespace snapshot_key_order
