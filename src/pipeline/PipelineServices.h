#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "pipeline/PipelineStep.h"
#include "process/ExternalTool.h"
#include "process/ToolStatus.h"
#include "export/ExportChoices.h"
#include "online/DownloadChoices.h"
#include "translation/LLMProviderID.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class MediaItem;
class PipelineJob;

// What the coordinator reads and asks of the services around it: the library, the tools, the
// speech models and the settings. The program's adapter forwards to the real services; tests
// give stand-ins. Main thread only.
class PipelineServices {
public:
    virtual ~PipelineServices() = default;

    // Library.
    virtual std::shared_ptr<MediaItem> item(const QUuid &id) const = 0;
    // Called when the library is about to close or switch; replaces any earlier hook.
    virtual void setLibraryWillClose(std::function<void()> hook) = 0;

    // Tools.
    virtual ToolStatus toolStatus(ExternalTool tool) const = 0;
    virtual Task<> refreshToolStatus(ExternalTool tool) = 0;
    virtual Task<bool> waitForTool(ExternalTool tool, bool needsSubtitleBurnIn) = 0;

    // Speech models: the catalogue name of a model id (none when the catalogue lacks it).
    virtual std::optional<QString> speechModelName(const QString &id) const = 0;
    virtual bool isSpeechModelInstalled(const QString &id) const = 0;
    virtual Task<bool> ensureSpeechModelInstalled(const QString &id) = 0;
    // Whether this build can run the model's engine at all; no download makes up for it.
    virtual bool canRunSpeechModel(const QString &) const { return true; }

    // Settings.
    virtual CookieBrowser cookieBrowser() const = 0;
    virtual bool cookieBrowserNeedsFullDiskAccess() const = 0;
    virtual QString whisperModelID() const = 0;
    virtual bool smartLineBreaks() const = 0;
    virtual bool translationUsesFullContext() const = 0;
    virtual DownloadQuality downloadQuality() const = 0;
    virtual QString modelForProvider(LLMProviderID provider) const = 0;
    virtual std::optional<LLMProviderID> activeTranslationProvider() const = 0;
    virtual LLMProviderID translationProvider() const = 0;
    // The provider's stored model option, else its preset's first model, else empty.
    virtual QString configuredModelForProvider(LLMProviderID provider) const = 0;
    virtual bool isTranslationServiceReady() const = 0;

    // Usage events ("pipeline_step_completed", "setup_needed" …); nothing is sent unless
    // usage analytics was started.
    virtual void capture(const QString &event, const QVariantMap &properties) = 0;
};

// The five step bodies. The coordinator calls them through this one interface; each runs on
// the main thread between suspensions, reports progress on the job and throws on failure.
// Coroutines outlive their callers' frames, so everything comes by value: the step's payload
// and shared ownership of the job and the film.
class PipelineStepBodies {
public:
    using Job = std::shared_ptr<PipelineJob>;
    using Item = std::shared_ptr<MediaItem>;

    virtual ~PipelineStepBodies() = default;
    virtual Task<> download(DownloadRequest request, Job job, CancelToken token) = 0;
    virtual Task<> transcribe(Item item, steps::Transcribe step, Job job, CancelToken token) = 0;
    virtual Task<> translate(Item item, steps::Translate step, Job job, CancelToken token) = 0;
    virtual Task<> render(Item item, ExportRequest request, Job job, CancelToken token) = 0;
    virtual Task<> downloadVideo(DownloadRequest request, Item item, Job job, CancelToken token) = 0;
};

} // namespace pelko
