/*
 * Replaces the pipeline's surroundings with state in memory, so that a real PipelineCoordinator
 * can be driven by a test. StandInServices answers questions about tools, models, settings and
 * films from fields the test can edit, and StandInSteps supplies the step bodies. The five step
 * methods end in runBody, which records the step's name and then awaits the script stored under
 * it; a step without a script completes at once. A transcription first takes a permit from the
 * coordinator's gate, so the coordinator pointer must be set before one runs.
 */
#pragma once

#include "async/Sleep.h"
#include "model/MediaItem.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineServices.h"

#include <QMap>
#include <QSet>

#include <functional>
#include <memory>

namespace pelko::test {

// Services with scripted tools, models and settings, and a library of items in memory.
class StandInServices : public PipelineServices {
public:
    QMap<QUuid, std::shared_ptr<MediaItem>> items;
    std::function<void()> willClose;
    QMap<ExternalTool, ToolStatus> statuses{{ExternalTool::YtDlp, ToolStatus::installed({"/usr/bin/yt-dlp", "1", false, true})},
                                            {ExternalTool::FFmpeg, ToolStatus::installed({"/usr/bin/ffmpeg", "5", false, true})},
                                            {ExternalTool::QuickJS, ToolStatus::missing()}};
    // The same id that whisperModelID() returns, so a recognition with the default model finds it
    // installed.
    QSet<QString> installedModels{"large-v3-turbo-q5_0"};
    // What an install makes of a tool: installed, or still missing.
    bool installsSucceed = true;
    // Counts the calls of waitForTool, including those for which the install does not succeed.
    int toolInstalls = 0;
    QList<std::pair<QString, QVariantMap>> events;

    // An unknown id gives a null pointer.
    std::shared_ptr<MediaItem> item(const QUuid &id) const override { return items.value(id); }
    void setLibraryWillClose(std::function<void()> hook) override { willClose = std::move(hook); }
    ToolStatus toolStatus(ExternalTool tool) const override { return statuses.value(tool); }
    // The tools looked for again, in order.
    QList<ExternalTool> refreshed;
    Task<> refreshToolStatus(ExternalTool tool) override
    {
        // Records the call and leaves statuses as they are; a test that wants a changed result
        // edits the map itself.
        refreshed.append(tool);
        co_return;
    }
    Task<bool> waitForTool(ExternalTool tool, bool needsSubtitleBurnIn) override
    {
        ++toolInstalls;
        // The short sleep makes the coroutine suspend, so the caller spends real time waiting
        // instead of getting its answer at once.
        co_await sleepFor(std::chrono::milliseconds(5));
        if (installsSucceed)
            statuses[tool] = ToolStatus::installed({"/managed/" + rawValue(tool), "2", true, true});
        // The status is read after the sleep. A tool that is already in the map as installed
        // therefore counts even when installsSucceed is false.
        const auto *installed = statuses[tool].installedTool();
        co_return installed && (!needsSubtitleBurnIn || installed->supportsSubtitleBurnIn);
    }
    std::optional<QString> speechModelName(const QString &id) const override
    {
        // Having a name is separate from being installed: "small" and "moss" are known here but
        // not in installedModels at the start, while an id outside this list is unknown
        // altogether.
        if (id == "large-v3-turbo-q5_0" || id == "small" || id == "moss")
            return "Model " + id;
        return std::nullopt;
    }
    bool isSpeechModelInstalled(const QString &id) const override { return installedModels.contains(id); }
    Task<bool> ensureSpeechModelInstalled(const QString &id) override
    {
        co_await sleepFor(std::chrono::milliseconds(5));
        if (installsSucceed)
            installedModels.insert(id);
        // Answers from the set and not from installsSucceed, so a model that was there before
        // still gives true when installs fail.
        co_return installedModels.contains(id);
    }
    CookieBrowser cookieBrowser() const override { return CookieBrowser::None; }
    bool cookieBrowserNeedsFullDiskAccess() const override { return false; }
    QString whisperModelID() const override { return "large-v3-turbo-q5_0"; }
    bool smartLineBreaks() const override { return true; }
    bool translationUsesFullContext() const override { return true; }
    DownloadQuality downloadQuality() const override { return DownloadQuality::AudioOnly; }
    QString modelForProvider(LLMProviderID) const override { return "gpt-test"; }
    std::optional<LLMProviderID> activeTranslationProvider() const override { return LLMProviderID::OpenAI; }
    LLMProviderID translationProvider() const override { return LLMProviderID::OpenAI; }
    QString configuredModelForProvider(LLMProviderID) const override { return "gpt-test"; }
    bool isTranslationServiceReady() const override { return true; }
    void capture(const QString &event, const QVariantMap &properties) override { events.append({event, properties}); }

    std::shared_ptr<MediaItem> addItem(const QString &title)
    {
        auto item = std::make_shared<MediaItem>(QUuid::createUuid(), title, std::nullopt, QUrl(), QDateTime::currentDateTimeUtc());
        items.insert(item->id(), item);
        return item;
    }
    QList<QVariantMap> eventsNamed(const QString &name) const
    {
        QList<QVariantMap> found;
        for (const auto &[event, properties] : events) {
            if (event == name)
                found << properties;
        }
        return found;
    }
};

// Step bodies whose behaviour each test scripts; every call is recorded.
class StandInSteps : public PipelineStepBodies {
public:
    using Body = std::function<Task<>(PipelineJob &, CancelToken)>;
    StandInServices &services;
    PipelineCoordinator *coordinator = nullptr;
    // A coroutine lambda keeps its captures in the stored function, so an entry must not be
    // replaced or removed while its body is running.
    QMap<QString, Body> bodies; // by step name
    QStringList calls;
    int activeTranscriptions = 0;
    int maxActiveTranscriptions = 0;

    explicit StandInSteps(StandInServices &services) : services(services) {}

    // The name, job and token are taken by value because they must live in the coroutine frame
    // while the body is suspended; the body itself gets just a reference to the job.
    Task<> runBody(QString name, Job job, CancelToken token)
    {
        calls << name;
        if (bodies.contains(name)) {
            Task<> body = bodies[name](*job, token);
            co_await std::move(body);
        }
    }
    Task<> download(DownloadRequest, Job job, CancelToken token) override
    {
        co_await runBody("download", job, token);
    }
    Task<> transcribe(Item, steps::Transcribe, Job job, CancelToken token) override
    {
        // The permit comes before the counter and before runBody, so a transcription still queued
        // at the gate appears neither in activeTranscriptions nor in calls. The permit is a local
        // and is held until this coroutine ends, by return or by exception.
        auto permit = co_await coordinator->transcriptionGate().acquire(token);
        ++activeTranscriptions;
        // Keeps the highest overlap seen, which a test can compare with the gate's limit after the
        // jobs have ended.
        maxActiveTranscriptions = std::max(maxActiveTranscriptions, activeTranscriptions);
        try {
            co_await runBody("transcribe", job, token);
        } catch (...) {
            // A body that fails or is cancelled must give its count back too, or later
            // transcriptions would seem to overlap with it. The exception goes on so that the job
            // still learns of it.
            --activeTranscriptions;
            throw;
        }
        --activeTranscriptions;
    }
    Task<> translate(Item, steps::Translate, Job job, CancelToken token) override
    {
        co_await runBody("translate", job, token);
    }
    Task<> render(Item, ExportRequest, Job job, CancelToken token) override
    {
        co_await runBody("render", job, token);
    }
    Task<> downloadVideo(DownloadRequest, Item, Job job, CancelToken token) override
    {
        co_await runBody("download_video", job, token);
    }
};

} // namespace pelko::test
