// Pictures and durations of the found videos, three at a time, once per page load.
#include "browser/BrowserModel.h"

#include "common/Logging.h"

namespace pelko {

// Loads pictures and durations through a queue worked off by a limited number of tasks.
// enqueuePreviews() records each new address as loading and queues it, and startPreviews() fills
// the free places. A runPreview() that completes stores its result and calls startPreviews()
// again, which keeps the queue moving. m_previews is both the store of results and the record of
// what was requested, so an address is not queued twice until resetPreviews() empties it.
void BrowserModel::enqueuePreviews(const QList<FoundVideo> &videos)
{
    bool changed = false;
    for (const FoundVideo &video : videos) {
        // The limit counts all entries, finished or not: with 60 known and 10 new videos, the
        // first 4 are taken and the other 6 get no entry.
        if (m_previews.contains(video.url) || m_previews.size() >= maxPreviewsPerPage)
            continue;
        m_previews.insert(video.url, Preview{std::nullopt, video.duration, true});
        m_previewQueue.append(video);
        changed = true;
    }
    if (changed)
        emit previewsChanged();
    startPreviews();
}

void BrowserModel::startPreviews()
{
    while (m_previewTasks.size() < previewsAtOnce && !m_previewQueue.isEmpty()) {
        const FoundVideo video = m_previewQueue.takeFirst();
        // The counter is not set back by resetPreviews(), so an id of an earlier page does not
        // return for a later one.
        const int id = ++m_nextPreview;
        QPointer<BrowserModel> self(this);
        TaskHandle<> task = TaskHandle<>::spawn([self, video, id](CancelToken token) -> Task<> {
            if (self)
                co_await self->runPreview(video, id, token);
        });
        // A loader that answered at once has already finished and left.
        if (!task.isFinished())
            m_previewTasks.insert(id, std::move(task));
    }
}

Task<> BrowserModel::runPreview(FoundVideo video, int id, CancelToken token)
{
    QPointer<BrowserModel> self(this);
    VideoPreviewer::Result loaded;
    if (m_services.loadPreview) {
        // A local copy keeps the loader alive during the wait, even if the model and its services
        // are destroyed meanwhile.
        const auto load = m_services.loadPreview;
        try {
            loaded = co_await load(video, token);
        } catch (const CancelledError &) {
            co_return;
        } catch (const std::exception &error) {
            qCInfo(lcBrowser).noquote() << "no preview:" << errorDetail(error);
        }
    }
    if (!self || token.isCancelled())
        co_return; // a new page load dropped it
    self->m_previewTasks.remove(id);
    // Without a loader or after a failed load the result is empty, but the entry is still replaced
    // so that it stops showing as loading. A duration known from the video itself wins over the
    // loaded one.
    Preview preview{loaded.image, video.duration ? video.duration : loaded.duration, false};
    if (self->m_previews.value(video.url) != preview) {
        self->m_previews.insert(video.url, preview);
        emit self->previewsChanged();
    }
    self->startPreviews();
}

void BrowserModel::resetPreviews()
{
    // A cancelled runPreview() returns without touching the model, so it neither changes this map
    // during the loop nor writes an old result into the next page's entries.
    for (TaskHandle<> &task : m_previewTasks)
        task.cancel();
    m_previewTasks.clear();
    m_previewQueue.clear();
    if (!m_previews.isEmpty()) {
        m_previews.clear();
        emit previewsChanged();
    }
}

QVariantMap BrowserModel::previewOf(const QString &url) const
{
    const auto found = m_previews.constFind(url);
    if (found == m_previews.constEnd())
        return {};
    QVariantMap map{{QStringLiteral("isLoading"), found->isLoading}};
    if (found->image && !found->image->isEmpty())
        map.insert(QStringLiteral("image"), QString::fromLatin1("data:image/jpeg;base64," + found->image->toBase64()));
    if (found->duration)
        map.insert(QStringLiteral("duration"), *found->duration);
    return map;
}

} // namespace pelko
