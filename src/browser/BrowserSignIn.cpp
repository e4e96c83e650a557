// Sign-in for a download that needs one, the sites the browser is signed in to, and clearing
// the browser's login data.
#include "browser/BrowserModel.h"

#include "common/Logging.h"
#include "online/BrowserCookies.h"
#include "online/SiteClassification.h"
#include "online/SiteHosts.h"

#include <QCoreApplication>
#include <QUrlQuery>

#include <algorithm>

namespace pelko {
namespace {

// Coroutines of their own, holding their arguments: a capturing lambda's coroutine would
// read its captures from a closure that may be gone when it resumes.
Task<QSet<QString>> signedInSitesOf(QPointer<BrowserCookies> cookies)
{
    // The services hold the cookies weakly. Once those are gone the answer is an empty set, which
    // reads as signed in nowhere.
    if (!cookies)
        co_return QSet<QString>{};
    Task<QSet<QString>> sites = cookies->loggedInSites();
    co_return co_await std::move(sites);
}

Task<> clearWebsiteDataOf(QPointer<BrowserCookies> cookies)
{
    if (!cookies)
        co_return;
    Task<> cleared = cookies->clearWebsiteData();
    co_await std::move(cleared);
}

} // namespace

QStringList BrowserModel::signedInSiteList() const
{
    QStringList sites(m_signedInSites.begin(), m_signedInSites.end());
    // A QSet has no dependable order; sorting gives the same list for the same sites.
    std::sort(sites.begin(), sites.end());
    return sites;
}

QUrl BrowserModel::signInPage(const QString &site, const QUrl &address)
{
    const auto page = [](QLatin1String host, const QString &path, const QUrlQuery &query = {}) {
        QUrl url;
        url.setScheme(QStringLiteral("https"));
        url.setHost(host);
        url.setPath(path);
        url.setQuery(query);
        return url;
    };
    if (site == SiteHosts::youtube) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("service"), QStringLiteral("youtube"));
        // addQueryItem() expects a value that is already encoded and would leave the colon and
        // slashes as they are. Encoded first, "://" travels as "%3A%2F%2F" and the address stays
        // one value inside the query.
        query.addQueryItem(QStringLiteral("continue"),
                           QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("https://www.youtube.com/"))));
        return page(SiteHosts::googleAccounts, QStringLiteral("/ServiceLogin"), query);
    }
    if (site == SiteHosts::bilibili)
        return page(SiteHosts::bilibiliPassport, QStringLiteral("/login"));
    return address;
}

void BrowserModel::signIn(std::shared_ptr<PipelineJob> job, const QString &address)
{
    const QUrl url(address);
    // Returns before anything is stored, so a bad address leaves an earlier pending sign-in in
    // place.
    if (!url.isValid() || url.host(QUrl::FullyEncoded).isEmpty())
        return;
    // The key has to match the entries of the signed-in set exactly, hence the ASCII form of the
    // host in lower case, reduced to its base domain.
    const QString site = SiteClassification::baseDomain(url.host(QUrl::FullyEncoded).toLower());
    // Stored before the page opens, so that a refresh during the sign-in already finds the job.
    setPendingSignIn(PendingSignIn{std::move(job), site});
    open(signInPage(site, url));
}

Task<> BrowserModel::refreshSignedInSites()
{
    QPointer<BrowserModel> self(this);
    QSet<QString> sites;
    // While no profile is connected the set stays empty, which also clears the sites known before.
    if (m_services.signedInSites)
        sites = co_await m_services.signedInSites();
    if (!self)
        co_return;
    // From here to the retry nothing suspends: a pending sign-in is retried by one refresh only.
    self->setSignedInSites(std::move(sites));
    // A copy, since clearing the member below would otherwise take the job away before it is
    // handed over.
    const std::optional<PendingSignIn> pending = self->m_pendingSignIn;
    // Sites outside loginSites() are not retried from here, even when listed as signed in; their
    // job waits for retryPendingSignIn().
    if (!pending || !SiteClassification::loginSites().contains(pending->site) || !self->m_signedInSites.contains(pending->site))
        co_return;
    // Cleared before the retry: if the job stops for a sign-in again at once and calls signIn(),
    // its new entry is not wiped out.
    self->setPendingSignIn(std::nullopt);
    qCInfo(lcBrowser) << "signed in to" << pending->site << "- the download is retried";
    if (self->m_services.retry)
        self->m_services.retry(pending->job);
}

