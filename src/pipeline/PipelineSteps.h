#pragma once

#include "async/AsyncSemaphore.h"
#include "online/YtDlpClient.h"
#include "pipeline/PipelineServices.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace pelko {

class AppSettings;
class BrowserCookies;
class LibraryService;
class MediaItem;
class PipelineCoordinator;
class ProviderRequestLimiter;
class SpeechModelStore;
class ToolManager;
struct VideoMetadata;

// The five step bodies over the program's real services: yt-dlp and the library for the two
// downloads, the speech engines, the subtitle translator and the render engine. Each body runs
// on the main thread between suspensions; only processes, engines and file moves leave it.
// The steps are split by body over PipelineSteps*.cpp / *Step.cpp.
class PipelineSteps final : public PipelineStepBodies {
public:
    PipelineSteps(PipelineCoordinator &coordinator, LibraryService &library, AppSettings &settings, ToolManager &tools,
                  SpeechModelStore &models);

    // The built-in browser's cookies for yt-dlp; without them downloads go without sign-in.
    void setBrowserCookies(BrowserCookies *cookies);
    // The program's bound on LLM requests per provider; without it a translation is bound by
    // its own concurrency only. Must outlive the step bodies.
    void setRequestLimiter(ProviderRequestLimiter *limiter) { m_requestLimiter = limiter; }

    Task<> download(DownloadRequest request, Job job, CancelToken token) override;
    Task<> transcribe(Item item, steps::Transcribe step, Job job, CancelToken token) override;
    Task<> translate(Item item, steps::Translate step, Job job, CancelToken token) override;
    Task<> render(Item item, ExportRequest request, Job job, CancelToken token) override;
    Task<> downloadVideo(DownloadRequest request, Item item, Job job, CancelToken token) override;

    // The staging-folder name of a download: site, video id and quality, made safe as a name.
    static QString stagingFolderName(const VideoMetadata &metadata, DownloadQuality quality);
    // A language code, variant or id from a site or an engine as a safe piece of a file name:
    // letters, digits, "-", "_" and "."; none when nothing usable is left.
    static std::optional<QString> safeNamePiece(const QString &text);

private:
    using JobPointer = std::shared_ptr<PipelineJob>;

    YtDlpClient makeClient() const; // throws when yt-dlp is missing
    // A turn at the coordinator's download gate; the job reads "排队中" while it waits.
    Task<AsyncSemaphore::Permit> waitForDownloadTurn(JobPointer job, CancelToken token);
    Task<> prepareYtDlpClient(const DownloadRequest &request, QString workFolder, YtDlpClient &client);
    Task<VideoMetadata> readMetadata(YtDlpClient &client, QString link, QString metadataFile, JobPointer job,
                                     CancelToken token);
    Task<YtDlpClient> updateYtDlpAndRetry(YtDlpClient client, JobPointer job, CancelToken token);
    Task<QString> runYtDlpDownload(JobPointer job, int stepIndex, YtDlpClient client, QString link,
                                   DownloadQuality quality, std::optional<QString> infoJSON, QString stagingFolder,
                                   CancelToken token);
    QString partialFolder(const VideoMetadata &metadata, DownloadQuality quality);
    // After a download failed for good: its partial files stay for a retry only when the network
    // failed it; else they go at once (a full disk is not left full).
    static void settlePartialAfterFailure(PipelineJob &job, const QString &staging, const std::exception_ptr &failure,
                                          const CancelToken &token);
    Task<> downloadPlatformSubtitles(VideoMetadata metadata, DownloadRequest request, YtDlpClient client,
                                     std::shared_ptr<MediaItem> item, JobPointer job, CancelToken token);

    QPointer<PipelineCoordinator> m_coordinator;
    LibraryService &m_library;
    AppSettings &m_settings;
    ToolManager &m_tools;
    SpeechModelStore &m_models;
    QPointer<BrowserCookies> m_cookies;
    ProviderRequestLimiter *m_requestLimiter = nullptr;
};

// Removes a file or folder; any failure is ignored.
void removeItemIgnoringErrors(const QString &path);

} // namespace pelko
