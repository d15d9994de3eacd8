#include "app/start_ahead.h"

#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"
#include "services/globalization/globalization_service.h"

namespace {

void afterTheCatalogue()
{
    ZeltoLanguagePackRegistry::compiledTurkish();
    GlobalizationService::languagePackCanonicalKeys();
}

} // namespace

StartAhead::StartAhead()
    : m_catalogue(&afterTheCatalogue)
    , m_lookups([] {
        ZeltoI18n::prepareReverseLookups();
    })
{
}

StartAhead::~StartAhead()
{
    m_lookups.join();
}
