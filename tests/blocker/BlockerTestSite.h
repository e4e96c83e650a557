#pragma once

#include "support/LoopbackServer.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QUrl>

class QQuickWebEngineProfile;

namespace pelko::test {

// A loopback site for the blocker in a real web engine. Its page reports, once loaded, whether
// its ad box is hidden and whether a scriptlet ran; its tracker image and the report carry the
// round number so that no cache answers for the server. Any path ending in ".txt" serves the
// filter list given, so the site can also stand for the filter lists' hosts.
class BlockerTestSite {
public:
    explicit BlockerTestSite(QByteArray filterList = {});

    QUrl page(int round) const { return m_server.url(QStringLiteral("/page?r=%1").arg(round)); }
    // The address without its final "/", as the filter lists' base is given.
    QString base() const;

    // Loads the page of the round in a web view of the profile and returns what it reported.
    QString load(QQuickWebEngineProfile *profile, int round);
    // What the page of the round reported once it loaded anywhere (empty after 60 s).
    QString waitForReport(int round);
    bool requested(const QString &prefix);

private:
    QString report(const QString &prefix);

    LoopbackServer m_server;
    QMutex m_mutex;
    QStringList m_paths;
    QObject m_signal;
};

} // namespace pelko::test
