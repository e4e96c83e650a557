// The download step: a link becomes a film of the library with its video, cover, metadata and,
// when asked, the site's own subtitles. On failure no film is left behind.
#include "pipeline/PipelineSteps.h"

#include "common/Logging.h"
#include "platform/TemporaryWorkFolder.h"
#include "async/MainThread.h"
#include "library/LibraryFiles.h"
#include "library/LibraryService.h"
#include "library/MediaProbeTasks.h"
#include "model/SRTCodec.h"
#include "model/SubtitleLanguage.h"
#include "online/PlatformSubtitleChoice.h"
#include "pipeline/FailureReasons.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineError.h"
#include "pipeline/PipelineJob.h"
#include "platform/AppDirectories.h"
#include "process/ToolManager.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace pelko {
namespace {

QString tr(const char *text) { return QCoreApplication::translate("Downloads", text); }

// The same name serves the staging folder, where yt-dlp leaves its cover, and the film folder.
const QString coverName = QStringLiteral("cover.jpg");

// Failures that a newer yt-dlp may cure.
bool curedByUpdate(const std::exception_ptr &failure)
{
    try {
        // Rethrowing is the way to see the type inside an exception_ptr. The cancel branch stands
        // first, so a cancelled run never counts as curable.
        std::rethrow_exception(failure);
    } catch (const CancelledError &) {
        return false;
    } catch (const std::exception &error) {
        const QString code = FailureReasons::errorCode(error);
        return code == QLatin1String("forbidden") || code == QLatin1String("format_unavailable");
    } catch (...) {
        return false;
    }
}

// Off the main thread: the video into the film folder (never over another file), the cover
// beside it, the staging folder away. Answers whether the cover arrived.
bool placeDownloadedFile(const QString &downloaded, const QString &destination, const QString &staging,
                         const QString &cover)
{
    // Outside the try on purpose: without the video there is no film, so this failure goes to the
    // caller, while a cover that cannot be moved is only logged.
    LibraryFiles::moveFile(downloaded, destination);
    const QString stagedCover = staging + QLatin1Char('/') + coverName;
    if (LibraryFiles::exists(stagedCover)) {
        try {
            LibraryFiles::moveFile(stagedCover, cover);
        } catch (const std::exception &error) {
            qCWarning(lcPipeline).noquote() << "the staged cover could not be moved:" << errorDetail(error);
        }
    }
    removeItemIgnoringErrors(staging);
    // Looks at the film folder itself, so a failed move of the cover answers false.
    return LibraryFiles::exists(cover);
}

} // namespace

// The name the video takes in the film folder: "video." and the downloaded file's extension.
static QString libraryVideoName(const QString &downloaded)
{
    // Only the last suffix counts: "clip.part.webm" gives "video.webm". When safeNamePiece gives
    // nothing, "mp4" stands in.
    const QString suffix = PipelineSteps::safeNamePiece(QFileInfo(downloaded).suffix()).value_or(QStringLiteral("mp4"));
    return QStringLiteral("video.") + suffix;
}

