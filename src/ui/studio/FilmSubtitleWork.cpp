/*
 * Gathers the signals of one film's pipeline jobs into a single changed(), after which a reader
 * calls work() for the current state. The job connections are rebuilt whenever the pipeline's list
 * changes, while the connection to the pipeline itself lasts until the next watch().
 */
#include "FilmSubtitleWork.h"

#include "pipeline/JobQueries.h"
#include "pipeline/PipelineCoordinator.h"

#include <utility>

namespace pelko {

void FilmSubtitleWork::watch(PipelineCoordinator *pipeline, const QUuid &mediaID)
{
    if (m_pipeline)
        disconnect(m_pipeline, nullptr, this, nullptr);
    m_pipeline = pipeline;
    m_mediaID = mediaID;
    if (m_pipeline)
        connect(m_pipeline, &PipelineCoordinator::jobsChanged, this, &FilmSubtitleWork::watchJobs);
    watchJobs();
}

void FilmSubtitleWork::watchJobs()
{
    // Old job connections go first, since jobs still listed are connected again below and would
    // otherwise signal twice.
    for (const QMetaObject::Connection &connection : std::exchange(m_connections, {}))
        disconnect(connection);
    if (m_pipeline) {
        for (const JobPointer &job : m_pipeline->jobs()) {
            if (job->mediaID() != m_mediaID)
                continue;
            for (auto signal : {&PipelineJob::stateChanged, &PipelineJob::progressChanged, &PipelineJob::stagesChanged,
                                &PipelineJob::blockersChanged, &PipelineJob::isSuspendedChanged})
                m_connections << connect(job.get(), signal, this, &FilmSubtitleWork::changed);
        }
    }
    // Sent even when no job matches, because the film's last one may just have left the list.
    emit changed();
}

QList<SubtitleWork> FilmSubtitleWork::work() const
{
    return m_pipeline ? subtitleWork(m_pipeline->jobs(), m_mediaID) : QList<SubtitleWork>{};
}

} // namespace pelko
