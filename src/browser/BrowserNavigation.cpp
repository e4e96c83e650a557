// The browser's navigation: address entry, open, back, forward, reload or stop, close and
// blocking for the current site.
#include "browser/BrowserModel.h"

#include "browser/BrowserAddress.h"
#include "browser/BrowserBlocking.h"
#include "browser/BrowserWebView.h"
#include "browser/MediaPause.h"

#include <QTimer>

namespace pelko {

// Turns the toolbar's actions into calls on the web view and copies the view's state back into the
// model. Entered text, a given address and the retry of a failed page go through open(), whose
// coroutine waits for the content blocker, applies its rules and only then loads. The start page
// merely covers the view: showing it pauses and mutes the page, and goForward() uncovers that page
// again. close() destroys the view, and a load that is still waiting notices this and gives up.
void BrowserModel::submit(const QString &text)
{
    if (const std::optional<QUrl> address = BrowserAddress::submission(text))
        open(*address);
}

void BrowserModel::open(const QUrl &url)
{
    if (m_services.applyProxy)
        m_services.applyProxy(m_services.proxySetting ? m_services.proxySetting() : QString());
    dismissPageDialog();
    setFailedURL(std::nullopt);
    setShowingStart(false);
    QPointer<BrowserWebView> view(webView());
    if (!view)
        return;
    // Handles of finished opens are dropped on the next open, so the list does not grow with every
    // page. The newest is appended last, where waitForOpen() looks for it.
    m_opens.removeIf([](const TaskHandle<> &handle) { return handle.isFinished(); });
    QPointer<BrowserModel> self(this);
    m_opens.append(TaskHandle<>::spawn([self, url, view](CancelToken) -> Task<> {
        if (self)
            co_await self->loadWhenPrepared(url, view);
    }));
}

Task<> BrowserModel::loadWhenPrepared(QUrl url, QPointer<BrowserWebView> view)
{
    // The model may be destroyed while this coroutine is suspended, so everything after the wait
    // goes through the weak pointer and not through this.
    QPointer<BrowserModel> self(this);
    if (BrowserBlocking *blocking = m_services.blocking)
        co_await waitForBlocker(*blocking);
    // A close() meanwhile dropped this view, and with it the load.
    if (!self || !view || view != self->m_webView.get())
        co_return;
    // The rules for this address are put in place before load(), so that the page does not start
    // under those of the page before it.
    self->applyBlocking(url);
    view->load(url);
    self->syncFromWebView();
}

Task<> BrowserModel::waitForBlocker(BrowserBlocking &blocking)
{
    QPointer<BrowserModel> self(this);
    // The preparation is started once and its handle kept: a second page opened meanwhile waits
    // for the same run. A failure is logged and ends the task normally, so later pages find it
    // finished and load without waiting.
    if (!m_blockerPreparation.isValid()) {
        m_blockerPreparation = TaskHandle<>::spawn([self, &blocking](CancelToken) -> Task<> {
            try {
                co_await blocking.prepare();
            } catch (const std::exception &error) {
                qWarning("pelko: the content blocker's preparation failed: %s", error.what());
            }
            if (self)
                self->setLoadedBeforeBlocker(false);
        });
    }
    if (m_blockerPreparation.isFinished())
        co_return;
    // A blocker whose stored rules take long (a slow disk, a compilation) does not keep the
    // page blank: it loads after a few seconds, and the toolbar says that it is not filtered.
    const TaskHandle<> preparation = m_blockerPreparation;
    // Opened by whichever comes first, the end of the preparation or the timer. With the default
    // limit of 3000 ms, a preparation of 800 ms holds the page for 800 ms and one of 5 s holds it
    // for 3 s. Both sides own a copy of the latch, so the later one can still open it after this
    // coroutine has returned.
    const Latch done;
    const TaskHandle<> joined = TaskHandle<>::spawn([preparation, done](CancelToken) -> Task<> {
        co_await preparation.join();
        done.open();
    });
    QTimer::singleShot(m_services.blockerWait, [done] { done.open(); });
    co_await done;
    // The preparation is still running here only when the timer ended the wait; its own task
    // clears the flag later.
    if (self && !preparation.isFinished())
        self->setLoadedBeforeBlocker(true);
}

void BrowserModel::setLoadedBeforeBlocker(bool value)
{
    if (m_loadedBeforeBlocker == value)
        return;
    m_loadedBeforeBlocker = value;
    emit loadedBeforeBlockerChanged();
}

Task<> BrowserModel::waitForOpen()
{
    if (m_opens.isEmpty())
        co_return;
    // A copy, because an open() during the join may remove or move the entries of m_opens.
    const TaskHandle<> last = m_opens.last();
    co_await last.join();
}

void BrowserModel::goBack()
{
    dismissPageDialog();
    BrowserWebView *view = existingWebView();
    // The error view is not a step in the view's history. Going back from it only clears the error
    // and shows the page the view still holds, or the start page when it holds none.
    if (m_failedURL) {
        setFailedURL(std::nullopt);
        if (view && !view->url().isEmpty())
            syncFromWebView();
        else
            showStart();
        return;
    }
    if (view && view->canGoBack() && !m_isShowingStart)
        view->goBack();
    else
        showStart();
}

void BrowserModel::showStart()
{
    // The page stays loaded behind the start page, silent.
    if (!m_isShowingStart)
        pauseMedia();
    setShowingStart(true);
    syncFromWebView();
    refreshSignedInSitesSoon();
}

void BrowserModel::pauseMedia()
{
    if (!m_webView)
        return;
    m_webView->runScript(MediaPause::pauseScript(), [](std::optional<QVariant>) {});
    // Sound that no media element plays (a script's own audio) is silenced too.
    m_webView->setAudioMuted(true);
}

void BrowserModel::resumeSound()
{
    // A page behind the start page stays muted, even when the browser itself comes back into
    // sight.
    if (m_webView && !m_isShowingStart)
        m_webView->setAudioMuted(false);
}

void BrowserModel::goForward()
{
    dismissPageDialog();
    BrowserWebView *view = existingWebView();
    if (!view)
        return;
    // The page behind the start page is uncovered as it is, without a load, so its detection has
    // to be started by hand here.
    if (m_isShowingStart && !view->url().isEmpty()) {
        setShowingStart(false);
        syncFromWebView();
        detectOnPageChange();
        return;
    }
    if (!m_isShowingStart)
        view->goForward();
}

void BrowserModel::reloadOrStop()
{
    dismissPageDialog();
    BrowserWebView *view = existingWebView();
    if (m_isLoading) {
        if (view)
            view->stop();
        return;
    }
    if (m_failedURL) {
        open(*m_failedURL);
        return;
    }
    if (!view)
        return;
    // A reload keeps the address, so the address last examined is forgotten to have the page
    // examined again.
    m_detectedURL.reset();
    view->reload();
}

void BrowserModel::close()
{
    m_dialogs.pageLeft();
    setRefusedDownload({});
    if (m_webView) {
        // Without the handler, a question the page raises from here on is answered as cancelled.
        // The model disconnects before the view is destroyed, so no signal of the dying view
        // reaches it.
        m_webView->setDialogHandler({});
        m_webView->stop();
        m_webView->disconnect(this);
        m_webView.reset();
        emit webViewChanged();
    }
    clearDetection();
    m_pageVideos.reset();
    m_sightings.clear();
    resetPreviews();
    setFailedURL(std::nullopt);
    setShowingStart(true);
    setURL(std::nullopt);
    setLoading(false);
    setProgress(0);
    setCanGoBack(false);
    setCanGoForward(false);
    // The pending sign-in survives the closing, so a login completed just before it can still lead
    // to the retry through this refresh.
    refreshSignedInSitesSoon();
}

void BrowserModel::setBlockingForPage(bool on)
{
    BrowserWebView *view = existingWebView();
    if (!view || view->url().isEmpty() || !m_services.blocking)
        return;
    const QUrl page = view->url();
    // The new choice is stored first, then applied, and the reload comes last, since what the page
    // has already loaded is not filtered afterwards.
    m_services.blocking->setBlocking(on, page);
    applyBlocking(page);
    view->reload();
}

} // namespace pelko
