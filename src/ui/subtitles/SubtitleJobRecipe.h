#pragma once

#include "model/MediaItem.h"
#include "pipeline/PipelineStep.h"
#include "translation/LLMProviderID.h"

#include <QList>

#include <memory>
#include <optional>

namespace pelko {

class PipelineCoordinator;
class PipelineJob;

// The recognition a translation of a film without an original track runs first: spoken
// language detected by the engine, model and line breaks from the settings.
PipelineStep automaticRecognitionStep();

// The single step of a recognition the user set up.
QList<PipelineStep> recognitionSteps(const QString &spokenLanguage, const std::optional<QString> &model,
                                     std::optional<bool> smartLineBreaks);

// A translation to `language`, after the automatic recognition when the film has no original
// track yet, so one job first listens and then translates.
QList<PipelineStep> translationSteps(const MediaItem &item, const QString &language, LLMProviderID provider,
                                     const TranslateOptions &options = {});

// The job every subtitle request of the popover becomes: the film's title, id and covers.
std::shared_ptr<PipelineJob> makeSubtitleJob(const MediaItem &item, const QList<PipelineStep> &steps);

// Hands the job to the pipeline, which lists it first and starts it. Nothing waits for it.
void submitSubtitleJob(PipelineCoordinator &pipeline, const MediaItem &item, const QList<PipelineStep> &steps);

// The enabled providers with the active one first when it is among them, the rest in order.
QList<LLMProviderID> providersActiveFirst(const QList<LLMProviderID> &enabled, std::optional<LLMProviderID> active);

} // namespace pelko
