// The video-download step: a film that plays online gets its own video file. The film record
// changes only once the new file is in place.
#include "pipeline/PipelineSteps.h"

#include "common/Logging.h"
#include "platform/TemporaryWorkFolder.h"
#include "async/MainThread.h"
#include "common/FileSystemError.h"
#include "library/LibraryFiles.h"
#include "library/LibraryService.h"
#include "library/MediaProbeTasks.h"
#include "pipeline/PipelineError.h"
#include "pipeline/FailureReasons.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"
#include "platform/AppDirectories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pelko {
namespace {

QString tr(const char *text) { return QCoreApplication::translate("Downloads", text); }

enum class Retry { None, WithoutBrowserCookies, AfterUpdate };

// Rethrows the stored failure to sort it by type. Cancellation is caught first and never retried.
// A cookie error counts only if browser cookies were in use, and is tested before the error codes;
// "forbidden" and "format_unavailable" ask for an updated yt-dlp. Everything else, including
// exceptions not derived from std::exception, gives None.
Retry retryFor(const std::exception_ptr &failure, CookieBrowser browser)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledError &) {
        return Retry::None;
    } catch (const std::exception &error) {
        if (browser != CookieBrowser::None && FailureReasons::isCookieAccessError(FailureReasons::errorText(error)))
            return Retry::WithoutBrowserCookies;
        const QString code = FailureReasons::errorCode(error);
        if (code == QLatin1String("forbidden") || code == QLatin1String("format_unavailable"))
            return Retry::AfterUpdate;
    } catch (...) {
    }
    return Retry::None;
}

} // namespace

// Off the main thread. The new file first takes a hidden name in the film folder and is then
// renamed over the destination in one step, so a failed move never costs the film its video.
static void replaceVideoFile(const QString &destination, const QString &downloaded, const QString &staging)
{
    const QFileInfo target(destination);
    // For video.mp4 this is .video.mp4.incoming. Being in the same folder keeps it on the
    // destination's file system, which rename() needs.
    const QString incoming = target.dir().filePath(QStringLiteral(".%1.incoming").arg(target.fileName()));
    // Clears what an earlier, interrupted replacement may have left under this name.
    LibraryFiles::removeAll(incoming);
    LibraryFiles::moveFile(downloaded, incoming);
    if (std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(destination).constData()) != 0) {
        // errno is read before the cleanup, whose own system calls could overwrite it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        LibraryFiles::removeAll(incoming);
        throw FileSystemError::cannotMove(downloaded, destination, reason);
    }
    removeItemIgnoringErrors(staging);
}

