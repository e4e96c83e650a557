#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "pipeline/PipelineStep.h"
#include "process/ExternalTool.h"
#include "process/ToolStatus.h"
#include "shell/SettingsEnumerations.h"
#include "shell/StoredChoices.h"
#include "translation/LLMProviderID.h"

#include <QString>
#include <QUuid>

#include <functional>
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
    virtual MediaItem *item(const QUuid &id) = 0;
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
class PipelineStepBodies {
public:
    virtual ~PipelineStepBodies() = default;
    virtual Task<> download(const DownloadRequest &request, PipelineJob &job, CancelToken token) = 0;
    virtual Task<> transcribe(MediaItem &item, const steps::Transcribe &step, PipelineJob &job, CancelToken token) = 0;
    virtual Task<> translate(MediaItem &item, const steps::Translate &step, PipelineJob &job, CancelToken token) = 0;
    virtual Task<> render(MediaItem &item, const ExportRequest &request, PipelineJob &job, CancelToken token) = 0;
    virtual Task<> downloadVideo(const DownloadRequest &request, MediaItem &item, PipelineJob &job, CancelToken token) = 0;
};

} // namespace pelko
