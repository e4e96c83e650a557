#pragma once

#include "translation/LLMEndpoint.h"

#include <optional>

namespace pelko {

class AppSettings;

// Where a clip-suggestion request goes: the settings' clip-finder choice of provider and model
// as a ready endpoint, with the provider's bound on requests in flight.
struct ClipFinderEndpoint {
    LLMEndpoint endpoint;
    int concurrency = 1;
};

// None when no provider is usable.
std::optional<ClipFinderEndpoint> clipFinderEndpoint(const AppSettings &settings);

} // namespace pelko