Task<> PipelineSteps::downloadVideo(DownloadRequest request, Item item, Job job, CancelToken token)
{
    job->beginStage(StageKind::Video);
    // Lives until the coroutine ends, so the download turn also covers the check, the move and the
    // cover.
    const AsyncSemaphore::Permit permit = co_await waitForDownloadTurn(job, token);
    YtDlpClient client = makeClient();
    const TemporaryWorkFolder work;
    co_await prepareYtDlpClient(request, work.path(), client);
    token.throwIfCancelled();

    job->setDetailText(QString());
    // A film whose first download the program's end cut off has no video yet: its partial file
    // is where that download kept it, named by the video's description.
    const bool interrupted = !item->isOnline() && !item->videoFileName() && !item->isLinked();
    QString staging;
    if (interrupted) {
        job->setStatusText(tr("解析中"));
        const VideoMetadata metadata =
            co_await readMetadata(client, request.url, work.path() + QStringLiteral("/info.json"), job, token);
        // Needs the metadata because the folder of a first download is named from it; that is why
        // this branch makes an extra request before downloading.
        staging = partialFolder(metadata, request.quality);
    } else {
        // The name is built from film ID and quality alone, so another try at the same quality
        // returns to the same folder and another quality gets its own.
        staging = m_library.partialDownloadFolder(
            QStringLiteral("video %1 %2").arg(item->id().toString(QUuid::WithoutBraces).toUpper(), rawValue(request.quality)));
    }
    job->setStatusText(tr("连接中"));
    job->partialDownloadFolder = staging;
    const int stepIndex = job->currentStepIndex();

    QString downloaded;
    // The failure is stored instead of handled in the catch block, because C++ does not allow
    // co_await inside a handler and the retry has to await.
    std::exception_ptr failure;
    try {
        downloaded = co_await runYtDlpDownload(job, stepIndex, client, request.url, request.quality, std::nullopt,
                                               staging, token);
    } catch (...) {
        failure = std::current_exception();
    }
    // At most one retry, and none once the job is cancelled, whatever error the stopped download
    // ended with.
    if (failure && !token.isCancelled()) {
        const Retry retry = retryFor(failure, client.cookieBrowser);
        if (retry != Retry::None) {
            try {
                if (retry == Retry::WithoutBrowserCookies) {
                    // The same client goes on without cookies, into the same staging folder.
                    client.cookieBrowser = CookieBrowser::None;
                } else {
                    client = co_await updateYtDlpAndRetry(client, job, token);
                    job->setStatusText(tr("连接中"));
                }
                downloaded = co_await runYtDlpDownload(job, stepIndex, client, request.url, request.quality,
                                                       std::nullopt, staging, token);
                failure = nullptr;
            } catch (...) {
                // A failed update lands here as well as a failed second download. The newer
                // failure replaces the first and is the one reported.
                failure = std::current_exception();
            }
        }
    }
    job->setDownload(nullptr);
    job->setIsSuspended(false);
    if (failure) {
        // Decides about the partial files while the cause and the token are at hand; the failure
        // then goes on to the caller unchanged.
        settlePartialAfterFailure(*job, staging, failure, token);
        std::rethrow_exception(failure);
    }
    // Checked while the file is still in staging, so an unreadable download never reaches the
    // film's folder. Staging is removed, otherwise the next try would find the same bad file
    // there.
    if (!co_await MediaProbe::playable(downloaded)) {
        removeItemIgnoringErrors(staging);
        job->partialDownloadFolder.reset();
        throw PipelineError(tr("下载到的文件不是 FFmpeg 能读取的视频或音频，影片保持原样。"));
    }

    job->beginStage(StageKind::Process);
    // A linked original outside the film folder is the user's file: it is never removed.
    const std::optional<QString> previous =
        item->isLinked() || !item->videoFileName() || !LibraryFiles::isPlainName(*item->videoFileName())
            ? std::nullopt
            : std::optional<QString>(item->folderPath() + QLatin1Char('/') + *item->videoFileName());
    // A download ending in .webm becomes video.webm; without a usable suffix, mp4 is taken.
    const QString suffix = safeNamePiece(QFileInfo(downloaded).suffix()).value_or(QStringLiteral("mp4"));
    const QString name = QStringLiteral("video.") + suffix;
    const QString destination = item->folderPath() + QLatin1Char('/') + name;
    // The paths are captured by value, so the worker does not depend on this coroutine's
    // variables.
    co_await runOnWorker([destination, downloaded, staging] { replaceVideoFile(destination, downloaded, staging); });

    // The staging folder has been emptied into the film and removed, so the job must no longer
    // point at it.
    job->partialDownloadFolder.reset();
    item->setVideoFileName(name);
    item->setOnlineVideoID(std::nullopt);
    item->setOnlineIssue(std::nullopt);
    // An existing cover is kept. Taking a new one is optional: a failure is logged and the film
    // stays without a cover.
    if (!item->thumbnailFileName()) {
        const QString cover = item->folderPath() + QStringLiteral("/cover.jpg");
        try {
            co_await MediaProbe::writePosterFrame(destination, cover, 0);
            item->setThumbnailFileName(QStringLiteral("cover.jpg"));
            job->setThumbnailURL(QUrl::fromLocalFile(cover));
        } catch (const std::exception &error) {
            qCWarning(lcPipeline).noquote() << "the cover could not be taken from the video:" << errorDetail(error);
        }
    }
    // Probed only when unknown; a duration already on record is not replaced by the file's.
    if (item->duration() <= 0) {
        const MediaProbe::Result probed = co_await MediaProbe::duration(destination);
        item->setDuration(probed.duration);
    }
    m_library.save(item);
    // Removed only after the record is saved, so an interruption leaves a spare file, not a record
    // naming a missing one. The comparison matters when the name stays the same: going from
    // video.mp4 to video.mp4, the rename has already replaced the old file and removing it would
    // delete the new video.
    if (previous && QFileInfo(*previous).absoluteFilePath() != QFileInfo(destination).absoluteFilePath())
        removeItemIgnoringErrors(*previous);
}

} // namespace pelko
