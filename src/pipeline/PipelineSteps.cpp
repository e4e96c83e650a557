// The parts the two download steps share: the yt-dlp client, its cookies, the metadata read
// with its recoveries, the update of yt-dlp and the downloader run with its progress.
#include "pipeline/PipelineSteps.h"

#include "common/Logging.h"
#include "library/LibraryFiles.h"
#include "library/LibraryService.h"
#include "online/BrowserCookies.h"
#include "online/VideoMetadata.h"
#include "pipeline/DownloadProgress.h"
#include "pipeline/FailureReasons.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"
#include "process/ToolErrors.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "online/CookieBrowserAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pelko {
namespace {
QString tr(const char *text) { return QCoreApplication::translate("Downloads", text); }
} // namespace

void removeItemIgnoringErrors(const QString &path)
{
    if (!path.isEmpty())
        LibraryFiles::removeAll(path);
}

// The services are held by reference and must outlive this object; the coordinator is held by a
// QPointer, which turns null when it is destroyed.
PipelineSteps::PipelineSteps(PipelineCoordinator &coordinator, LibraryService &library, AppSettings &settings,
                             ToolManager &tools, SpeechModelStore &models)
    : m_coordinator(&coordinator), m_library(library), m_settings(settings), m_tools(tools), m_models(models)
{
}

void PipelineSteps::setBrowserCookies(BrowserCookies *cookies) { m_cookies = cookies; }

