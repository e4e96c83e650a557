#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "async/TaskHandle.h"
#include "browser/BrowserDetection.h"
#include "browser/MediaSniffer.h"
#include "browser/PageDialogs.h"
#include "browser/VideoPreviewer.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QVariantMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class BrowserBlocking;
class BrowserCookies;
class BrowserWebView;
class PipelineJob;

// A question put to the user with a confirming and a cancelling button.
struct BrowserQuestion {
    QString title;
    QString message;
    QString confirm;
    QString cancel;
};

// What the browser model works with; every part may come later (the web engine's parts
// start after the first window) or stay absent in a test.
struct BrowserModelServices {
    using ViewFactory = std::function<std::unique_ptr<BrowserWebView>()>;
    // The yt-dlp probe of a page with the browser's cookies; empty when it fails.
    using PageProbe = std::function<Task<QList<FoundVideo>>(QUrl page, CancelToken token)>;

    ViewFactory makeView;
    BrowserBlocking *blocking = nullptr;
    PageProbe probe;
    std::function<QString()> proxySetting;
    std::function<void(const QString &)> applyProxy;
    // A found video's picture and duration.
    using PreviewLoader = std::function<Task<VideoPreviewer::Result>(FoundVideo video, CancelToken token)>;
    PreviewLoader loadPreview;
    // The login data of the browser's profile: the sites signed in by their cookies, and
    // removing every website data type. Empty and nothing until the profile exists.
    std::function<Task<QSet<QString>>()> signedInSites;
    std::function<Task<>()> clearWebsiteData;
    // Hands a job that waited for a sign-in back to the job runner.
    std::function<void(const std::shared_ptr<PipelineJob> &)> retry;
    // Asks the user; true when the confirming button closed the question.
    std::function<Task<bool>(BrowserQuestion)> confirm;
    // How long a page waits for the blocker's preparation at most; it then loads without the
    // rules that are not in yet.
    std::chrono::milliseconds blockerWait{3000};
};

// The built-in browser: its one web view (made on first use, dropped by close()), what the
// browser shows (the start page, a page, or the error view of a failed page), the page's
// videos found from its address, a page check, the yt-dlp probe and the sniffed media, and
// the navigation the toolbar drives. Created once by the environment. Main thread; its
// tasks hold it weakly.
class BrowserModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isShowingStart READ isShowingStart NOTIFY isShowingStartChanged)
    // Empty when absent (the start page).
    Q_PROPERTY(QUrl url READ urlValue NOTIFY urlChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY canGoForwardChanged)
    Q_PROPERTY(QUrl failedURL READ failedURLValue NOTIFY failedURLChanged)
    Q_PROPERTY(int failureCode READ failureCode NOTIFY failedURLChanged)
    // The detection's raw value: "found", "idle", "searching", "none", "protected".
    Q_PROPERTY(QString detectionKind READ detectionKind NOTIFY detectionChanged)
    Q_PROPERTY(int foundCount READ foundCount NOTIFY detectionChanged)
    // The web view's item while there is a web view.
    Q_PROPERTY(QObject *viewItem READ viewItem NOTIFY webViewChanged)
    // The content blocker whose lists and sites the toolbar's shield shows; none until it exists.
    Q_PROPERTY(QObject *blocker READ blocker NOTIFY blockerChanged)
    Q_PROPERTY(bool hasPendingSignIn READ hasPendingSignIn NOTIFY pendingSignInChanged)
    Q_PROPERTY(QStringList signedInSites READ signedInSiteList NOTIFY signedInSitesChanged)
    // The last pop-up the page asked for without a click or key of the user, held back; empty
    // when none since the page began loading.
    Q_PROPERTY(QUrl blockedPopup READ blockedPopup NOTIFY blockedPopupChanged)
    // The page's questions and sign-ins, shown over the page.
    Q_PROPERTY(pelko::PageDialogs *dialogs READ dialogs CONSTANT)
    // The name of the last file the page wanted to download that is no video, refused; empty
    // when none since the page began loading.
    Q_PROPERTY(QString refusedDownload READ refusedDownload NOTIFY refusedDownloadChanged)
    // A page loaded before the blocker's rules were ready; false again once they are.
    Q_PROPERTY(bool loadedBeforeBlocker READ loadedBeforeBlocker NOTIFY loadedBeforeBlockerChanged)

