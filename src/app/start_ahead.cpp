#include "app/start_ahead.h"

#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"
#include "services/globalization/globalization_service.h"

namespace {

void compileTurkish()
{
    ZeltoLanguagePackRegistry::compiledTurkish();
}

} // namespace

StartAhead::StartAhead()
    : m_catalogue(&compileTurkish)
    , m_lookups([] {
        ZeltoI18n::prepareReverseLookups();
        // The catalogue's keys: this waits for the catalogue's thread to have read it.
        GlobalizationService::languagePackCanonicalKeys();
    })
{
}

StartAhead::~StartAhead()
{
    m_lookups.join();
}

bool StartAhead::OneAtATime::makeNext()
{
    // In the order they are asked for: the pack and the keys by the first reload, the maps by the
    // first window.
    switch (m_next++) {
    case 0:
        ZeltoLanguagePackRegistry::compiledTurkish();
        return true;
    case 1:
        GlobalizationService::languagePackCanonicalKeys();
        return true;
    case 2:
        ZeltoI18n::prepareReverseLookups();
        return true;
    default:
        return false;
    }
}