void BrowserModel::refreshSignedInSitesSoon()
{
    // Cookie changes come in bursts: one refresh after each burst.
    if (!m_refreshSoon.isActive())
        m_refreshSoon.start(0);
}

void BrowserModel::followCookies(BrowserCookies &cookies)
{
    QPointer<BrowserCookies> source(&cookies);
    m_services.signedInSites = [source] { return signedInSitesOf(source); };
    m_services.clearWebsiteData = [source] { return clearWebsiteDataOf(source); };
    connect(&cookies, &BrowserCookies::changed, this, &BrowserModel::refreshSignedInSitesSoon);
    // The first read is asked for here and does not wait for the store to change, as cookies may
    // be there already.
    refreshSignedInSitesSoon();
}

BrowserQuestion BrowserModel::clearLoginDataQuestion()
{
    const auto t = [](const char *source) { return QCoreApplication::translate("Browser", source); };
    // The order is that of the fields of BrowserQuestion: title, message, confirming button,
    // cancelling button.
    return {t("清除内置浏览器的登录信息？"), t("所有网站都会退出登录，浏览记录和缓存也会一起清掉。"), t("清除"), t("取消")};
}

void BrowserModel::clearLoginData()
{
    QPointer<BrowserModel> self(this);
    m_clearing = TaskHandle<>::spawn([self](CancelToken) -> Task<> {
        if (self)
            co_await self->runClearLoginData();
    });
}

Task<> BrowserModel::runClearLoginData()
{
    QPointer<BrowserModel> self(this);
    // Without a way to ask the user nothing is cleared; a missing confirmation does not count as
    // consent.
    if (!m_services.confirm)
        co_return;
    const bool confirmed = co_await m_services.confirm(clearLoginDataQuestion());
    // Looked at only after the answer, because the model may have gone, or the profile arrived,
    // while the question was open.
    if (!self || !confirmed || !self->m_services.clearWebsiteData)
        co_return;
    co_await self->m_services.clearWebsiteData();
    // Reads the sites again right after the clearing, so the list follows without waiting for a
    // cookie change.
    if (self)
        co_await self->refreshSignedInSites();
}

Task<> BrowserModel::waitForClearLoginData()
{
    if (!m_clearing)
        co_return;
    // A copy, because another clearLoginData() during the join replaces m_clearing. The join then
    // still covers the run that was current when the wait began.
    const TaskHandle<> clearing = *m_clearing;
    co_await clearing.join();
}

void BrowserModel::retryPendingSignIn()
{
    // Empty when a refresh has already retried the job. Both ways take the job out of the member
    // before handing it over, so it goes back once, whichever comes first.
    const std::optional<PendingSignIn> pending = m_pendingSignIn;
    if (!pending)
        return;
    setPendingSignIn(std::nullopt);
    if (m_services.retry)
        m_services.retry(pending->job);
}

void BrowserModel::setPendingSignIn(std::optional<PendingSignIn> value)
{
    m_pendingSignIn = std::move(value);
    emit pendingSignInChanged();
}

void BrowserModel::setSignedInSites(QSet<QString> value)
{
    // Refreshes follow every burst of cookie changes, and most leave the sites as they were;
    // comparing first spares the views a needless signal.
    if (m_signedInSites == value)
        return;
    m_signedInSites = std::move(value);
    emit signedInSitesChanged();
}

} // namespace pelko