public:
    using Sighting = MediaSniffer::Sighting;
    using ViewFactory = BrowserModelServices::ViewFactory;
    using PageProbe = BrowserModelServices::PageProbe;
    using Services = BrowserModelServices;

    struct Preview {
        std::optional<QByteArray> image;
        std::optional<double> duration;
        bool isLoading = true;
        bool operator==(const Preview &) const = default;
    };

    // A download job that stopped for a sign-in, and the site key of its address.
    struct PendingSignIn {
        std::shared_ptr<PipelineJob> job;
        QString site;
    };

    struct PageSighting {
        QUrl page;
        Sighting sighting;
    };

    // A page cannot flood the model: sightings beyond this many per page are dropped.
    static constexpr int maxSightingsPerPage = 512;
    static constexpr int previewsAtOnce = 3;
    // Previews made per page load at most; later videos get none.
    static constexpr int maxPreviewsPerPage = 64;
    // The page check: is there anything video-like on the page at all?
    static const QString &pageCheckScript();

    explicit BrowserModel(Services services = {}, QObject *parent = nullptr);
    ~BrowserModel() override;

    void setViewFactory(ViewFactory factory) { m_services.makeView = std::move(factory); }
    void setBlocking(BrowserBlocking *blocking);
    void setProbe(PageProbe probe) { m_services.probe = std::move(probe); }
    void setConfirmation(std::function<Task<bool>(BrowserQuestion)> confirm) { m_services.confirm = std::move(confirm); }
    QObject *blocker() const { return m_blocker; }
    void setBlocker(QObject *blocker)
    {
        m_blocker = blocker;
        emit blockerChanged();
    }

    bool isShowingStart() const { return m_isShowingStart; }
    const std::optional<QUrl> &url() const { return m_url; }
    QUrl urlValue() const { return m_url.value_or(QUrl()); }
    bool isLoading() const { return m_isLoading; }
    double progress() const { return m_progress; }
    bool canGoBack() const { return m_canGoBack; }
    bool canGoForward() const { return m_canGoForward; }
    const std::optional<QUrl> &failedURL() const { return m_failedURL; }
    QUrl failedURLValue() const { return m_failedURL.value_or(QUrl()); }
    int failureCode() const { return m_failureCode; }
    const BrowserDetection &detection() const { return m_detection; }
    QString detectionKind() const;
    int foundCount() const { return int(m_detection.videos.size()); }
    const QList<PageSighting> &sightings() const { return m_sightings; }
    const std::optional<QUrl> &detectedURL() const { return m_detectedURL; }
    QObject *viewItem() const;
    // The title of the page shown, empty without one.
    QString pageTitle() const;
    const QHash<QString, Preview> &previews() const { return m_previews; }
    int runningPreviews() const { return int(m_previewTasks.size()); }
    // For the views: "image" (a data URL, or empty), "duration" (seconds, or absent) and "isLoading".
    Q_INVOKABLE QVariantMap previewOf(const QString &url) const;

    // The web view, made when missing (null without a factory).
    BrowserWebView *webView();
    BrowserWebView *existingWebView() const { return m_webView.get(); }
    // Resolves once the last open() started its load (or was dropped); for tests.
    Task<> waitForOpen();

    // Navigation.
    Q_INVOKABLE void submit(const QString &text);
    Q_INVOKABLE void open(const QUrl &url);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    Q_INVOKABLE void reloadOrStop();
    Q_INVOKABLE void close();
    Q_INVOKABLE void showStart();
    Q_INVOKABLE void setBlockingForPage(bool on);
    QUrl blockedPopup() const { return m_blockedPopup; }
    PageDialogs *dialogs() { return &m_dialogs; }
    QString refusedDownload() const { return m_refusedDownload; }
    bool loadedBeforeBlocker() const { return m_loadedBeforeBlocker; }
    // Opens the held-back pop-up as the next page; Back returns to the page that wanted it.
    Q_INVOKABLE void openBlockedPopup();
    // Pauses the media of every frame of the page and mutes it, for while it is out of sight;
    // its sound comes back when it shows again, its media stay paused. Makes no web view.
    Q_INVOKABLE void pauseMedia();
    void resumeSound();

    void applyBlocking(const std::optional<QUrl> &url);
    void syncFromWebView();
    // A failed load with the browser's error code (LoadFailure).
    void handleLoadFailure(int browserCode, const std::optional<QUrl> &url);

    // Detection.
    void detectOnPageChange();
    void updateDetection();
    void receiveSighting(const Sighting &sighting);

    // Sign-in.
    const std::optional<PendingSignIn> &pendingSignIn() const { return m_pendingSignIn; }
    bool hasPendingSignIn() const { return m_pendingSignIn.has_value(); }
    const QSet<QString> &signedInSites() const { return m_signedInSites; }
    QStringList signedInSiteList() const;
    // The page that signs in to `site`: the Google account page for YouTube, bilibili's
    // passport, else the job's own address.
    static QUrl signInPage(const QString &site, const QUrl &address);
    // Remembers the job and its site (replacing an earlier one, which is not retried) and opens
    // the site's sign-in page; an address without host does nothing.
    void signIn(std::shared_ptr<PipelineJob> job, const QString &address);
    // Reads the signed-in sites; a pending sign-in whose site is among them is retried once.
    Task<> refreshSignedInSites();
    // The same, started from the event loop: cookie changes, the page coming on screen.
    Q_INVOKABLE void refreshSignedInSitesSoon();
    // Asks the user first; on "清除", signs the browser out of every site and clears its data.
    Q_INVOKABLE void clearLoginData();
    Task<> waitForClearLoginData();
    // The banner's retry: the pending job, if any still is, goes back to the job runner.
    Q_INVOKABLE void retryPendingSignIn();
    static BrowserQuestion clearLoginDataQuestion();
    // The profile's cookies, once it exists: the signed-in sites are read from them and
    // refreshed after every change of the store; clearing removes their website data.
    void followCookies(BrowserCookies &cookies);

    // Previews.
    void enqueuePreviews(const QList<FoundVideo> &videos);
    void startPreviews();
    void resetPreviews();

