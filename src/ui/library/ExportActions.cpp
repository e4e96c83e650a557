/*
 * Turns the user's export choices into render jobs for the pipeline or into subtitle files written
 * directly. Video exports build a request from the film and the current settings, pick file names
 * that are not reserved, and queue one job per output. Subtitle exports reserve their paths first
 * and then write them one after another in a coroutine, releasing each path as it is done. Both
 * kinds draw on the same set of reserved names, so exports that overlap do not choose the same
 * file. Problems are gathered into notes and posted through the pipeline.
 */
#include "ExportActions.h"

#include "common/AppError.h"
#include "common/AtomicWrite.h"
#include "export/ExportDestination.h"
#include "export/FCPXMLWriter.h"
#include "export/RenderEngine.h"
#include "library/LibraryError.h"
#include "library/LibraryService.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace pelko {

double ExportFilm::length() const
{
    // The larger figure wins, so a film whose item reports 0 still gets 61.5 from a player that
    // knows its length; without an item the player's figure stands alone.
    return std::max(item ? item->duration() : 0.0, playerDuration);
}

ExportActions::ExportActions(PipelineCoordinator &pipeline, AppSettings &settings, LibraryService &library,
                             QObject *parent)
    : QObject(parent), m_pipeline(pipeline), m_settings(settings), m_library(library)
{
}

QString ExportActions::panelFolder() const
{
    return ExportDestination::startFolder(m_lastExportFolder, m_library.rootPath());
}

QString ExportActions::folderRefusal(const QString &folder) const
{
    return ExportDestination::refusal(folder, m_library.rootPath());
}

QVariantMap ExportActions::startedEventProperties(const ExportFilm &film, ExportChoice::Content content,
                                                  ExportChoice::Kind kind, int chosenCount) const
{
    // A whole film counts as 1 whatever `chosenCount` holds.
    const bool clips = content == ExportChoice::Content::Clips;
    return {
        {QStringLiteral("content"), clips ? QStringLiteral("clips") : QStringLiteral("film")},
        {QStringLiteral("kind"), kind == ExportChoice::Kind::Video ? QStringLiteral("video") : QStringLiteral("subtitles")},
        {QStringLiteral("count"), clips ? chosenCount : 1},
        {QStringLiteral("subtitles"),
         film.selection.primary ? rawValue(m_settings.studioSubtitleDelivery()) : QStringLiteral("none")},
        {QStringLiteral("quality"), rawValue(m_settings.studioExportQuality())},
        {QStringLiteral("fcpxml"), m_settings.studioExportsFCPXML()},
        {QStringLiteral("watermark"), m_settings.studioWatermark() && !film.item->isAudioOnly()},
    };
}

void ExportActions::recordStarted(const ExportFilm &film, ExportChoice::Content content, ExportChoice::Kind kind,
                                  int chosenCount)
{
    m_pipeline.services().capture(QStringLiteral("export_started"),
                                  startedEventProperties(film, content, kind, chosenCount));
}

// The settings are read here, at the moment of the call, and copied into the request, so each job
// carries its own values. Without a primary subtitle the delivery is forced to None, and
// audio-only films get no watermark, whatever the settings say. `film.item` must be set.
ExportRequest ExportActions::makeExportRequest(const ExportFilm &film, const QUrl &output,
                                               std::optional<TimeRange> range) const
{
    ExportRequest request;
    request.selection = film.selection;
    request.quality = m_settings.studioExportQuality();
    request.encoder = m_settings.exportEncoder();
    request.output = output;
    request.style = m_library.subtitleStyle();
    request.subtitles = film.selection.primary ? m_settings.studioSubtitleDelivery() : SubtitleDelivery::None;
    request.range = range;
    request.watermark = m_settings.studioWatermark() && !film.item->isAudioOnly();
    return request;
}

// Collects the paths that a new export has to avoid: the video and sidecar paths of each active
// render job, and the subtitle files still being written. Jobs that are no longer active give up
// their names here.
QSet<QString> ExportActions::reservedOutputs() const
{
    QSet<QString> reserved;
    for (const auto &job : renderQueue(m_pipeline.jobs())) {
        if (!job->isActive())
            continue;
        for (const PipelineStep &step : job->steps()) {
            // A job may hold steps of other types; those yield null and are passed over.
            if (const auto *render = std::get_if<steps::Render>(&step)) {
                const QString path = render->request.output.toLocalFile();
                reserved << path << RenderEngine::sidecarPath(render->request);
            }
        }
    }
    return reserved | m_pendingFiles;
}

