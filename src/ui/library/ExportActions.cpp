#include "ExportActions.h"

#include "common/AppError.h"
#include "common/AtomicWrite.h"
#include "export/FCPXMLWriter.h"
#include "export/RenderEngine.h"
#include "library/LibraryService.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace pelko {

double ExportFilm::length() const
{
    return std::max(item ? item->duration() : 0.0, playerDuration);
}

ExportActions::ExportActions(PipelineCoordinator &pipeline, AppSettings &settings, LibraryService &library)
    : m_pipeline(pipeline), m_settings(settings), m_library(library)
{
}

ExportRequest ExportActions::makeExportRequest(const ExportFilm &film, const QUrl &output,
                                               std::optional<TimeRange> range) const
{
    ExportRequest request;
    request.selection = film.selection;
    request.quality = m_settings.studioExportQuality();
    request.encoder = m_settings.exportEncoder();
    request.output = output;
    request.style = m_library.subtitleStyle();
    request.subtitles = film.selection.primary ? m_settings.studioSubtitleDelivery() : SubtitleDelivery::none;
    request.range = range;
    request.watermark = m_settings.studioWatermark() && !film.item->isAudioOnly();
    return request;
}

QSet<QString> ExportActions::reservedOutputs() const
{
    QSet<QString> reserved;
    for (const auto &job : m_pipeline.renderQueue()) {
        if (!job->isActive())
            continue;
        for (const PipelineStep &step : job->steps()) {
            if (const auto *render = std::get_if<steps::Render>(&step)) {
                const QString path = render->request.output.toLocalFile();
                reserved << path << RenderEngine::sidecarPath(path);
            }
        }
    }
    return reserved;
}

std::shared_ptr<PipelineJob> ExportActions::addRenderJob(const ExportFilm &film, const QString &title, ExportRequest request)
{
    auto job = std::make_shared<PipelineJob>(title, QList<PipelineStep>{steps::Render{std::move(request)}}, film.item->id());
    job->setThumbnailURL(film.item->thumbnailURL());
    if (const auto remote = film.item->remoteThumbnailURL()) {
        const QUrl url(*remote);
        if (url.isValid() && !url.scheme().isEmpty())
            job->setRemoteThumbnailURL(url);
    }
    m_pipeline.add(job);
    return job;
}

ClipExportResult ExportActions::exportClipsVideo(const ExportFilm &film, const QList<Clip> &clips, const QString &folder)
{
    ClipExportResult result;
    const ExportableClips exportable = exportableClips(clips);
    result.skippedNote = skippedClipsNote(exportable.skipped);

    const bool sidecar = film.selection.primary && m_settings.studioSubtitleDelivery() == SubtitleDelivery::sidecar;
    ExportOutputNames names(folder, reservedOutputs());
    const QString filmTitle = film.item->title();
    for (const Clip &clip : exportable.clips) {
        const QString title = filmTitle + QStringLiteral(" · ") + clip.title;
        const QString path = names.take(title, QStringLiteral("mp4"),
                                        sidecar ? QStringList{QStringLiteral("srt")} : QStringList{});
        const auto [start, end] = clip.range();
        result.jobs << addRenderJob(film, title, makeExportRequest(film, QUrl::fromLocalFile(path), TimeRange{start, end}));
    }
    if (m_settings.studioExportsFCPXML() && !exportable.clips.isEmpty() && film.item->videoURL())
        result.timelinePath = writeTimeline(film, exportable.clips, names);
    if (!result.skippedNote.isEmpty())
        notify(filmTitle, result.skippedNote);
    return result;
}

std::shared_ptr<PipelineJob> ExportActions::exportFilmVideo(const ExportFilm &film, const QUrl &output)
{
    return addRenderJob(film, film.item->title(), makeExportRequest(film, output, std::nullopt));
}

std::optional<QString> ExportActions::writeTimeline(const ExportFilm &film, const QList<Clip> &clips, ExportOutputNames &names)
{
    FCPXMLWriter::Source source;
    source.title = film.item->title();
    source.video = *film.item->videoURL();
    if (film.videoSize) {
        source.width = film.videoSize->width();
        source.height = film.videoSize->height();
    }
    source.frameRate = film.frameRate;
    source.duration = film.length();
    // Numbered like the videos, so an earlier timeline or a user's file is never replaced.
    const QString path = names.take(film.item->title(), QStringLiteral("fcpxml"));
    try {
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
    m_pipeline.postExportNotice(ExportNotice{QUuid::createUuid(), title, std::nullopt, failure, std::nullopt});
}

} // namespace pelko
