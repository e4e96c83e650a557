/*
 * Derives what the browser page and its toolbar show from the browser, the pipeline's jobs and the
 * library, and passes chosen videos on to the download dialog through the navigation. The getters
 * compute on each read, and changes in the three sources are forwarded as one signal, changed. The
 * offer is the centre of it: each found video is marked by its jobs and films, the toolbar rules
 * turn the marks into one offer, and takeOffer acts on that same offer. Any of the services may be
 * absent; getters then fall back to an empty or default answer and actions do nothing.
 */
#include "BrowserPageModel.h"

#include "BrowserErrorText.h"
#include "SignInBannerText.h"
#include "browser/BrowserModel.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"
#include "shell/AppNavigation.h"

#include <QCoreApplication>

namespace pelko {

using Offer = BrowserToolbarRules::Offer;

BrowserPageModel::BrowserPageModel(QObject *parent) : QObject(parent) {}

void BrowserPageModel::setBrowser(BrowserModel *browser)
{
    if (m_browser == browser)
        return;
    if (m_browser)
        m_browser->disconnect(this);
    m_browser = browser;
    m_menu.setBrowser(browser);
    if (browser) {
        // These signals share one type, which lets a single loop connect them. The pending sign-in
        // is connected apart, because a change there also means following another job.
        for (auto signal : {&BrowserModel::isShowingStartChanged, &BrowserModel::urlChanged, &BrowserModel::isLoadingChanged,
                            &BrowserModel::failedURLChanged, &BrowserModel::detectionChanged, &BrowserModel::blockedPopupChanged,
                            &BrowserModel::refusedDownloadChanged, &BrowserModel::loadedBeforeBlockerChanged})
            connect(browser, signal, this, &BrowserPageModel::changed);
        connect(browser, &BrowserModel::pendingSignInChanged, this, &BrowserPageModel::followPendingJob);
    }
    // Called even for a null browser: it drops the connection to the former browser's job and
    // emits changed for the switch.
    followPendingJob();
}

void BrowserPageModel::followPendingJob()
{
    // The job is a separate object, so disconnecting from the browser does not end this
    // connection; its handle is kept for that. Without this step a job no longer waiting would go
    // on refreshing the banner. An empty handle is harmless here.
    disconnect(m_jobTitle);
    const auto &pending = m_browser ? m_browser->pendingSignIn() : std::nullopt;
    // The sign-in may be pending without a job, and then there is no title to follow.
    if (pending && pending->job)
        m_jobTitle = connect(pending->job.get(), &PipelineJob::titleChanged, this, &BrowserPageModel::changed);
    emit changed();
}

void BrowserPageModel::setPipeline(PipelineCoordinator *pipeline)
{
    if (m_pipeline == pipeline)
        return;
    if (m_pipeline)
        m_pipeline->disconnect(this);
    m_pipeline = pipeline;
    if (pipeline)
        connect(pipeline, &PipelineCoordinator::jobsChanged, this, &BrowserPageModel::changed);
    emit changed();
}

void BrowserPageModel::setLibrary(LibraryService *library)
{
    if (m_library == library)
        return;
    if (m_library)
        m_library->disconnect(this);
    m_library = library;
    if (library)
        connect(library, &LibraryService::itemsChanged, this, &BrowserPageModel::changed);
    emit changed();
}

QString BrowserPageModel::content() const
{
    // The start page wins over a failure, so an error left behind is not shown on top of it.
    if (!m_browser || m_browser->isShowingStart())
        return QStringLiteral("start");
    return m_browser->failedURL() ? QStringLiteral("error") : QStringLiteral("page");
}

QString BrowserPageModel::addressText() const
{
    return m_browser ? BrowserToolbarRules::displayText(m_browser->url()) : QString();
}

QString BrowserPageModel::fullAddress() const
{
    return m_browser && m_browser->url() ? m_browser->url()->toString(QUrl::FullyEncoded) : QString();
}

Offer BrowserPageModel::currentOffer() const
{
    if (!m_browser)
        return Offer::Nothing;
    // A snapshot of the page for the rules. The callback lets them ask about a video without
    // knowing the pipeline or the library.
    const BrowserToolbarRules::PageState state{m_browser->isShowingStart(), m_browser->failedURL().has_value(),
                                               m_browser->isLoading(), m_browser->url(), m_browser->detection()};
    return BrowserToolbarRules::offer(state, [this](const FoundVideo &video) { return downloadMark(video); });
}

// Jobs are looked at before the library, and the order of answers is Started, Failed, InLibrary,
// None. Any job state other than failed or cancelled counts as started.
BrowserToolbarRules::DownloadMark BrowserPageModel::downloadMark(const FoundVideo &video) const
{
    using Mark = BrowserToolbarRules::DownloadMark;
    bool failed = false;
    for (const JobPointer &job : m_pipeline ? m_pipeline->jobs() : QList<JobPointer>()) {
        for (const PipelineStep &step : job->steps()) {
            const auto *download = std::get_if<steps::Download>(&step);
            if (!download || download->request.url != video.url)
                continue;
            // A stopped job no longer downloads; a failed one says so until it is retried.
            if (job->state() == PipelineJob::State::Failed)
                failed = true;
            else if (job->state() != PipelineJob::State::Cancelled)
                return Mark::Started;
        }
    }
    if (failed)
        return Mark::Failed;
    return filmOf(video) ? Mark::InLibrary : Mark::None;
}

// Finds the library film that came from this video, by comparing source addresses in a normal
// form. Returns null when there is no library, no usable address or no match.
MediaItem::Ptr BrowserPageModel::filmOf(const FoundVideo &video) const
{
    if (!m_library)
        return nullptr;
    // Spellings of one address should compare equal: the path /a/../v/ with a fragment becomes /v.
    // The query is kept, so addresses that differ only there remain different.
    const auto normal = [](const QString &address) {
        return QUrl(address).adjusted(QUrl::RemoveFragment | QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
    };
    const QUrl wanted = normal(video.url);
    // An empty address would otherwise equal the normal form of any film whose own source address
    // is empty or invalid.
    if (wanted.isEmpty())
        return nullptr;
    // The one video of a page is that page's film once downloaded (it carries the page's address).
    const bool onlyVideo = m_browser && m_browser->url() && m_browser->detection().videos.size() == 1;
    // With two or more videos the page's address could not tell which of them the film is, so page
    // stays empty and is skipped in the comparison below.
    const QUrl page = onlyVideo ? normal(m_browser->url()->toString(QUrl::FullyEncoded)) : QUrl();
    for (const MediaItem::Ptr &item : m_library->items()) {
        if (item->sourceURL() && (normal(*item->sourceURL()) == wanted || (!page.isEmpty() && normal(*item->sourceURL()) == page)))
            return item;
    }
    return nullptr;
}

QString BrowserPageModel::offerTitle() const
{
    return BrowserToolbarRules::offerTitle(currentOffer(), m_browser ? m_browser->foundCount() : 0);
}

QString BrowserPageModel::reloadHelp() const
{
    return QCoreApplication::translate("Browser", m_browser && m_browser->isLoading() ? "停止" : "重新载入");
}

QString BrowserPageModel::reloadSymbol() const
{
    return m_browser && m_browser->isLoading() ? QStringLiteral("xmark") : QStringLiteral("arrow.clockwise");
}

QStringList BrowserPageModel::texts() const
{
    const auto t = [](const char *source) { return QCoreApplication::translate("Browser", source); };
    // The order must match the Text enum, whose values are used as indices into this list.
    return {t("后退"),
            t("前进"),
            t("关闭网页，回到起始页"),
            t("输入网址，或搜索"),
            t("打开有视频的网页"),
            t("在上方地址栏输入网址或搜索，然后点右上角「下载视频」。在这里登录过的网站，下载时会带上登录状态。"),
            t("打不开这个网页"),
            t("检查网络连接后再试一次。"),
            t("重试"),
            t("现在重试"),
            t("清除登录信息…"),
            t("仍然下载"),
            t("打开")};
}

// Built afresh for each of the four error properties, so they follow the browser's present failure
// code and address together.
BrowserErrorText BrowserPageModel::errorText() const
{
    return m_browser ? BrowserErrorText::of(m_browser->failureCode(), m_browser->failedURLValue()) : BrowserErrorText::of(0);
}

QString BrowserPageModel::errorSymbol() const
{
    return errorText().symbol;
}

QString BrowserPageModel::errorTitle() const
{
    return errorText().title;
}

QString BrowserPageModel::errorHint() const
{
    return errorText().hint;
}

QString BrowserPageModel::errorAction() const
{
    return errorText().action;
}

QString BrowserPageModel::popupNotice() const
{
    // A notice belongs to the web page, so this one and the two below stay empty while the start
    // page or the error view covers it.
    if (!m_browser || m_browser->blockedPopup().isEmpty() || content() != QLatin1String("page"))
        return {};
    return QCoreApplication::translate("Browser", "已阻止弹出窗口");
}

QString BrowserPageModel::downloadNotice() const
{
    if (!m_browser || content() != QLatin1String("page"))
        return {};
    return BrowserToolbarRules::refusedDownloadNotice(m_browser->refusedDownload());
}

QString BrowserPageModel::blockerNotice() const
{
    if (!m_browser || !m_browser->loadedBeforeBlocker() || content() != QLatin1String("page"))
        return {};
    return QCoreApplication::translate("Browser", "广告拦截规则仍在准备，此页暂未拦截");
}

void BrowserPageModel::openBlockedPopup()
{
    if (m_browser)
        m_browser->openBlockedPopup();
}

QString BrowserPageModel::signInBanner() const
{
    // Unlike the notices, the banner also shows over the error view; only the start page hides it.
    if (!m_browser || m_browser->isShowingStart() || !m_browser->pendingSignIn())
        return {};
    const BrowserModel::PendingSignIn &pending = *m_browser->pendingSignIn();
    // Without a job the title is passed as an empty string.
    return SignInBannerText::sentence(pending.site, pending.job ? pending.job->title() : QString());
}

void BrowserPageModel::takeOffer()
{
    if (!m_browser || !m_navigation)
        return;
    // Worked out again at the click rather than taken from the view, so the action fits the state
    // at this moment. An offer of nothing matches no branch below.
    const Offer offer = currentOffer();
    if (offer == Offer::InLibrary) {
        // The film is looked up once more to get its id. On an empty list value(0) gives a default
        // video instead of reading out of range.
        if (const MediaItem::Ptr film = filmOf(m_browser->detection().videos.value(0)))
            emit playerRequested(film->id().toString(QUuid::WithoutBraces));
        return;
    }
    if (offer == Offer::Started || offer == Offer::Failed) {
        const std::optional<SidebarItem> shown = m_navigation->sidebar();
        // The sidebar is changed only if it does not already show the whole library. A library
        // item without a scope counts as the whole, while a narrower scope is replaced because the
        // job might not be visible in it.
        if (!shown || !shown->isLibrary() || !shown->scope().value_or(LibraryScope::all()).isAll())
            m_navigation->setSidebar(SidebarItem::library());
        return;
    }
    if (offer == Offer::One) {
        // mid copies at most the first video and gives an empty list when there is none.
        requestDownload(m_browser->detection().videos.mid(0, 1));
    } else if (offer == Offer::Several) {
        // The callback holds a guarded pointer, so a choice made after this model is gone does
        // nothing.
        QPointer<BrowserPageModel> self(this);
        m_menu.show(m_browser->detection().videos, [self](const QList<FoundVideo> &picked) {
            if (self)
                self->requestDownload(picked);
        });
    }
}

void BrowserPageModel::downloadAnyway()
{
    // The offer is checked again, so a call in any other state, such as a download already
    // started, adds nothing.
    if (m_browser && currentOffer() == Offer::InLibrary)
        requestDownload(m_browser->detection().videos.mid(0, 1));
}

void BrowserPageModel::requestDownload(const QList<FoundVideo> &videos)
{
    if (!m_browser || !m_navigation)
        return;
    const std::optional<BrowserToolbarRules::DownloadHandOff> handOff =
        BrowserToolbarRules::handOff(m_browser->url(), videos, m_browser->pageTitle());
    // Without a hand-off the navigation is left untouched, including anything already pending
    // there.
    if (!handOff)
        return;
    // The addresses are set last, so whatever reacts to them finds the referer and the page
    // already in place. Keep this order.
    m_navigation->setPendingDownloadReferer(handOff->referer);
    m_navigation->setPendingDownloadPage(handOff->pageURL, handOff->pageTitle);
    m_navigation->setPendingDownload(handOff->urls);
}

void BrowserPageModel::retrySignIn()
{
    if (m_browser)
        m_browser->retryPendingSignIn();
}

void BrowserPageModel::clearLoginData()
{
    if (m_browser)
        m_browser->clearLoginData();
}

void BrowserPageModel::appeared()
{
    if (!m_browser)
        return;
    m_browser->resumeSound();
    m_browser->refreshSignedInSitesSoon();
}

void BrowserPageModel::retry()
{
    // Opens the address that failed, not the browser's current one, and does nothing once the
    // failure has been cleared.
    if (m_browser && m_browser->failedURL())
        m_browser->open(*m_browser->failedURL());
}

} // namespace pelko
