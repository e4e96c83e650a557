#pragma once

#include "export/ExportOutputNames.h"
#include "export/ExportRequest.h"
#include "model/MediaItem.h"
#include "model/SubtitleSelection.h"
#include "pipeline/PipelineCoordinator.h"

#include <QSize>

#include <memory>
#include <optional>

namespace pelko {

class AppSettings;
class LibraryService;

// What an export reads of its film at the moment it starts; later changes reach no job.
struct ExportFilm {
    MediaItem::Ptr item;
    SubtitleSelection selection;  // the transcript's tracks
    double playerDuration = 0;    // the player's length, when it knows more than the record
    double frameRate = 0;
    std::optional<QSize> videoSize;

    double length() const;
};

// What one clip export handed off: its render jobs, the timeline written, the skip note.
struct ClipExportResult {
    QList<std::shared_ptr<PipelineJob>> jobs;
    std::optional<QString> timelinePath;
    QString skippedNote;
};

// Turns an export into render jobs for the pipeline and timeline files beside them. Output names
// are reserved against the renders still queued or running, so exports started one after the
// other never share a file. Main thread only.
class ExportActions {
public:
    ExportActions(PipelineCoordinator &pipeline, AppSettings &settings, LibraryService &library);

    ExportRequest makeExportRequest(const ExportFilm &film, const QUrl &output, std::optional<TimeRange> range) const;

    // One render job per clip that has a length, into `folder`; clips without length are left
    // out and named in `skippedNote`, which also reaches the user as an export notice.
    ClipExportResult exportClipsVideo(const ExportFilm &film, const QList<Clip> &clips, const QString &folder);

    std::shared_ptr<PipelineJob> exportFilmVideo(const ExportFilm &film, const QUrl &output);

    // The outputs, and their sidecars, of every render that has not finished yet.
    QSet<QString> reservedOutputs() const;

private:
    std::shared_ptr<PipelineJob> addRenderJob(const ExportFilm &film, const QString &title, ExportRequest request);
    std::optional<QString> writeTimeline(const ExportFilm &film, const QList<Clip> &clips, ExportOutputNames &names);
    void notify(const QString &title, const QString &failure);

    PipelineCoordinator &m_pipeline;
    AppSettings &m_settings;
    LibraryService &m_library;
};

} // namespace pelko