std::shared_ptr<PipelineJob> ExportActions::addRenderJob(const ExportFilm &film, const QString &title, ExportRequest request)
{
    auto job = std::make_shared<PipelineJob>(title, QList<PipelineStep>{steps::Render{std::move(request)}}, film.item->id());
    job->setThumbnailURL(film.item->thumbnailURL());
    if (const auto remote = film.item->remoteThumbnailURL()) {
        const QUrl url(*remote);
        // A relative text such as "covers/a.jpg" parses as a valid URL but has no scheme, so it is
        // not passed on as a remote cover.
        if (url.isValid() && !url.scheme().isEmpty())
            job->setRemoteThumbnailURL(url);
    }
    // The job is added last, so the pipeline receives it with its thumbnails already set.
    m_pipeline.add(job);
    return job;
}

// Queues one render job per exportable clip, then writes the optional timeline. The skipped clips
// are reported both in the result and as a notice, and do not hold back the others.
ClipExportResult ExportActions::exportClipsVideo(const ExportFilm &film, const QList<Clip> &clips, const QString &folder)
{
    ClipExportResult result;
    const ExportableClips exportable = exportableClips(clips);
    result.skippedNote = skippedClipsNote(exportable.skipped);

    const bool sidecar = film.selection.primary && m_settings.studioSubtitleDelivery() == SubtitleDelivery::Sidecar;
    // One name source serves the whole batch and the timeline after it, so two clips with the same
    // title are named from the same record.
    ExportOutputNames names(folder, reservedOutputs());
    const QString filmTitle = film.item->title();
    for (const Clip &clip : exportable.clips) {
        const QString title = filmTitle + QStringLiteral(" · ") + clip.title;
        // With sidecar delivery the name is requested together with its "srt" companion, as the
        // render will put a second file beside the video.
        const QString path = names.take(title, QStringLiteral("mp4"),
                                        sidecar ? QStringList{QStringLiteral("srt")} : QStringList{});
        const auto [start, end] = clip.range();
        result.jobs << addRenderJob(film, title, makeExportRequest(film, QUrl::fromLocalFile(path), TimeRange{start, end}));
    }
    // `writeTimeline` dereferences the video URL, so its presence has to be checked here.
    if (m_settings.studioExportsFCPXML() && !exportable.clips.isEmpty() && film.item->videoURL())
        result.timelinePath = writeTimeline(film, exportable.clips, names);
    if (!result.skippedNote.isEmpty())
        notify(filmTitle, result.skippedNote);
    return result;
}

std::shared_ptr<PipelineJob> ExportActions::exportFilmVideo(const ExportFilm &film, const QUrl &output)
{
    ExportRequest request = makeExportRequest(film, output, std::nullopt);
    // The save panel asked only about the MP4, so the SRT beside it keeps the MP4's name only
    // while no file and no pending render holds that name.
    if (request.subtitles == SubtitleDelivery::Sidecar && output.isLocalFile()) {
        const QString path = output.toLocalFile();
        // The MP4's own path is added by hand because its job is not queued yet and so is absent
        // from the reserved outputs.
        ExportOutputNames names(QFileInfo(path).absolutePath(), reservedOutputs() | QSet<QString>{path});
        request.sidecar = QUrl::fromLocalFile(names.takeBeside(path, QStringLiteral("srt")));
    }
    return addRenderJob(film, film.item->title(), std::move(request));
}

Task<SubtitleExportResult> ExportActions::exportClipsSubtitles(const ExportFilm &film, const QList<Clip> &clips,
                                                              const QString &folder, SubtitleFileFormat format)
{
    // Unexportable clips are dropped before naming, so they use up no file names.
    const ExportableClips exportable = exportableClips(clips);
    const QString extension = format == SubtitleFileFormat::Ass ? QStringLiteral("ass") : QStringLiteral("srt");
    const QList<ClipOutput> outputs =
        exportOutputURLs(exportable.clips, film.item->title(), folder, extension, reservedOutputs());
    // The paths are reserved before the coroutine starts. An export begun while this one waits on
    // a file would otherwise be able to choose the same names.
    for (const ClipOutput &output : outputs)
        m_pendingFiles.insert(output.url.toLocalFile());
    return writeSubtitleFiles(this, film, outputs, format, skippedClipsNote(exportable.skipped));
}

Task<SubtitleExportResult> ExportActions::exportFilmSubtitles(const ExportFilm &film, const QString &path,
                                                             SubtitleFileFormat format)
{
    m_pendingFiles.insert(path);
    // The default clip has a null id, which marks the output as the whole film.
    return writeSubtitleFiles(this, film, {ClipOutput{Clip{}, QUrl::fromLocalFile(path)}}, format, {});
}