// Runs in three phases: read the metadata, create the film and download into a staging folder,
// then move the result into the film folder. The film is created before the download so that the
// job can point to it, which is why later failures have to discard it. yt-dlp is updated at most
// once per call. The parameters are values because the coroutine goes on after its caller's full
// expression has ended.
Task<> PipelineSteps::download(DownloadRequest request, Job job, CancelToken token)
{
    co_await m_tools.waitForOperation(ExternalTool::YtDlp);
    // The wait above is not given the token, so a cancel during it is noticed here.
    token.throwIfCancelled();
    job->beginStage(StageKind::Parse);
    // Must stay a named local: the turn is held through the metadata, the download and the
    // subtitles, and a temporary would give it back at once.
    const AsyncSemaphore::Permit permit = co_await waitForDownloadTurn(job, token);
    YtDlpClient client = makeClient();
    job->setStatusText(tr("解析中"));
    job->setDetailText(QString());

    // Stays in scope to the end, since both download runs read the info.json inside it.
    const TemporaryWorkFolder work;
    co_await prepareYtDlpClient(request, work.path(), client);
    const QString metadataFile = work.path() + QStringLiteral("/info.json");

    // Phase A: the metadata, with one update of yt-dlp when it may help.
    std::optional<VideoMetadata> metadata;
    // Failures are stored because a coroutine may not co_await inside a catch block, and the
    // update and the retry both have to wait. The stored value also records further down that the
    // one update has been used.
    std::exception_ptr firstMetadataError;
    try {
        metadata = co_await readMetadata(client, request.url, metadataFile, job, token);
    } catch (const CancelledError &) {
        throw;
    } catch (...) {
        firstMetadataError = std::current_exception();
    }
    if (firstMetadataError) {
        // The token is asked too, since a cancelled run may surface as some other error.
        if (token.isCancelled() || !curedByUpdate(firstMetadataError))
            std::rethrow_exception(firstMetadataError);
        client = co_await updateYtDlpAndRetry(client, job, token);
        job->setStatusText(tr("解析中"));
        // A second failure goes straight to the caller; no film exists yet that would need
        // discarding.
        metadata = co_await client.metadata(request.url, metadataFile, token);
    }

    // Phase B: the film, then the download into its staging folder.
    QString title = metadata->title;
    QString source = metadata->webpageURL.value_or(request.url);
    // True when yt-dlp names no page, or just the link itself, as for a direct link to a media
    // file. The page the request came from then makes the better source, and its title the better
    // title if it is not blank.
    const bool bareMedium = !metadata->webpageURL || *metadata->webpageURL == request.url;
    if (request.pageURL && !request.pageURL->isEmpty() && bareMedium) {
        source = *request.pageURL;
        if (request.pageTitle && !request.pageTitle->trimmed().isEmpty())
            title = request.pageTitle->trimmed();
    }
    job->setTitle(title);
    if (metadata->thumbnail) {
        const QUrl thumbnail(*metadata->thumbnail, QUrl::StrictMode);
        // Text without a scheme, such as "images/a.jpg", is a valid relative URL but cannot be
        // fetched, so the job does not get it.
        if (thumbnail.isValid() && !thumbnail.scheme().isEmpty())
            job->setRemoteThumbnailURL(thumbnail);
    }
    const MediaItem::Ptr item =
        m_library.createItem(title, source, metadata->id);
    item->setUploader(metadata->uploader);
    // 0 stands for an unknown length; it is measured from the file after the download.
    item->setDuration(metadata->duration.value_or(0));
    item->setRemoteThumbnailURL(metadata->thumbnail);
    if (request.playsOnline)
        item->setOnlineVideoID(metadata->id);
    m_library.save(item);
    job->setMediaID(item->id());
    job->beginStage(request.quality == DownloadQuality::AudioOnly ? StageKind::Audio : StageKind::Video);
    job->setStatusText(tr("连接中"));

    LibraryService &library = m_library;
    // Undoes the film after a failure. The job lets go of its media ID before the item is
    // discarded, so it does not point to a film that is gone. The staging folder is not touched
    // here: each failing path decides about it separately.
    auto discard = [&library, job, item] {
        job->setDownload(nullptr);
        job->setIsSuspended(false);
        job->setMediaID(std::nullopt);
        library.discardItem(item);
    };

    QString staging;
    try {
        staging = partialFolder(*metadata, request.quality);
    } catch (...) {
        discard();
        throw;
    }
    // The job carries the path while the folder may hold a partial download; it is reset below
    // once the folder has been removed.
    job->partialDownloadFolder = staging;
    // Read once, so that the first run and the retry report under the same step.
    const int stepIndex = job->currentStepIndex();

    QString downloaded;
    std::exception_ptr downloadError;
    try {
        downloaded = co_await runYtDlpDownload(job, stepIndex, client, request.url, request.quality, metadataFile,
                                               staging, token);
    } catch (...) {
        downloadError = std::current_exception();
    }
    // The second chance to update is open only if the metadata phase did not already use it;
    // otherwise the same yt-dlp would be updated twice for one link.
    if (downloadError && !firstMetadataError && !token.isCancelled() && curedByUpdate(downloadError)) {
        try {
            client = co_await updateYtDlpAndRetry(client, job, token);
            // The download takes its description from this file, so the updated yt-dlp has to
            // write it anew before the second run. The film keeps the title and source from the
            // first reading.
            co_await client.metadata(request.url, metadataFile, token); // refreshes the file only
            job->setStatusText(tr("连接中"));
            downloaded = co_await runYtDlpDownload(job, stepIndex, client, request.url, request.quality, metadataFile,
                                                   staging, token);
            // Cleared only after the retry has succeeded; if the retry fails, its own error
            // replaces the first one.
            downloadError = nullptr;
        } catch (...) {
            downloadError = std::current_exception();
        }
    }
    // Reached with the first error when no retry was allowed, or with the retry's. It is rethrown
    // last, after the partial files are settled and the film is discarded.
    if (downloadError) {
        settlePartialAfterFailure(*job, staging, downloadError, token);
        discard();
        std::rethrow_exception(downloadError);
    }
    // A link that served something else than media (a page, random bytes behind ".mp4") would
    // become a film of no length that plays nothing.
    if (!co_await MediaProbe::playable(downloaded)) {
        removeItemIgnoringErrors(staging);
        job->partialDownloadFolder.reset();
        discard();
        throw PipelineError(tr("下载到的文件不是 FFmpeg 能读取的视频或音频，没有加入资料库。"));
    }

    // Phase C: the result into the film folder.
    job->beginStage(StageKind::Process);
    const QString folder = item->folderPath();
    const QString name = libraryVideoName(downloaded);
    const QString destination = folder + QLatin1Char('/') + name;
    const QString cover = folder + QLatin1Char('/') + coverName;
    bool hasCover = false;
    try {
        // Moving a large file can take long, so it runs on a worker. The lambda captures copies
        // and shares nothing with the coroutine.
        hasCover = co_await runOnWorker([downloaded, destination, staging, cover] {
            return placeDownloadedFile(downloaded, destination, staging, cover);
        });
    } catch (...) {
        discard();
        throw;
    }
    job->partialDownloadFolder.reset();
    // Set only once the file is in place, so a failed move leaves no film naming a video it does
    // not have.
    item->setVideoFileName(name);
    // Without a cover from the site, a frame of the video serves instead; an audio-only download
    // has no picture to take. A failure here leaves the film without a cover but does not fail the
    // step.
    if (!hasCover && request.quality != DownloadQuality::AudioOnly) {
        try {
            co_await MediaProbe::writePosterFrame(destination, cover, 0);
            hasCover = true;
        } catch (const std::exception &error) {
            qCWarning(lcPipeline).noquote() << "the cover could not be saved:" << errorDetail(error);
        }
    }
    if (hasCover) {
        item->setThumbnailFileName(coverName);
        job->setThumbnailURL(QUrl::fromLocalFile(cover));
    }
    // For metadata that gave no duration, the length comes from the finished file.
    if (item->duration() <= 0) {
        const MediaProbe::Result probed = co_await MediaProbe::duration(destination);
        item->setDuration(probed.duration);
    }
    // Records the file name, cover and duration before the subtitles are tried, so the film is
    // complete whatever becomes of them.
    m_library.save(item);
    if (request.platformSubtitles) {
        co_await downloadPlatformSubtitles(*metadata, request, client, item, job, token);
    }
    job->setDownload(nullptr);
    job->setIsSuspended(false);
}

