#pragma once

#include "model/MediaItem.h"
#include "model/SubtitleChoices.h"
#include "translation/LLMProviderID.h"

#include <memory>

namespace pelko {

class PipelineJob;

// The recognition and/or translation job of a freshly imported film under `plan`; none for
// the plan `none`. Recognition runs unless the film has an original track and a translation
// follows.
std::shared_ptr<PipelineJob> importSubtitleJob(const MediaItem &item, DownloadSubtitlePlan plan,
                                               const QString &targetLanguage, const QString &spokenLanguage,
                                               LLMProviderID provider);

} // namespace pelko
