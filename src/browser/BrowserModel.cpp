#include "browser/BrowserModel.h"

#include "async/Latch.h"
#include "browser/BrowserAddress.h"
#include "browser/BrowserBlocking.h"
#include "browser/BrowserWebView.h"
#include "browser/LoadFailure.h"
#include "common/Logging.h"

#include <QFileInfo>

#include <cmath>

namespace pelko {

const QString &BrowserModel::pageCheckScript()
{
    static const QString script = QStringLiteral(
        "document.querySelector('video, iframe[src], embed, meta[property=\"og:video\"], "
        "meta[property=\"og:video:url\"]') !== null");
    return script;
}

BrowserModel::BrowserModel(Services services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    setBlocking(m_services.blocking);
    m_refreshSoon.setSingleShot(true);
    connect(&m_refreshSoon, &QTimer::timeout, this, [this] { refreshSignedInSites(); });
}

BrowserModel::~BrowserModel()
{
    if (m_services.blocking)
        m_services.blocking->setOnRulesChange({});
}

void BrowserModel::setBlocking(BrowserBlocking *blocking)
{
    if (m_services.blocking && m_services.blocking != blocking)
        m_services.blocking->setOnRulesChange({});
    m_services.blocking = blocking;
    if (!blocking)
        return;
    // The new rules apply to the page shown; the page is not reloaded.
    QPointer<BrowserModel> self(this);
    blocking->setOnRulesChange([self] {
        if (!self)
            return;
        BrowserWebView *view = self->existingWebView();
        self->applyBlocking(view && !view->url().isEmpty() ? std::optional<QUrl>(view->url()) : std::nullopt);
    });
}

QString BrowserModel::detectionKind() const
{
    return rawValue(m_detection.kind);
}

QObject *BrowserModel::viewItem() const
{
    return m_webView ? m_webView->item() : nullptr;
}

QString BrowserModel::pageTitle() const
{
    return m_webView && !m_isShowingStart ? m_webView->title() : QString();
}

BrowserWebView *BrowserModel::webView()
{
    if (m_webView)
        return m_webView.get();
    if (!m_services.makeView)
        return nullptr;
    m_webView = m_services.makeView();
    if (!m_webView)
        return nullptr;
    attachView(*m_webView);
    emit webViewChanged();
    return m_webView.get();
}

void BrowserModel::attachView(BrowserWebView &view)
{
    connect(&view, &BrowserWebView::stateChanged, this, &BrowserModel::syncFromWebView);
    connect(&view, &BrowserWebView::loadStarted, this, &BrowserModel::onLoadStarted);
    connect(&view, &BrowserWebView::loadFinished, this, &BrowserModel::syncFromWebView);
    connect(&view, &BrowserWebView::loadFailed, this, [this](const QUrl &url, int engineCode) {
        const std::optional<int> code = LoadFailure::browserCode(engineCode);
        if (code)
            handleLoadFailure(*code, url.isEmpty() ? std::nullopt : std::optional<QUrl>(url));
        else
            syncFromWebView();
    });
    connect(&view, &BrowserWebView::newWindowRequested, this, &BrowserModel::onNewWindow);
    connect(&view, &BrowserWebView::documentReady, this, &BrowserModel::onDocumentReady);
    connect(&view, &BrowserWebView::downloadRefused, this, &BrowserModel::onDownload);
    connect(&view, &BrowserWebView::scriptMessage, this, [this](const QVariant &body) {
        if (const std::optional<Sighting> sighting = MediaSniffer::decode(body))
            receiveSighting(*sighting);
    });
    connect(&view, &BrowserWebView::consoleMessage, this, [this](const QString &message) {
        if (const std::optional<Sighting> sighting = MediaSniffer::decodeConsoleMessage(message))
            receiveSighting(*sighting);
    });
    connect(&view, &BrowserWebView::renderProcessGone, this, [this] {
        // The page is dead: the error view offers to load it again.
        const QUrl shown = m_webView ? m_webView->url() : QUrl();
        const std::optional<QUrl> page = !shown.isEmpty() ? std::optional<QUrl>(shown) : m_url;
        qCInfo(lcBrowser) << "the page's render process is gone:" << page.value_or(QUrl());
        handleLoadFailure(LoadFailure::renderProcessGone, page);
        dropDeadView();
    });
    QPointer<BrowserModel> self(this);
    view.setDialogHandler([self](PageDialogRequest request) {
        if (self)
            self->m_dialogs.ask(std::move(request));
        else if (request.answer)
            request.answer(false, {}, {});
    });
    view.setNavigationPolicy([self](const QUrl &url, bool isMainFrame) {
        return self && self->decideNavigation(url, isMainFrame);
    });
}

void BrowserModel::dropDeadView()
{
    // The engine sends the profile's page scripts (the blocker's hiding and scriptlets) to a
    // render process once; the one it starts in place of a dead one never gets them. A new view
    // has a process of its own, so the next page is blocked as before. The dead view goes once
    // its own signal has returned.
    if (!m_webView)
        return;
    m_webView->disconnect(this);
    m_webView->setDialogHandler({});
    m_dialogs.pageLeft();
    m_webView.release()->deleteLater();
    emit webViewChanged();
}

bool BrowserModel::decideNavigation(const QUrl &url, bool isMainFrame)
{
    if (!BrowserAddress::allowsNavigation(url)) {
        qCInfo(lcBrowser) << "refused a navigation to" << url.scheme() << "address";
        return false;
    }
    if (isMainFrame)
        applyBlocking(url);
    return true;
}

void BrowserModel::onLoadStarted(const QUrl &url)
{
    m_sightings.clear();
    resetPreviews();
    setBlockedPopup({});
    setRefusedDownload({});
    // The questions of the page that was left go with it.
    m_dialogs.pageLeft(url);
    // The page now loading offers what it shows itself, not the videos of the one before.
    clearDetection();
    syncFromWebView();
}

void BrowserModel::onDocumentReady(const QUrl &url)
{
    // A page whose images, frames or media keep it loading is looked at once its document is
    // there, not only when everything has arrived.
    BrowserWebView *view = existingWebView();
    if (view && view->isLoading() && view->url() == url)
        detectOnPageChange();
}

void BrowserModel::onNewWindow(const QUrl &target, bool userInitiated)
{
    BrowserWebView *view = existingWebView();
    if (!view || target.isEmpty() || !BrowserAddress::allowsNavigation(target))
        return;
    const QUrl opener = view->url();
    BrowserBlocking *blocking = m_services.blocking;
    const bool openerUnblocked = !opener.isEmpty() && blocking && !blocking->isBlocking(opener);
    if (!openerUnblocked && blocking &&
        blocking->blocksPopup(target, opener.isEmpty() ? std::nullopt : std::optional<QUrl>(opener))) {
        emit popupBlocked(target);
        return;
    }
    // A page that opens windows by itself (as it loads, on a timer) would replace itself with
    // them: only a click or key of the user opens one; the others wait behind the notice.
    if (!userInitiated) {
        qCInfo(lcBrowser) << "held back a pop-up opened without the user:" << target.host();
        setBlockedPopup(target);
        return;
    }
    // The pop-up becomes the next page of the one view, asked for by its opener (sites check
    // the Referer); back returns to the opener.
    view->openFromPage(target);
}

void BrowserModel::openBlockedPopup()
{
    BrowserWebView *view = existingWebView();
    const QUrl target = m_blockedPopup;
    setBlockedPopup({});
    // Loaded as the user's own navigation: one the page made without a click of its own would
    // be skipped by Back, and the page that held the pop-up could not be reached again.
    if (view && !target.isEmpty() && !m_isShowingStart && !m_failedURL) {
        applyBlocking(target);
        view->load(target);
    }
}

void BrowserModel::onDownload(const QUrl &url, const QString &fileName, const QString &mimeType)
{
    BrowserWebView *view = existingWebView();
    // A video file is offered as the page's video; anything else is not for this browser.
    const bool isVideo = mimeType.startsWith(QLatin1String("video/")) ||
                         QStringList{QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("webm"), QStringLiteral("mkv"),
                                     QStringLiteral("mov")}
                             .contains(QFileInfo(fileName).suffix().toLower());
    if (isVideo && view && BrowserAddress::allowsNavigation(url) && url.scheme().startsWith(QLatin1String("http"))) {
        receiveSighting({Sighting::Kind::File, url.toString(QUrl::FullyEncoded), view->url().toString(QUrl::FullyEncoded)});
        return;
    }
    qCInfo(lcBrowser) << "refused the download of a file that is no video:" << mimeType;
    setRefusedDownload(fileName.isEmpty() ? url.fileName() : fileName);
}

void BrowserModel::setRefusedDownload(const QString &fileName)
{
    if (m_refusedDownload == fileName)
        return;
    m_refusedDownload = fileName;
    emit refusedDownloadChanged();
}

void BrowserModel::setBlockedPopup(const QUrl &url)
{
    if (m_blockedPopup == url)
        return;
    m_blockedPopup = url;
    emit blockedPopupChanged();
}

void BrowserModel::applyBlocking(const std::optional<QUrl> &url)
{
    if (m_webView && m_services.blocking)
        m_services.blocking->applyFor(url);
}

void BrowserModel::syncFromWebView()
{
    BrowserWebView *view = existingWebView();
    if (!view)
        return;
    const QUrl shown = view->url();
    setURL(m_isShowingStart ? std::nullopt
           : m_failedURL    ? m_failedURL
           : shown.isEmpty() ? std::nullopt
                             : std::optional<QUrl>(shown));
    setLoading(!m_isShowingStart && view->isLoading());
    setProgress(view->progress());
    setCanGoBack(!m_isShowingStart);
    setCanGoForward(m_isShowingStart ? !shown.isEmpty() : view->canGoForward());
    if (m_isLoading)
        return;
    if (std::exchange(m_detectedWhileLoading, false) && m_detection.kind == BrowserDetection::Kind::None &&
        m_detectedURL == shown)
        m_detectedURL.reset(); // what it found half-loaded is not the whole page
    detectOnPageChange();
}

void BrowserModel::handleLoadFailure(int browserCode, const std::optional<QUrl> &url)
{
    if (url) {
        setFailedURL(url, browserCode);
        clearDetection();
    }
    syncFromWebView();
}

void BrowserModel::clearDetection()
{
    if (m_detectionTask)
        m_detectionTask->cancel();
    m_detectedURL.reset();
    m_detectedWhileLoading = false;
    setDetection(BrowserDetection::idle());
}

void BrowserModel::setShowingStart(bool value)
{
    if (std::exchange(m_isShowingStart, value) == value)
        return;
    if (!value)
        resumeSound();
    emit isShowingStartChanged();
}

void BrowserModel::setURL(const std::optional<QUrl> &value)
{
    if (m_url == value)
        return;
    m_url = value;
    emit urlChanged();
}

void BrowserModel::setLoading(bool value)
{
    if (std::exchange(m_isLoading, value) != value)
        emit isLoadingChanged();
}

void BrowserModel::setProgress(double value)
{
    if (m_progress == value && !std::isnan(value))
        return;
    m_progress = value;
    emit progressChanged();
}

void BrowserModel::setCanGoBack(bool value)
{
    if (std::exchange(m_canGoBack, value) != value)
        emit canGoBackChanged();
}

void BrowserModel::setCanGoForward(bool value)
{
    if (std::exchange(m_canGoForward, value) != value)
        emit canGoForwardChanged();
}

void BrowserModel::setFailedURL(const std::optional<QUrl> &value, int code)
{
    if (m_failedURL == value && m_failureCode == code)
        return;
    m_failedURL = value;
    m_failureCode = value ? code : 0;
    emit failedURLChanged();
}

void BrowserModel::setDetection(BrowserDetection value)
{
    if (m_detection == value)
        return;
    m_detection = std::move(value);
    emit detectionChanged();
}

} // namespace pelko
