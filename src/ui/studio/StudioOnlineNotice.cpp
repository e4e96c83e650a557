/*
 * Keeps a cached title, detail and download offer for a film that plays online. Changes of the
 * film lead straight to `refresh`; a change of the job list goes through `followJobs`, which
 * renews the connections to single jobs and then refreshes too. `changed` is emitted only when a
 * cached value differs.
 */
#include "StudioOnlineNotice.h"

#include "library/OnlineNoticePlates.h"
#include "online/OnlineOverlays.h"
#include "pipeline/JobQueries.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"

#include <QCoreApplication>

namespace pelko {

StudioOnlineNotice::StudioOnlineNotice(MediaItem::Ptr item, PipelineCoordinator *pipeline, QObject *parent)
    : QObject(parent), m_item(std::move(item)), m_pipeline(pipeline)
{
    for (auto signal : {&MediaItem::onlineVideoIDChanged, &MediaItem::onlineIssueChanged,
                        &MediaItem::videoFileNameChanged, &MediaItem::sourceURLChanged})
        connect(m_item.get(), signal, this, &StudioOnlineNotice::refresh);
    if (m_pipeline)
        connect(m_pipeline, &PipelineCoordinator::jobsChanged, this, &StudioOnlineNotice::followJobs);
    // Connects to the jobs already in the list and fills the cached texts before the constructor
    // returns.
    followJobs();
}

// A job's state changes without a change of the list: the film's video downloads are followed.
void StudioOnlineNotice::followJobs()
{
    // Jobs that stay in the list would otherwise be connected again at each list change, and one
    // state change would run `refresh` several times.
    for (const QMetaObject::Connection &connection : std::as_const(m_jobConnections))
        disconnect(connection);
    m_jobConnections.clear();
    if (m_pipeline) {
        for (const auto &job : m_pipeline->jobs()) {
            if (job->mediaID() == m_item->id() && job->hasDownloadVideoStep())
                m_jobConnections << connect(job.get(), &PipelineJob::stateChanged, this, &StudioOnlineNotice::refresh);
        }
    }
    refresh();
}

QString StudioOnlineNotice::downloadTitle() const
{
    return QCoreApplication::translate("Player", "下载视频");
}

void StudioOnlineNotice::downloadVideo()
{
    // The pipeline is checked again because it may have gone since the offer was last computed.
    if (m_pipeline && m_offersDownload)
        m_pipeline->enqueueDownload(*m_item);
}

void StudioOnlineNotice::refresh()
{
    OnlineOverlays::Notice notice;
    if (m_item->isOnline()) {
        // With a video download of this film among the jobs, the notice is built for a download
        // under way.
        const bool downloading = m_pipeline && videoDownloadJob(m_pipeline->jobs(), m_item->id());
        notice = OnlineOverlays::notice(OnlineOverlays::Place::Studio, std::nullopt, m_item->onlineIssue().has_value(),
                                        Plates::noticeSiteName(m_item->source()), CookieBrowser::None, downloading);
    }
    const bool offers = notice.downloadVideo && m_pipeline;
    if (notice.title == m_title && notice.detail == m_detail && offers == m_offersDownload)
        return;
    m_title = notice.title;
    m_detail = notice.detail;
    m_offersDownload = offers;
    emit changed();
}

} // namespace pelko