// A film export comes as one output without a clip (a null id), written uncut.
Task<SubtitleExportResult> ExportActions::writeSubtitleFiles(QPointer<ExportActions> self, ExportFilm film,
                                                            QList<ClipOutput> outputs, SubtitleFileFormat format,
                                                            QString skippedNote)
{
    // The coroutine outlives its caller's arguments, so it takes its parameters by value and holds
    // the owner through a QPointer, which turns null when the owner is destroyed during a wait.
    SubtitleExportResult result;
    QStringList empty;
    QStringList failures;
    for (const ClipOutput &output : outputs) {
        // Without the owner there is no library to write with: the remaining outputs are dropped,
        // and the result lists the files written so far, without a note.
        if (!self)
            co_return result;
        const QString path = output.url.toLocalFile();
        std::optional<std::pair<double, double>> range;
        if (!output.clip.id.isNull())
            range = output.clip.range();
        // A failure is recorded and the loop goes on, so one bad file does not cost the user the
        // others.
        try {
            co_await self->m_library.exportSubtitles(film.item, film.selection, format, path, range);
            result.written << path;
        } catch (const LibraryError &error) {
            // A clip whose stretch holds no subtitle gets no file; the film itself is a failure.
            if (!output.clip.id.isNull() && error.reasonCode() == LibraryError::nothingToExport().reasonCode())
                empty << output.clip.title;
            else
                failures << error.userMessage();
        } catch (const AppError &error) {
            failures << error.userMessage();
        } catch (const std::exception &) {
            failures << QCoreApplication::translate("Studio", "无法写入文件。");
        }
        // Reached after success and failure alike, so a path does not stay reserved. The owner is
        // checked again because it may have gone during the wait above.
        if (self)
            self->m_pendingFiles.remove(path);
    }
    QStringList lines;
    if (!skippedNote.isEmpty())
        lines << skippedNote;
    // The titles are filled in last, so a "%1" inside a clip's title is not taken for a
    // placeholder.
    if (!empty.isEmpty())
        lines << QCoreApplication::translate("Studio", "%1 个片段里没有字幕，没有写出文件：%2")
                     .arg(empty.size())
                     .arg(empty.join(QStringLiteral("、")));
    // The count covers all failures but only the first message is quoted: three failed files give
    // "3" and one reason.
    if (!failures.isEmpty())
        lines << QCoreApplication::translate("Studio", "%1 个字幕文件没有写成：%2")
                     .arg(failures.size())
                     .arg(failures.first());
    result.note = lines.join(u'\n');
    if (self && !result.note.isEmpty())
        self->notify(film.item->title(), result.note);
    // Sent even when nothing was written or noted, so listeners learn that the export has ended.
    if (self)
        emit self->subtitleFilesWritten(result.written, result.note);
    co_return result;
}

// Writes the clips as an FCPXML file beside the videos and returns its path, or nothing on
// failure. An error ends in a notice instead of reaching the caller, whose render jobs are already
// queued by then.
std::optional<QString> ExportActions::writeTimeline(const ExportFilm &film, const QList<Clip> &clips, ExportOutputNames &names)
{
    FCPXMLWriter::Source source;
    source.title = film.item->title();
    source.video = *film.item->videoURL();
    // The frame size is set only when known; otherwise the source keeps its own defaults.
    if (film.videoSize) {
        source.width = film.videoSize->width();
        source.height = film.videoSize->height();
    }
    source.frameRate = film.frameRate;
    source.duration = film.length();
    // Numbered like the videos, so an earlier timeline or a user's file is never replaced.
    const QString path = names.take(film.item->title(), QStringLiteral("fcpxml"));
    try {
        // The atomic write keeps a failure from leaving half a timeline under the final name.
        writeFileAtomically(path, FCPXMLWriter::write(source, clips).toUtf8());
        return path;
    } catch (const AppError &error) {
        notify(film.item->title(),
               QCoreApplication::translate("Studio", "FCPXML 时间线没有写成：%1").arg(error.userMessage()));
    } catch (const std::exception &) {
        notify(film.item->title(), QCoreApplication::translate("Studio", "FCPXML 时间线没有写成。"));
    }
    return std::nullopt;
}

void ExportActions::notify(const QString &title, const QString &failure)
{
    // Each notice gets a fresh id, so two with the same title and text remain distinct.
    m_pipeline.postExportNotice(ExportNotice{QUuid::createUuid(), title, std::nullopt, failure, std::nullopt});
}

} // namespace pelko
