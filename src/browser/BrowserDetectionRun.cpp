// Finding the videos of the page the browser settled on, and taking in the page's sightings.
#include "browser/BrowserModel.h"

#include "async/Latch.h"
#include "browser/BrowserWebView.h"
#include "common/Logging.h"
#include "online/SiteClassification.h"

namespace pelko {

// Safe to call repeatedly for one page: m_detectedURL marks the address already handled, and a
// second call for it returns early. clearDetection resets the mark, after which the same address
// is looked at afresh.
void BrowserModel::detectOnPageChange()
{
    BrowserWebView *view = webView();
    if (m_isShowingStart || m_failedURL || !view || view->url().isEmpty()) {
        clearDetection();
        return;
    }
    const QUrl page = view->url();
    if (m_detectedURL == page)
        return;
    m_detectedURL = page;
    // Remembered so that syncFromWebView can repeat a detection that found nothing while the page
    // was half loaded.
    m_detectedWhileLoading = view->isLoading();
    if (m_detectionTask)
        m_detectionTask->cancel();
    switch (SiteClassification::videoPageKind(page)) {
    case VideoPageKind::VideoPage:
        setDetection(BrowserDetection::found({BrowserDetection::pageVideo(page)}));
        return;
    case VideoPageKind::OtherPage:
        setDetection(BrowserDetection::of(BrowserDetection::Kind::None));
        return;
    case VideoPageKind::ProtectedService:
        setDetection(BrowserDetection::of(BrowserDetection::Kind::Protected));
        return;
    case VideoPageKind::Undetermined:
        break;
    }
    // Absent, not empty, so that merge answers searching until the probe is done. Sightings
    // gathered before this point can already turn the answer into found.
    m_pageVideos.reset();
    updateDetection();
    QPointer<BrowserModel> self(this);
    m_detectionTask = TaskHandle<>::spawn([self, page](CancelToken token) -> Task<> {
        if (self)
            co_await self->runDetection(page, token);
    });
}

// Runs after the probe's answer and after new sightings. Pages whose address alone settled their
// kind keep that answer, whatever media they show.
void BrowserModel::updateDetection()
{
    if (!m_detectedURL || SiteClassification::videoPageKind(*m_detectedURL) != VideoPageKind::Undetermined)
        return;
    QList<Sighting> pageSightings;
    for (const PageSighting &seen : std::as_const(m_sightings)) {
        if (seen.page == *m_detectedURL)
            pageSightings.append(seen.sighting);
    }
    setDetection(BrowserDetection::merge(m_pageVideos, pageSightings));
    if (m_detection.kind == BrowserDetection::Kind::Found)
        enqueuePreviews(m_detection.videos);
}

Task<> BrowserModel::runDetection(QUrl page, CancelToken token)
{
    QPointer<BrowserModel> self(this);
    QList<FoundVideo> videos;
    try {
        videos = co_await findVideos(page, token);
    } catch (const CancelledError &) {
        co_return;
    } catch (const std::exception &error) {
        // The list stays empty and is still stored below, so a failed probe ends the search
        // instead of leaving it running. A cancelled one returns above without touching the
        // detection, which by then belongs to whoever cancelled it.
        qCInfo(lcBrowser).noquote() << "the page's probe failed:" << errorDetail(error);
    }
    // The model may have been deleted or moved to another page during the wait, so `self` is
    // tested before its members are read.
    if (!self || token.isCancelled() || self->m_detectedURL != page)
        co_return; // the browser has moved on
    self->m_pageVideos = videos;
    self->updateDetection();
}

Task<QList<FoundVideo>> BrowserModel::findVideos(QUrl page, CancelToken token)
{
    QPointer<BrowserModel> self(this);
    // A quick look at the document decides whether the probe is worth starting: anything but a
    // boolean true, including no view or no answer, gives an empty list.
    const std::optional<QVariant> answer = co_await evaluate(pageCheckScript());
    if (!self || token.isCancelled() || !answer || answer->typeId() != QMetaType::Bool || !answer->toBool())
        co_return QList<FoundVideo>();
    if (!self->m_services.probe)
        co_return QList<FoundVideo>{BrowserDetection::unprobedPage(page)};
    // The copy lives in the coroutine's frame, so the function being awaited outlasts a model
    // deleted meanwhile.
    const PageProbe probe = self->m_services.probe;
    co_return co_await probe(page, token);
}

Task<std::optional<QVariant>> BrowserModel::evaluate(QString source)
{
    BrowserWebView *view = webView();
    if (!view)
        co_return std::nullopt;
    // Shared with the callback, which may keep it longer than this coroutine's frame exists.
    // Nothing after the wait touches the model; findVideos checks that it still lives.
    auto result = std::make_shared<std::optional<QVariant>>();
    const Latch answered;
    view->runScript(source, [result, answered](std::optional<QVariant> value) {
        *result = std::move(value);
        answered.open();
    });
    co_await answered;
    co_return *result;
}

void BrowserModel::receiveSighting(const Sighting &sighting)
{
    BrowserWebView *view = existingWebView();
    if (!view || view->url().isEmpty())
        return;
    const QUrl page = view->url();
    // Counted by page because the list can hold sightings of several addresses. Those past the
    // limit are dropped, which bounds the work updateDetection repeats for each new one.
    const auto ofPage = std::count_if(m_sightings.cbegin(), m_sightings.cend(),
                                      [&](const PageSighting &seen) { return seen.page == page; });
    if (ofPage >= maxSightingsPerPage)
        return;
    // Stored before any detection starts, so that the updateDetection reached from either branch
    // below already counts it.
    m_sightings.append({page, sighting});
    if (m_detectedURL == page)
        updateDetection();
    else if (view->isLoading() && !m_isShowingStart && !m_failedURL)
        detectOnPageChange(); // media started before the page finished: look now
}

} // namespace pelko