// Characters outside the allowed set are dropped, not replaced, and a run of dots shrinks to one.
// For example "../a..b." is gathered as ".a.b." and, once the outer dots are gone, becomes "a.b".
std::optional<QString> PipelineSteps::safeNamePiece(const QString &text)
{
    QString kept;
    for (const QChar c : text.trimmed()) {
        const bool asciiWord = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                               (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                               (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (asciiWord || c == QLatin1Char('-') || c == QLatin1Char('_'))
            kept += c;
        else if (c == QLatin1Char('.') && !kept.endsWith(QLatin1Char('.')))
            kept += c;
    }
    // Without this a name could begin with a dot, which hides it on Unix systems, or consist of a
    // dot alone.
    while (kept.startsWith(QLatin1Char('.')))
        kept.remove(0, 1);
    while (kept.endsWith(QLatin1Char('.')))
        kept.chop(1);
    if (kept.isEmpty())
        return std::nullopt;
    return kept.left(64);
}

// The same site, id and quality give the same name, so a later attempt can find the earlier
// partial files. The pieces for site and id contain no spaces, which keeps the separators clear; a
// site "Youtube" with id "a b" starts the name as "Youtube ab".
QString PipelineSteps::stagingFolderName(const VideoMetadata &metadata, DownloadQuality quality)
{
    const QString site = safeNamePiece(metadata.extractorKey.value_or(QString())).value_or(QStringLiteral("web"));
    const QString id = safeNamePiece(metadata.id).value_or(QStringLiteral("video"));
    return QStringLiteral("%1 %2 %3").arg(site, id, rawValue(quality));
}

YtDlpClient PipelineSteps::makeClient() const
{
    // Called only for its exception: the lookup below turns a missing tool into nullopt, so
    // yt-dlp's absence has to surface here.
    m_tools.executablePath(ExternalTool::YtDlp); // ToolMissingError when there is none
    // Lets the lambda capture the tool manager itself rather than `this`.
    ToolManager &tools = m_tools;
    return YtDlpClient::fromTools(
        [&tools](ExternalTool tool) -> std::optional<QString> {
            try {
                return tools.executablePath(tool);
            } catch (const std::exception &error) {
                qCDebug(lcPipeline).noquote() << "yt-dlp runs without a helper:" << errorDetail(error);
                return std::nullopt;
            }
        },
        m_settings.cookieBrowser(), m_settings.proxyForConnections());
}

Task<AsyncSemaphore::Permit> PipelineSteps::waitForDownloadTurn(JobPointer job, CancelToken token)
{
    const QPointer<PipelineCoordinator> coordinator = m_coordinator;
    if (!coordinator)
        throw CancelledError();
    AsyncSemaphore &gate = coordinator->downloadGate();
    // Waiters count as well as permits, so the job also reads as queued when a permit is free but
    // others are already in line. The texts are set before the wait, because nothing here runs
    // again until the permit is granted.
    if (gate.availablePermits() == 0 || gate.waiterCount() > 0) {
        job->setStatusText(tr("排队中"));
        job->setDetailText(tr("等待其他下载完成"));
    }
    // A waiter that is cancelled leaves the queue; the gate outlives every step body.
    co_return co_await gate.acquire(token);
}

// `request` and `client` are references, so the caller must keep both alive until this task has
// finished.
Task<> PipelineSteps::prepareYtDlpClient(const DownloadRequest &request, QString workFolder, YtDlpClient &client)
{
    client.referer = request.referer;
    QPointer<BrowserCookies> cookies = m_cookies;
    if (!cookies)
        co_return;
    const CookieBrowser browser = m_settings.cookieBrowser();
    std::optional<QString> file = co_await cookies->cookieFile(request.url, browser, workFolder);
    // The link's own cookies come first and the referring page's are the second choice. `cookies`
    // is tested again after each wait, since the browser object may be destroyed while this
    // coroutine is suspended.
    if (!file && request.referer && cookies) {
        file = co_await cookies->cookieFile(*request.referer, browser, workFolder);
    }
    if (file && cookies) {
        client.cookieFile = file;
        // The user agent is set only together with a cookie file, so that both come from the same
        // browser.
        client.userAgent = cookies->userAgent();
    }
}

// Reads the metadata and, if the browser's cookies could not be read, tries once more without
// them. Other errors pass straight through, and so does a failure of the second attempt.
Task<VideoMetadata> PipelineSteps::readMetadata(YtDlpClient &client, QString link, QString metadataFile,
                                                JobPointer job, CancelToken token)
{
    std::exception_ptr failure;
    try {
        co_return co_await client.metadata(link, metadataFile, token);
    } catch (const CancelledError &) {
        throw;
    } catch (const std::exception &error) {
        // A retry makes sense only if browser cookies were in use, the job is still wanted and the
        // error is about reaching those cookies.
        if (client.cookieBrowser == CookieBrowser::None || token.isCancelled() ||
            !FailureReasons::isCookieAccessError(FailureReasons::errorText(error)))
            throw;
        // C++ forbids co_await inside a catch handler, so the second attempt has to wait until the
        // handler is left.
        failure = std::current_exception();
    }
    const CookieBrowser browser = client.cookieBrowser;
    const QString name = cookieBrowserDisplayName(browser);
    if (job) {
        job->setDetailText(CookieBrowserAccess::needsFullDiskAccess(browser)
                               ? tr("无法读取 %1 的数据，已改为不登录下载（请检查该浏览器资料文件夹的读取权限）").arg(name)
                               : tr("未能读取 %1 登录信息，已改为不登录下载").arg(name));
    }
    // This changes the caller's client, so whatever it runs with that client afterwards also goes
    // without the browser's cookies.
    client.cookieBrowser = CookieBrowser::None;
    co_return co_await client.metadata(link, metadataFile, token);
}

// Installs QuickJS if it is missing, then waits for yt-dlp, and returns the client for the caller
// to run again; the download itself is not repeated here. The client travels by value, so the
// caller's copy stays as it was until the result is assigned.
Task<YtDlpClient> PipelineSteps::updateYtDlpAndRetry(YtDlpClient client, JobPointer job, CancelToken token)
{
    QPointer<PipelineCoordinator> coordinator = m_coordinator;
    job->setDetailText(QString());
    // The handler only sets a flag because the install has to be awaited, which a catch block does
    // not allow.
    bool quickJSMissing = false;
    try {
        m_tools.executablePath(ExternalTool::QuickJS);
    } catch (const std::exception &error) {
        qCInfo(lcPipeline).noquote() << "QuickJS is installed before yt-dlp's update:" << errorDetail(error);
        quickJSMissing = true;
    }
    if (quickJSMissing) {
        job->setStatusText(tr("正在安装 %1").arg(QStringLiteral("QuickJS")));
        const bool ok = co_await m_tools.waitForTool(ExternalTool::QuickJS, false);
        if (!ok)
            throw ToolInstallFailedError(ExternalTool::QuickJS);
        token.throwIfCancelled();
    }
    job->setStatusText(tr("正在更新 yt-dlp"));
    co_await m_tools.waitForYtDlp();
    token.throwIfCancelled();
    // The coordinator may have gone during the waits; the step then ends as cancelled rather than
    // failed.
    if (!coordinator)
        throw CancelledError();
    try {
        // Looked up afresh, since QuickJS may have been installed a moment ago; if the lookup
        // still fails, the client runs without it.
        client.quickJS = m_tools.executablePath(ExternalTool::QuickJS);
    } catch (const std::exception &error) {
        qCWarning(lcPipeline).noquote() << "yt-dlp runs again without QuickJS:" << errorDetail(error);
        client.quickJS.reset();
    }
    co_return client;
}

Task<QString> PipelineSteps::runYtDlpDownload(JobPointer job, int stepIndex, YtDlpClient client, QString link,
                                              DownloadQuality quality, std::optional<QString> infoJSON,
                                              QString stagingFolder, CancelToken token)
{
    // The callbacks hold the job weakly, so a report still in the queue does not keep a finished
    // job alive.
    std::weak_ptr<PipelineJob> weak = job;
    auto onLaunch = [weak](const ProcessGroupHandle &process) {
        // Queued on the application object, the lambda runs in the main thread's event loop,
        // whichever thread the callback came from.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [weak, process] {
            if (auto job = weak.lock())
                job->setDownload(process);
        }, Qt::QueuedConnection);
    };
    // Reports reach the job only while it still runs this step and is not paused.
    auto onProgress = [weak, stepIndex, quality](const YtDlpProgress &progress, int part, int parts) {
        // The values are copied out now, as `progress` is only a reference and the queued lambda
        // runs after this call has returned.
        const DownloadProgressReport report{progress.status, progress.downloadedBytes, progress.totalBytes,
                                            progress.speed, progress.eta};
        QMetaObject::invokeMethod(QCoreApplication::instance(), [weak, stepIndex, quality, report, part, parts] {
            auto job = weak.lock();
            // A queued report can arrive late; the step index keeps one from step 0, say, from
            // moving the progress of step 1.
            if (!job || job->state() != PipelineJob::State::Running || job->currentStepIndex() != stepIndex ||
                job->isSuspended())
                return;
            applyDownloadProgress(*job, report, part, parts, quality);
        }, Qt::QueuedConnection);
    };
    co_return co_await client.download(link, quality, infoJSON, stagingFolder, onLaunch, onProgress, token);
}

