#pragma once

#include <QString>

class AppState;

// What follows a write that went through. The write is never reported as not done nor offered
// again: a reload that fails afterwards is told as "saved, but …".
namespace after_write {

// Reloads the state. Returns empty, or the "saved, but refreshing the lists failed: …" text to
// show when the reload failed.
QString reload(AppState &state);

// The "saved, but refreshing the lists failed: …" text of a failure met after the write.
QString savedBut(const QString &failureForPerson);

} // namespace after_write