// Fetches the site's subtitles into the film folder, turns each file into a saved track and
// removes the files. The subtitles are an extra: a language that fails is logged or skipped and
// the film stays, while a cancel during the fetch still ends the step.
Task<> PipelineSteps::downloadPlatformSubtitles(VideoMetadata metadata, DownloadRequest request, YtDlpClient client,
                                                std::shared_ptr<MediaItem> item, JobPointer job, CancelToken token)
{
    QList<PlatformSubtitleChoice> choices =
        PlatformSubtitleChoice::choose(metadata.subtitleKeys, metadata.language, request.subtitleLanguage);
    if (choices.isEmpty())
        co_return;
    QStringList names;
    QStringList keys;
    for (const PlatformSubtitleChoice &choice : std::as_const(choices)) {
        names << SubtitleLanguage::forCode(choice.languageCode).shortName;
        // The key is the site's name for the track, used to ask yt-dlp and to find the file
        // afterwards; languageCode is what the saved track carries.
        keys << choice.key;
    }
    job->setStatusText(tr("获取字幕"));
    job->setDetailText(names.join(QStringLiteral("、")));

    QMap<QString, QString> files;
    try {
        files = co_await client.subtitles(request.url, keys, item->folderPath(), token);
    } catch (const std::exception &error) {
        // A cancel must not be mistaken for missing subtitles, so it is passed on before the
        // failure is logged.
        rethrowIfCancelled();
        qCWarning(lcPipeline).noquote() << "the site's subtitles could not be fetched:" << errorDetail(error);
        co_return; // the film stands without the site's subtitles
    } catch (...) {
        rethrowIfCancelled();
        co_return;
    }
    // Puts the original language first, so its track is saved before the others; the rest keep
    // their order. "en", "ja" (original), "fr" become "ja", "en", "fr".
    std::stable_partition(choices.begin(), choices.end(), [](const PlatformSubtitleChoice &c) { return c.isOriginal; });
    for (const PlatformSubtitleChoice &choice : std::as_const(choices)) {
        const auto file = files.constFind(choice.key);
        const std::optional<QString> language = safeNamePiece(choice.languageCode);
        // yt-dlp may deliver fewer languages than asked for, and a code that safeNamePiece refuses
        // is not used either; the other languages go on.
        if (file == files.constEnd() || !language)
            continue;
        QList<SubtitleCue> cues;
        try {
            cues = SRTCodec::clean(SRTCodec::parseFile(*file));
        } catch (const std::exception &error) {
            qCWarning(lcPipeline).noquote() << "a platform subtitle file is unreadable, skipped:" << errorDetail(error);
            continue;
        }
        // A file can be readable and still have no cues left after cleaning; it would make an
        // empty track.
        if (cues.isEmpty())
            continue;
        SubtitleTrackContent content;
        content.cues = cues;
        content.languageCode = *language;
        content.isOriginal = choice.isOriginal;
        content.origin = SubtitleOrigin::Platform;
        // Each track is saved under its own try, so one failure does not cost the remaining
        // languages.
        try {
            co_await m_library.saveSubtitleTrack(content, item);
        } catch (const std::exception &error) {
            qCWarning(lcPipeline).noquote() << "a platform subtitle track could not be saved:" << errorDetail(error);
        }
    }
    // The files lay in the film folder only to be read, so they go whether or not a track came of
    // them.
    for (const QString &path : std::as_const(files))
        removeItemIgnoringErrors(path);
}

} // namespace pelko
