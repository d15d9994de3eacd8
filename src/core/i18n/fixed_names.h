#pragma once

#include "core/i18n/stored_words.h"

// The older names of the stored-word table (core/i18n/stored_words.h).
namespace ZeltoFixedNames {

inline bool isFixed(const QString &stored)
{
    return ZeltoStoredWords::contains(stored);
}

inline QString shown(const QString &stored, const QString &language = {})
{
    return ZeltoStoredWords::text(stored, language);
}

} // namespace ZeltoFixedNames