void PipelineSteps::settlePartialAfterFailure(PipelineJob &job, const QString &staging, const std::exception_ptr &failure,
                                              const CancelToken &token)
{
    // A cancelled download's partial is the canceller's to settle.
    if (token.isCancelled())
        return;
    // Rethrowing is how the stored exception's type is found out. Cancellation and errors that
    // keep the partial return early; everything else, including exceptions not derived from
    // std::exception, goes on to the removal.
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledError &) {
        return;
    } catch (const std::exception &error) {
        if (FailureReasons::keepsPartialDownload(error))
            return;
    } catch (...) {
    }
    removeItemIgnoringErrors(staging);
    // The job forgets the folder only if it is the one just removed; a different folder it has
    // noted stays on record.
    if (job.partialDownloadFolder == staging)
        job.partialDownloadFolder.reset();
}

// Picks the staging folder so that two active jobs do not write into the same one. The plain name
// is preferred, because it is the one a later attempt arrives at again.
QString PipelineSteps::partialFolder(const VideoMetadata &metadata, DownloadQuality quality)
{
    const QString name = stagingFolderName(metadata, quality);
    const QString folder = m_library.partialDownloadFolder(name);
    // Both sides are made absolute and cleaned before the comparison, so "x/./y" and "x/y" count
    // as the same folder.
    const QString wanted = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    bool taken = false;
    if (m_coordinator) {
        for (const auto &job : m_coordinator->jobs()) {
            // Folders of inactive jobs do not count as taken, so what they left behind can be
            // picked up again.
            if (!job->isActive() || !job->partialDownloadFolder)
                continue;
            if (QDir::cleanPath(QFileInfo(*job->partialDownloadFolder).absoluteFilePath()) == wanted) {
                taken = true;
                break;
            }
        }
    }
    if (!taken)
        return folder;
    // The suffix is the first eight hex digits of a random UUID: one starting "550e8400-e29b" adds
    // " 550E8400" to the name.
    return m_library.partialDownloadFolder(name + QLatin1Char(' ') +
                                           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8));
}

} // namespace pelko
