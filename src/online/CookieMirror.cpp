/*
 * Keeps a list of the cookies the web engine reports and decides when the initial load is over.
 * While loading, a single-shot timer runs, and a cookie that arrives restarts it; its timeout
 * calls markLoaded(), which emits loaded() and resumes waiting snapshots. Later changes only edit
 * the list and emit changed().
 */
#include "online/CookieMirror.h"

#include "online/WebEngineProfileBackend.h"

#include <QPointer>

#include <qcorosignal.h>

namespace pelko {
namespace {

constexpr int emptyStoreWaitMs = 500;
constexpr int quietAfterBatchMs = 50;

} // namespace

CookieMirror::CookieMirror(QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &CookieMirror::markLoaded);
}

void CookieMirror::attach(WebEngineProfileBackend &profile)
{
    // The callbacks are registered before the load is requested, so its first cookies are not
    // missed.
    profile.watchCookies(
        this,
        [this](const QNetworkCookie &cookie) {
            insert(cookie);
            if (!m_loaded)
                m_settle.start(quietAfterBatchMs);
        },
        [this](const QNetworkCookie &cookie) { remove(cookie); });
    profile.loadAllCookies();
    // With no cookie the load ends after 500 ms. Cookies at 120 and 150 ms each restart the timer
    // with 50 ms, so it ends at about 200 ms.
    m_settle.start(emptyStoreWaitMs);
}

void CookieMirror::insert(const QNetworkCookie &cookie)
{
    for (QNetworkCookie &held : m_cookies) {
        if (held.hasSameIdentifier(cookie)) {
            held = cookie;
            emit changed();
            return;
        }
    }
    m_cookies.append(cookie);
    emit changed();
}

void CookieMirror::remove(const QNetworkCookie &cookie)
{
    for (qsizetype i = 0; i < m_cookies.size(); ++i) {
        if (m_cookies.at(i).hasSameIdentifier(cookie) && m_cookies.at(i).value() == cookie.value()) {
            m_cookies.removeAt(i);
            emit changed();
            return;
        }
    }
}

void CookieMirror::clear()
{
    if (m_cookies.isEmpty())
        return;
    m_cookies.clear();
    emit changed();
}

void CookieMirror::markLoaded()
{
    m_settle.stop();
    if (m_loaded)
        return;
    m_loaded = true;
    emit loaded();
}

Task<QList<QNetworkCookie>> CookieMirror::snapshot(CookieMirror *mirror)
{
    QPointer<CookieMirror> guard(mirror);
    // loaded() is emitted once in the mirror's life, so waiting for it after the load would never
    // end.
    if (guard && !guard->isLoaded())
        co_await qCoro(guard.data(), &CookieMirror::loaded);
    co_return guard ? guard->cookies() : QList<QNetworkCookie>{};
}

} // namespace pelko
