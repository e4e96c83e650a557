/*
 * Combines the clip-finder choice in the settings with the chosen provider's endpoint, whose model
 * is replaced by the chosen one, and adds that provider's request bound; without a choice the
 * result is none.
 */
#include "studio/ClipFinderEndpoint.h"

#include "settings/AppSettings.h"

namespace pelko {

std::optional<ClipFinderEndpoint> clipFinderEndpoint(const AppSettings &settings)
{
    const std::optional<AppSettings::ClipFinderChoice> choice = settings.clipFinderChoice();
    if (!choice)
        return std::nullopt;
    const TranslationProviderSettings &providers = *settings.providers();
    ClipFinderEndpoint found;
    found.endpoint = providers.endpointForProvider(choice->provider);
    found.endpoint.model = choice->model;
    found.concurrency = providers.maxConcurrencyForProvider(choice->provider);
    return found;
}

} // namespace pelko
