// Local files entering the library, a film's video file and its cover.
#include "library/LibraryService.h"

#include "async/MainThread.h"
#include "common/FileSystemError.h"
#include "library/CoverImage.h"
#include "library/DiskQueue.h"
#include "library/LibraryError.h"
#include "library/LibraryFiles.h"
#include "library/MediaProbeTasks.h"
#include "common/Logging.h"
#include "platform/EmbeddedSubtitles.h"
#include "platform/FileIdentity.h"
#include "model/EmbeddedOriginal.h"

#include <QCoroSignal>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLocale>

#include <cstdio>

namespace pelko {
namespace {

// Only the part after the last dot counts, in lower case: "Trip.Day1.MOV" gives "video.mov".
QString videoNameFor(const QString &source)
{
    return QStringLiteral("video.") + QFileInfo(source).suffix().toLower();
}

const QString coverName = QStringLiteral("cover.jpg");

// A stream's language tag ("eng", "chi", "en") as the code of a track ("en", "zh"); "und" when
// the stream names none the system knows.
QString embeddedTrackLanguage(const QString &tag)
{
    const QString code = tag.trimmed().toLower();
    const QLocale::Language language = QLocale::codeToLanguage(code, QLocale::AnyLanguageCode);
    // An unknown or empty tag ends here, and so does one that maps to the neutral C locale, which
    // is no spoken language.
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return QStringLiteral("und");
    // The two-letter code is preferred, so "eng" and "en" both give "en" and count as one language
    // later. A language without one, such as Filipino, gets its three-letter code.
    const QString shortest = QLocale::languageToCode(language, QLocale::ISO639Part1);
    return shortest.isEmpty() ? QLocale::languageToCode(language, QLocale::ISO639Part2) : shortest;
}

} // namespace

// Checks the file, creates the film, copies or links the video, adds duration and cover, then
// saves. The embedded subtitles are started last and not awaited, so the film is usually returned
// while they are still being read.
Task<MediaItem::Ptr> LibraryService::importVideo(QString path, VideoImportMode mode, CancelToken token)
{
    // The service can be destroyed while this coroutine is suspended, so after each co_await
    // `self` is tested before it is used.
    QPointer<LibraryService> self(this);
    token.throwIfCancelled();
    const QFileInfo source(path);
    // A named pipe, a socket or a device is refused before anything opens it: an open of one
    // can wait for ever.
    if (const std::optional<LibraryError> notAFile = LibraryError::notARegularFile(path))
        throw *notAFile;
    // Before the film exists: a file FFmpeg cannot play never shows up on the wall, not even for
    // a moment. A missing or unreadable file passes on to the copy or the bookmark, whose
    // errors say what is wrong with it.
    if (source.isFile() && source.isReadable() && !co_await MediaProbe::playable(path))
        throw LibraryError::notMedia(source.fileName());
    // The probe may have taken a while. Stopping here needs no cleanup, as no folder has been
    // created yet; a service that has gone counts as a cancellation.
    token.throwIfCancelled();
    if (!self)
        throw CancelledError();
    // completeBaseName() cuts only the last suffix: "Trip.Day1.mov" gets the title "Trip.Day1".
    MediaItem::Ptr item = self->createItem(source.completeBaseName(), std::nullopt, std::nullopt, mode == VideoImportMode::Copy);
    item->setIsImporting(true);
    QString video;
    try {
        if (mode == VideoImportMode::Copy) {
            video = item->folderPath() + QLatin1Char('/') + videoNameFor(path);
            co_await runOnWorker([path, video, token] { LibraryFiles::copyFile(path, video, token); });
            // Set only after the copy has finished, so the film never names a file that is still
            // being written.
            item->setVideoFileName(QFileInfo(video).fileName());
        } else {
            video = QDir::cleanPath(source.absoluteFilePath());
            // A link keeps both the path and a bookmark made from the file's identity. Without an
            // identity the import fails, and the handler below discards the film.
            const std::optional<FileIdentity> identity = FileIdentity::of(video);
            if (!identity)
                throw FileSystemError(QCoreApplication::translate("Library", "无法读取文件：%1").arg(video), video);
            item->setLinkedVideoPath(video);
            item->setLinkedVideoBookmark(identity->toBookmark());
        }
    } catch (...) {
        // Cancellation comes through here too. discardItem() takes the film off the list and
        // queues the removal of its folder with whatever was copied; the caller still gets the
        // original exception.
        if (self)
            self->discardItem(item);
        item->setIsImporting(false);
        throw;
    }
    if (self) {
        co_await self->probeAndCover(item, video);
    }
    if (self) {
        self->save(item);
        if (mode == VideoImportMode::Copy) {
            // After the record that names the video, on the same queue.
            const QString marker = item->folderPath() + QLatin1Char('/') + QLatin1String(LibraryFiles::copyPendingMarker);
            // save() has queued its write by the time it returns, so this removal runs behind it
            // on the serial queue.
            DiskQueue::library().enqueue([marker] { QFile::remove(marker); });
        }
    }
    item->setIsImporting(false);
    // The film is in the library; the subtitles inside its file join it when read.
    if (self) {
        // Entered before the reading starts, so a caller that asks right after the import sees it
        // as running unless it has already ended.
        self->m_readingEmbedded.insert(item->id());
        // The lambda captures nothing on purpose. The closure is a temporary that dies at the end
        // of this statement, while parameters are copied into the coroutine's frame and live until
        // it ends.
        [](QPointer<LibraryService> self, MediaItem::Ptr item, QString video, CancelToken token) -> Task<> {
            try {
                co_await self->adoptEmbeddedSubtitles(item, video, token);
            } catch (const CancelledError &) {
            } catch (const std::exception &error) {
                qCWarning(lcLibrary).noquote() << "the embedded subtitles were not read:" << errorDetail(error);
            }
            if (!self)
                co_return;
            // Reached after success, failure and cancellation alike. The id goes before the
            // signal, because a waiter woken by the signal checks the set again and would
            // otherwise go on waiting.
            self->m_readingEmbedded.remove(item->id());
            emit self->embeddedSubtitlesRead(item->id());
        }(self, item, video, token);
    }
    co_return item;
}

Task<> LibraryService::waitForEmbeddedSubtitles(MediaItem::Ptr item)
{
    QPointer<LibraryService> self(this);
    // The signal is shared by all films, hence the loop: when another film's reading ends, the set
    // still holds this id and the wait starts again.
    while (self && item && self->m_readingEmbedded.contains(item->id()))
        co_await qCoro(self.data(), &LibraryService::embeddedSubtitlesRead);
}

// Changes only the item and the cover file; saving the record is left to the caller, as
// importVideo() does.
Task<> LibraryService::probeAndCover(MediaItem::Ptr item, QString videoPath)
{
    const MediaProbe::Result probe = co_await MediaProbe::duration(videoPath);
    item->setDuration(probe.duration);
    // Without a picture size there is no frame to take, so the film keeps its duration and gets no
    // cover.
    if (!probe.pictureSize)
        co_return;
    try {
        // The position asked for is a tenth of the duration: 600 gives 60. The cover's name is set
        // only once the file has been written.
        co_await MediaProbe::writePosterFrame(videoPath, item->folderPath() + QLatin1Char('/') + coverName,
                                              probe.duration / 10);
        item->setThumbnailFileName(coverName);
    } catch (const std::exception &) {
        // A film without a cover is still a film.
    }
}

// Reads all streams on a worker, picks the original, then stores the streams one by one through
// saveSubtitleTrack().
Task<> LibraryService::adoptEmbeddedSubtitles(MediaItem::Ptr item, QString videoPath, CancelToken token)
{
    QPointer<LibraryService> self(this);
    const EmbeddedSubtitles::Contents contents = co_await runOnWorker([videoPath, token] {
        return EmbeddedSubtitles::read(videoPath, [token] { return token.isCancelled(); });
    });
    // A cancelled read may have stopped partway, so its result is dropped whole.
    if (token.isCancelled())
        co_return;
    if (contents.tooManyStreams || contents.tooLargeStreams)
        qCInfo(lcLibrary) << "embedded subtitle streams left out:" << contents.tooManyStreams << "beyond the count,"
                          << contents.tooLargeStreams << "too large";
    // Where the film has no original yet, the file's default stream (else its first) becomes it.
    QList<SubtitleTrack> candidates;
    // Runs parallel to `candidates`: the same index means the same stream in both lists and in
    // contents.streams, so the chosen index can be used on all three.
    QList<bool> defaults;
    for (const EmbeddedSubtitles::Stream &stream : contents.streams) {
        SubtitleTrack candidate;
        candidate.origin = SubtitleOrigin::Platform;
        candidates << candidate;
        defaults << stream.isDefault;
    }
    std::optional<qsizetype> original;
    // A film that already has an original track or came from a URL gets no original from here; its
    // streams all become ordinary tracks.
    if (!item->originalTrack() && !item->sourceURL())
        original = EmbeddedOriginal::chosenTrack(candidates, defaults);
    QHash<QString, int> perLanguage;
    // The original is counted before the loop, wherever it stands. With "eng", "eng" and the
    // second as original, the first still gets variant "2" and does not clash with it.
    if (original)
        perLanguage[embeddedTrackLanguage(contents.streams[*original].language)] = 1;
    for (qsizetype i = 0; i < contents.streams.size(); ++i) {
        const EmbeddedSubtitles::Stream &stream = contents.streams[i];
        // Tested for each stream, since saving suspends. Cancelling now only stops further tracks;
        // those already saved stay.
        if (!self || token.isCancelled())
            co_return;
        SubtitleTrackContent content;
        content.languageCode = embeddedTrackLanguage(stream.language);
        content.origin = SubtitleOrigin::Platform;
        content.isOriginal = original == i;
        // Two streams of one language (full and forced, say) are two tracks; the original
        // takes no variant.
        if (!content.isOriginal) {
            // Without an original, the first track of a language has no variant, the second gets
            // "2", the third "3".
            if (const int count = ++perLanguage[content.languageCode]; count > 1)
                content.variant = QString::number(count);
        }
        // Cue ids start at 1 again in each track.
        qint64 id = 0;
        for (const EmbeddedSubtitles::Line &line : stream.lines)
            content.cues.append(SubtitleCue{++id, line.start, line.end, line.text});
        try {
            co_await self->saveSubtitleTrack(content, item);
        } catch (const std::exception &error) {
            qCWarning(lcLibrary).noquote() << "an embedded subtitle stream could not be kept:" << errorDetail(error);
        }
    }
}

// Turns a linked film into one with its own video. A film that is not linked, or whose link is
// broken, is left alone without an error.
Task<> LibraryService::copyIntoLibrary(MediaItem::Ptr item, CancelToken token)
{
    QPointer<LibraryService> self(this);
    const std::optional<QUrl> source = item->videoURL();
    if (!source || !item->isLinked() || item->isLinkBroken())
        co_return;
    const QString from = source->toLocalFile();
    const QString to = item->folderPath() + QLatin1Char('/') + videoNameFor(from);
    item->setIsImporting(true);
    try {
        // The link is untouched until the copy is complete, so a failed or cancelled copy leaves
        // the film linked as before.
        co_await runOnWorker([from, to, token] { LibraryFiles::copyFile(from, to, token); });
    } catch (...) {
        item->setIsImporting(false);
        throw;
    }
    item->setVideoFileName(QFileInfo(to).fileName());
    item->setLinkedVideoPath(std::nullopt);
    item->setLinkedVideoBookmark(std::nullopt);
    if (self)
        self->save(item);
    item->setIsImporting(false);
}

Task<> LibraryService::installVideo(MediaItem::Ptr item, QString downloadedFile, CancelToken token)
{
    QPointer<LibraryService> self(this);
    const QString folder = item->folderPath();
    const QString name = videoNameFor(downloadedFile);
    const std::optional<QString> previous = item->videoFileName();
    Task<> moving = runOnWorker([folder, name, downloadedFile, previous, token] {
        // Into the folder under a private name first, so a failed move never costs the old video.
        const QString staging = folder + QStringLiteral("/.%1.incoming").arg(name);
        // Clears what an interrupted earlier attempt left under the same private name,
        // ".video.mp4.incoming" for an mp4.
        LibraryFiles::removeAll(staging);
        LibraryFiles::moveFile(downloadedFile, staging, token);
        const QString target = folder + QLatin1Char('/') + name;
        // Within one folder, rename() replaces an existing target in a single step, so the name
        // holds either the old video or the complete new one.
        if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(target).constData()) != 0) {
            LibraryFiles::removeAll(staging);
            throw FileSystemError::cannotMove(downloadedFile, target);
        }
        // Only an old video under another name is left to remove: "video.mkv" goes when
        // "video.mp4" arrives. With equal names the rename has replaced it, and removing it would
        // delete the new video.
        if (previous && *previous != name && LibraryFiles::isPlainName(*previous))
            LibraryFiles::removeAll(folder + QLatin1Char('/') + *previous);
    });
    co_await std::move(moving);
    // Reached only when the move succeeded; if it throws, the item still describes the previous
    // video.
    item->setVideoFileName(name);
    item->setLinkedVideoPath(std::nullopt);
    item->setLinkedVideoBookmark(std::nullopt);
    if (self)
        self->save(item);
}

Task<> LibraryService::writeCover(MediaItem::Ptr item, QByteArray imageBytes)
{
    QPointer<LibraryService> self(this);
    const QString path = item->folderPath() + QLatin1Char('/') + coverName;
    co_await runOnWorker([imageBytes, path] {
        // The format is detected from the bytes. Anything that does not decode, such as an error
        // page sent instead of a picture, throws before the film's cover is touched.
        const QImage image = QImage::fromData(imageBytes);
        if (image.isNull())
            throw FileSystemError::cannotWrite(path, QStringLiteral("not an image"));
        CoverImage::write(image, path);
    });
    item->setThumbnailFileName(coverName);
    if (self)
        self->save(item);
}

} // namespace pelko
