/*
 * Serves a small test page and collects what the page reports about itself. The server's handler
 * notes each requested path under the mutex and signals when a report comes in; waitForReport()
 * runs an event loop until the report of its round is among the paths. The reports are read from
 * that same list of paths.
 */
#include "BlockerTestSite.h"

#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTimer>
#include <QtWebEngineQuick/qquickwebengineprofile.h>

#include <algorithm>

namespace pelko::test {

BlockerTestSite::BlockerTestSite(QByteArray filterList)
{
    m_server.setFallback([this, filterList](const HttpRequest &request) {
        QMutexLocker lock(&m_mutex);
        m_paths << request.path;
        if (request.path.startsWith(QLatin1String("/report"))) {
            // destroyed() serves as a ready-made signal here; nothing is destroyed. It must be
            // queued: a direct emission would run the slot of waitForReport() under the lock held
            // here, and report() would lock the same mutex again.
            QMetaObject::invokeMethod(&m_signal, [this] { emit m_signal.destroyed(); }, Qt::QueuedConnection);
            return HttpResponse::text(200, "ok");
        }
        if (request.path.startsWith(QLatin1String("/tracker/")))
            return HttpResponse::file(QByteArray::fromBase64("R0lGODlhAQABAAAAACw="), "image/gif");
        if (request.path.endsWith(QLatin1String(".txt")))
            return HttpResponse::text(200, filterList);
        // Takes what follows the first "=": "/page?r=3" gives "3".
        const QByteArray round = request.path.section(QLatin1Char('='), 1).toUtf8();
        return HttpResponse::text(200,
            "<!doctype html><html><body>"
            "<div class=\"sidebar-ad\" id=\"ad\">ad</div><img src=\"/tracker/pixel.gif?r=" + round + "\">"
            "<script>window.addEventListener('load', () => fetch('/report?r=" + round +
            "&hidden=' + (getComputedStyle(document.getElementById('ad')).display === 'none') +"
            "'&scriptlet=' + (window.__scriptlet || 'none')));</script>"
            "</body></html>", "text/html; charset=utf-8");
    });
}

QString BlockerTestSite::base() const { return m_server.url(QStringLiteral("/")).toString().chopped(1); }

QString BlockerTestSite::load(QQuickWebEngineProfile *profile, int round)
{
    QQmlApplicationEngine engine;
    // The properties must be set before loadData(), because the QML binds to them.
    engine.rootContext()->setContextProperty(QStringLiteral("webProfile"), profile);
    engine.rootContext()->setContextProperty(QStringLiteral("pageUrl"), page(round));
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Window
        import QtWebEngine
        Window {
            width: 320; height: 240; visible: true
            WebEngineView { anchors.fill: parent; profile: webProfile; url: pageUrl }
        })");
    // The engine is local, so the window stays open until the report is in or the wait has run
    // out.
    return waitForReport(round);
}

QString BlockerTestSite::waitForReport(int round)
{
    // The closing "&" keeps round 1 from matching the report of round 10.
    const QString prefix = QStringLiteral("/report?r=%1&").arg(round);
    QEventLoop loop;
    QObject::connect(&m_signal, &QObject::destroyed, &loop, [&] {
        if (!report(prefix).isEmpty())
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // The report may have come before the connection was made, so it is looked up first. One that
    // comes after this check is still delivered, since its signal waits in the event queue.
    if (report(prefix).isEmpty())
        loop.exec();
    return report(prefix);
}

bool BlockerTestSite::requested(const QString &prefix)
{
    QMutexLocker lock(&m_mutex);
    return std::any_of(m_paths.begin(), m_paths.end(), [&](const QString &path) { return path.startsWith(prefix); });
}

QString BlockerTestSite::report(const QString &prefix)
{
    QMutexLocker lock(&m_mutex);
    for (const QString &path : m_paths) {
        if (path.startsWith(prefix))
            return path.mid(prefix.size());
    }
    return {};
}

} // namespace pelko::test
