#pragma once

#include "async/Task.h"
#include "model/MediaItem.h"
#include "model/SubtitleTrack.h"

#include <QUuid>

class QWindow;

namespace pelko {

class AlertPresenter;
class LibraryActions;
class LibraryService;
class PipelineCoordinator;

// Deleting a film from its player window. A cancelled job still runs until its step notices,
// and may write into the film's folder meanwhile, so the folder goes only after every job of
// the film has ended. Main thread.
namespace FilmDeletion {

// Cancels the film's running and waiting jobs and resumes once each of them has ended.
Task<> endJobs(PipelineCoordinator &pipeline, QUuid mediaID);

enum class Mode { ToTrash, Permanently };

// Ends the film's jobs, then moves the film to the Trash through the library actions (with
// their permanent-delete offer and alerts), or deletes it for good and reports a failure.
Task<> deleteFilm(PipelineCoordinator &pipeline, LibraryActions &actions, LibraryService &library,
                  MediaItem::Ptr item, Mode mode);

// Asks over `over` whether the film goes to the Trash or for good, then deletes it so.
Task<> askToDeleteFilm(AlertPresenter &alerts, PipelineCoordinator &pipeline, LibraryActions &actions,
                       LibraryService &library, MediaItem::Ptr item, QWindow *over = nullptr);

// Asks over `over` first, naming every track that goes, then removes the track (for the
// original, with the tracks made from it); gives whether they went.
Task<bool> askToDeleteTracks(AlertPresenter &alerts, LibraryService &library, MediaItem::Ptr item,
                             SubtitleTrack track, QWindow *over = nullptr);

} // namespace FilmDeletion
} // namespace pelko
