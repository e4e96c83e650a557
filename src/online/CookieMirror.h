#pragma once

#include "async/Task.h"

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QTimer>

namespace pelko {

class WebEngineProfileBackend;

// The web profile's cookie store cannot be listed, so this keeps a copy in the store's order,
// fed by its cookieAdded/cookieRemoved signals after one loadAllCookies(). A cookie with the
// identity (name, domain, path) of one already held replaces it in place. The initial load
// has no end signal: it counts as done once the first batch has gone quiet, or after a short
// wait when the store is empty. Main thread only.
class CookieMirror : public QObject {
    Q_OBJECT
public:
    explicit CookieMirror(QObject *parent = nullptr);

    // Starts mirroring the profile's cookie store (not owned; it must outlive the mirror's use
    // of it).
    void attach(WebEngineProfileBackend &profile);

    void insert(const QNetworkCookie &cookie);
    // Removes the held cookie of that identity and value; an older value (a cookie that was
    // overwritten meanwhile) removes nothing.
    void remove(const QNetworkCookie &cookie);
    void clear();

    const QList<QNetworkCookie> &cookies() const { return m_cookies; }
    bool isLoaded() const { return m_loaded; }
    void markLoaded();

    // The cookies once the initial load is done.
    static Task<QList<QNetworkCookie>> snapshot(CookieMirror *mirror);

signals:
    void loaded();
    void changed();

private:
    QList<QNetworkCookie> m_cookies;
    QTimer m_settle;
    bool m_loaded = false;
};

} // namespace pelko
