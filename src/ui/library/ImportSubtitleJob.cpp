/*
 * Builds, without starting it, a single job whose steps follow from the plan and from whether the
 * film already has an original track.
 */
#include "ImportSubtitleJob.h"

#include "pipeline/PipelineJob.h"

namespace pelko {

std::shared_ptr<PipelineJob> importSubtitleJob(const MediaItem &item, DownloadSubtitlePlan plan,
                                               const QString &targetLanguage, const QString &spokenLanguage,
                                               LLMProviderID provider)
{
    if (plan == DownloadSubtitlePlan::None)
        return nullptr;
    const bool translates = plan == DownloadSubtitlePlan::Translated;
    QList<PipelineStep> steps;
    // Recognition comes first because translation works on its result: Translated gives Transcribe
    // then Translate without an original track, Translate alone with one.
    if (!item.originalTrack() || !translates)
        steps.append(steps::Transcribe{spokenLanguage, std::nullopt, std::nullopt});
    if (translates)
        steps.append(steps::Translate{targetLanguage, provider, TranslateOptions{}});
    auto job = std::make_shared<PipelineJob>(item.title(), steps, item.id());
    job->setThumbnailURL(item.thumbnailURL());
    if (item.remoteThumbnailURL()) {
        const QUrl remote(*item.remoteThumbnailURL());
        // An address that is empty or does not parse is left out.
        if (remote.isValid() && !remote.isEmpty())
            job->setRemoteThumbnailURL(remote);
    }
    return job;
}

} // namespace pelko
