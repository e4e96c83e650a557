#pragma once

#include "ExportSheetState.h"
#include "async/Task.h"
#include "export/ExportOutputNames.h"
#include "export/ExportRequest.h"
#include "library/LibraryTypes.h"
#include "model/MediaItem.h"
#include "model/SubtitleSelection.h"
#include "pipeline/PipelineCoordinator.h"

#include <QObject>
#include <QSize>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QPointer>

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

// What a subtitle export wrote, and what it told the user (empty when everything was written).
struct SubtitleExportResult {
    QStringList written;
    QString note;
};

// Turns an export into render jobs for the pipeline, timeline files beside them and subtitle
// files. Output names are reserved against the renders still queued or running and the subtitle
// files still being written, so exports started one after the other never share a file. What
// fails after the sheet has closed reaches the user as an export notice. Main thread only.
class ExportActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the application")

public:
    ExportActions(PipelineCoordinator &pipeline, AppSettings &settings, LibraryService &library,
                  QObject *parent = nullptr);

    // The properties of "export_started"; `chosenCount` counts the ticked clips of a clip export.
    QVariantMap startedEventProperties(const ExportFilm &film, ExportChoice::Content content, ExportChoice::Kind kind,
                                       int chosenCount) const;
    // Sent before any panel opens, so a cancelled panel still counts.
    void recordStarted(const ExportFilm &film, ExportChoice::Content content, ExportChoice::Kind kind, int chosenCount);

    ExportRequest makeExportRequest(const ExportFilm &film, const QUrl &output, std::optional<TimeRange> range) const;

    // One render job per clip that has a length, into `folder`; clips without length are left
    // out and named in `skippedNote`, which also reaches the user as an export notice.
    ClipExportResult exportClipsVideo(const ExportFilm &film, const QList<Clip> &clips, const QString &folder);

    // Into the file the save panel chose; a sidecar SRT takes that file's name only where no
    // file and no pending output holds it, and is numbered otherwise.
    std::shared_ptr<PipelineJob> exportFilmVideo(const ExportFilm &film, const QUrl &output);

    // One subtitle file per clip, numbered like the videos, each starting at 0:00, written one
    // after another. The names are taken at once; the task may be left to run on its own.
    Task<SubtitleExportResult> exportClipsSubtitles(const ExportFilm &film, const QList<Clip> &clips,
                                                    const QString &folder, SubtitleFileFormat format);
    // The film's whole transcript into the file the save panel chose.
    Task<SubtitleExportResult> exportFilmSubtitles(const ExportFilm &film, const QString &path, SubtitleFileFormat format);

    // The outputs, and their sidecars, of every render that has not finished yet, and the
    // subtitle files still to be written.
    QSet<QString> reservedOutputs() const;

    // What the user last chose in an export sheet of this run (content and kind), which the
    // next sheet opens with; none before the first choice.
    using Choice = std::pair<ExportChoice::Content, ExportChoice::Kind>;
    std::optional<Choice> lastChoice() const { return m_lastChoice; }
    void rememberChoice(Choice choice) { m_lastChoice = choice; }

    // Where the export panels open: the folder exported to last in this run while it is there,
    // else the videos folder, else home; never a library folder.
    QString panelFolder() const;
    // Why `folder` may not take an export (it is a library folder or inside one), empty when it may.
    QString folderRefusal(const QString &folder) const;
    void rememberExportFolder(const QString &folder) { m_lastExportFolder = folder; }

signals:
    // A subtitle export has written what it could; `note` is what the user was told.
    void subtitleFilesWritten(const QStringList &paths, const QString &note);

private:
    std::shared_ptr<PipelineJob> addRenderJob(const ExportFilm &film, const QString &title, ExportRequest request);
    std::optional<QString> writeTimeline(const ExportFilm &film, const QList<Clip> &clips, ExportOutputNames &names);
    void notify(const QString &title, const QString &failure);
    static Task<SubtitleExportResult> writeSubtitleFiles(QPointer<ExportActions> self, ExportFilm film,
                                                         QList<ClipOutput> outputs, SubtitleFileFormat format,
                                                         QString skippedNote);

    PipelineCoordinator &m_pipeline;
    AppSettings &m_settings;
    LibraryService &m_library;
    QString m_lastExportFolder;
    QSet<QString> m_pendingFiles; // subtitle files named but not written yet
    std::optional<Choice> m_lastChoice;
};

} // namespace pelko
