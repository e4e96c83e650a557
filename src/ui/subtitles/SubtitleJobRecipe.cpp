/*
 * Builds the step lists and jobs behind subtitle requests and hands them to the pipeline. The step
 * functions only describe work; nothing runs until submitSubtitleJob() wraps a list in a job and
 * adds it.
 */
#include "SubtitleJobRecipe.h"

#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"

namespace pelko {

PipelineStep automaticRecognitionStep()
{
    return steps::Transcribe{QStringLiteral("auto"), std::nullopt, std::nullopt};
}

QList<PipelineStep> recognitionSteps(const QString &spokenLanguage, const std::optional<QString> &model,
                                     std::optional<bool> smartLineBreaks)
{
    return {steps::Transcribe{spokenLanguage, model, smartLineBreaks}};
}

QList<PipelineStep> translationSteps(const MediaItem &item, const QString &language, LLMProviderID provider,
                                     const TranslateOptions &options)
{
    QList<PipelineStep> result;
    // With an original track the list is just Translate; without one it is Transcribe, then
    // Translate.
    if (!item.originalTrack())
        result.append(automaticRecognitionStep());
    result.append(steps::Translate{language, provider, options});
    return result;
}

std::shared_ptr<PipelineJob> makeSubtitleJob(const MediaItem &item, const QList<PipelineStep> &steps)
{
    auto job = std::make_shared<PipelineJob>(item.title(), steps, item.id());
    job->setThumbnailURL(item.thumbnailURL());
    std::optional<QUrl> remote;
    // Strict parsing plus the scheme check drops text such as "covers/a.jpg", which parses as a
    // relative URL; the job then gets no remote cover.
    if (const auto text = item.remoteThumbnailURL(); text && !text->isEmpty()) {
        const QUrl url(*text, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            remote = url;
    }
    job->setRemoteThumbnailURL(remote);
    return job;
}

void submitSubtitleJob(PipelineCoordinator &pipeline, const MediaItem &item, const QList<PipelineStep> &steps)
{
    pipeline.add(makeSubtitleJob(item, steps));
}

QList<LLMProviderID> providersActiveFirst(const QList<LLMProviderID> &enabled, std::optional<LLMProviderID> active)
{
    // An active provider that is not enabled is not added. Enabled A, B, C with C active gives C,
    // A, B.
    if (!active || !enabled.contains(*active))
        return enabled;
    QList<LLMProviderID> ordered{*active};
    for (const LLMProviderID provider : enabled) {
        if (provider != *active)
            ordered.append(provider);
    }
    return ordered;
}

} // namespace pelko