signals:
    void blockerChanged();
    void isShowingStartChanged();
    void urlChanged();
    void isLoadingChanged();
    void progressChanged();
    void canGoBackChanged();
    void canGoForwardChanged();
    void failedURLChanged();
    void detectionChanged();
    void webViewChanged();
    void previewsChanged();
    // On every assignment of the pending sign-in, equal or not.
    void pendingSignInChanged();
    void signedInSitesChanged();
    // A page's pop-up was dropped by the pop-up rules.
    void popupBlocked(const QUrl &url);
    void blockedPopupChanged();
    void refusedDownloadChanged();
    void loadedBeforeBlockerChanged();

private:
    void attachView(BrowserWebView &view);
    // After its render process died; the next use of webView() makes a new one.
    void dropDeadView();
    void onNewWindow(const QUrl &target, bool userInitiated);
    void onDocumentReady(const QUrl &url);
    void setBlockedPopup(const QUrl &url);
    void onDownload(const QUrl &url, const QString &fileName, const QString &mimeType);
    void setRefusedDownload(const QString &fileName);
    // The user turns to the toolbar: a question of the page gives way.
    void dismissPageDialog() { m_dialogs.dismissForNavigation(); }
    bool decideNavigation(const QUrl &url, bool isMainFrame);
    void onLoadStarted(const QUrl &url);
    Task<> loadWhenPrepared(QUrl url, QPointer<BrowserWebView> view);
    // Waits for the blocker's preparation, but not beyond the services' limit.
    Task<> waitForBlocker(BrowserBlocking &blocking);
    void setLoadedBeforeBlocker(bool value);
    Task<> runDetection(QUrl page, CancelToken token);
    Task<QList<FoundVideo>> findVideos(QUrl page, CancelToken token);
    Task<std::optional<QVariant>> evaluate(QString source);
    void clearDetection();
    Task<> runPreview(FoundVideo video, int id, CancelToken token);

    void setShowingStart(bool value);
    void setURL(const std::optional<QUrl> &value);
    void setLoading(bool value);
    void setProgress(double value);
    void setCanGoBack(bool value);
    void setCanGoForward(bool value);
    void setFailedURL(const std::optional<QUrl> &value, int code = 0);
    void setDetection(BrowserDetection value);
    void setPendingSignIn(std::optional<PendingSignIn> value);
    void setSignedInSites(QSet<QString> value);
    Task<> runClearLoginData();

    Services m_services;
    QPointer<QObject> m_blocker;
    bool m_isShowingStart = true;
    std::optional<QUrl> m_url;
    bool m_isLoading = false;
    double m_progress = 0;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    std::optional<QUrl> m_failedURL;
    int m_failureCode = 0;
    BrowserDetection m_detection;
    std::unique_ptr<BrowserWebView> m_webView;
    std::optional<TaskHandle<>> m_detectionTask;
    std::optional<QUrl> m_detectedURL;
    // The detection of m_detectedURL began before the page had finished loading: a page that
    // showed no video by then is looked at again once it has.
    bool m_detectedWhileLoading = false;
    QUrl m_blockedPopup;
    QString m_refusedDownload;
    PageDialogs m_dialogs;
    std::optional<QList<FoundVideo>> m_pageVideos;
    QList<PageSighting> m_sightings;
    QList<TaskHandle<>> m_opens;
    TaskHandle<> m_blockerPreparation; // started by the first page
    bool m_loadedBeforeBlocker = false;
    QHash<QString, Preview> m_previews;
    QList<FoundVideo> m_previewQueue;
    QHash<int, TaskHandle<>> m_previewTasks;
    int m_nextPreview = 0;
    std::optional<PendingSignIn> m_pendingSignIn;
    QSet<QString> m_signedInSites;
    QTimer m_refreshSoon;
    std::optional<TaskHandle<>> m_clearing;
};

} // namespace pelko
