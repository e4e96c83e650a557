/*
 * Asks the user about deleting a film or subtitle tracks and carries out the choice. For a film
 * the path runs from the question through deleteFilm to endJobs, and the folder is touched only
 * after the jobs have been waited for. The functions are coroutines that take references, so they
 * hold QPointers and test them again after a wait, giving up quietly when an object has gone.
 */
#include "FilmDeletion.h"

#include "AlertPresenter.h"
#include "FilmInfo.h"
#include "async/CancelToken.h"
#include "library/LibraryActions.h"
#include "library/LibraryService.h"
#include "pipeline/PipelineCoordinator.h"

#include <QPointer>

namespace pelko::FilmDeletion {

Task<> endJobs(PipelineCoordinator &pipeline, QUuid mediaID)
{
    // Collected before the cancel, so the selection rests on the jobs' state before it. The shared
    // pointers keep the jobs alive through the waits, and a job without a valid task has nothing
    // to join.
    QList<std::shared_ptr<PipelineJob>> ending;
    for (const std::shared_ptr<PipelineJob> &job : pipeline.jobs()) {
        if (job->mediaID() == mediaID && job->isActive() && job->task.isValid())
            ending << job;
    }
    pipeline.cancelJobs(mediaID);
    // Only the jobs are held from here on; the coordinator may go while they end.
    for (const std::shared_ptr<PipelineJob> &job : std::as_const(ending)) {
        // Caught per job, so that one job's failure does not cut short the wait for the others.
        try {
            co_await job->task.join();
        } catch (const CancelledError &) {
            // The job's own cancellation, asked for above: it has ended.
        } catch (...) {
            // Its failure is the coordinator's to record; only its end matters here.
        }
    }
}

Task<> deleteFilm(PipelineCoordinator &pipeline, LibraryActions &actions, LibraryService &library,
                  MediaItem::Ptr item, Mode mode)
{
    // The references may dangle once endJobs has suspended; these pointers become null instead.
    QPointer<LibraryActions> liveActions(&actions);
    QPointer<LibraryService> liveLibrary(&library);
    co_await endJobs(pipeline, item->id());
    if (!liveActions || !liveLibrary)
        co_return;
    if (mode == Mode::ToTrash) {
        co_await liveActions->deleteFilm(item);
        co_return;
    }
    // C++ allows no co_await inside a catch block, so the message is kept and the alert shown
    // afterwards.
    QString failure;
    try {
        co_await liveLibrary->deletePermanently(item);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Tested again because the actions may have gone during the deletion.
    if (!failure.isEmpty() && liveActions)
        co_await liveActions->showDeleteFailure(failure, item);
}

Task<> askToDeleteFilm(AlertPresenter &alerts, PipelineCoordinator &pipeline, LibraryActions &actions,
                       LibraryService &library, MediaItem::Ptr item, QWindow *over)
{
    QPointer<PipelineCoordinator> livePipeline(&pipeline);
    QPointer<LibraryActions> liveActions(&actions);
    QPointer<LibraryService> liveLibrary(&library);
    const QString choice = co_await alerts.ask(FilmInfo::deleteFilmQuestion(*item), over);
    if (!livePipeline || !liveActions || !liveLibrary)
        co_return;
    // The ids are those set by FilmInfo::deleteFilmQuestion and must change together with them.
    // Another answer, such as "cancel", deletes nothing.
    if (choice == QLatin1String("trash"))
        co_await deleteFilm(*livePipeline, *liveActions, *liveLibrary, item, Mode::ToTrash);
    else if (choice == QLatin1String("permanent"))
        co_await deleteFilm(*livePipeline, *liveActions, *liveLibrary, item, Mode::Permanently);
}

Task<bool> askToDeleteTracks(AlertPresenter &alerts, LibraryService &library, MediaItem::Ptr item,
                             SubtitleTrack track, QWindow *over)
{
    QPointer<LibraryService> liveLibrary(&library);
    const QString choice = co_await alerts.ask(FilmInfo::deleteTracksQuestion(*item, track), over);
    // False covers both a refusal and a library that went away while the question was open.
    if (choice != QLatin1String("delete") || !liveLibrary)
        co_return false;
    liveLibrary->removeSubtitleTracks(track, item);
    co_return true;
}

} // namespace pelko::FilmDeletion
