#include "blocker/ContentBlocker.h"
#include "blocker/WebContentBlocking.h"
#include "online/WebProfile.h"
#include "settings/UserDefaults.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTimer>
#include <QtWebEngineQuick/qquickwebengineprofile.h>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// The page reports, once loaded, whether its ad box is hidden; its tracker image and the
// report carry the round number so that no cache answers for the server.
class Site {
public:
    Site()
    {
        m_server.setFallback([this](const HttpRequest &request) {
            QMutexLocker lock(&m_mutex);
            m_paths << request.path;
            if (request.path.startsWith(QLatin1String("/report"))) {
                QMetaObject::invokeMethod(&m_signal, [this] { emit m_signal.destroyed(); }, Qt::QueuedConnection);
                return HttpResponse::text(200, "ok");
            }
            if (request.path.startsWith(QLatin1String("/tracker/")))
                return HttpResponse::file(QByteArray::fromBase64("R0lGODlhAQABAAAAACw="), "image/gif");
            const QByteArray round = request.path.section(QLatin1Char('='), 1).toUtf8();
            return HttpResponse::text(200,
                "<!doctype html><html><body>"
                "<div class=\"sidebar-ad\" id=\"ad\">ad</div><img src=\"/tracker/pixel.gif?r=" + round + "\">"
                "<script>window.addEventListener('load', () => fetch('/report?r=" + round +
                "&hidden=' + (getComputedStyle(document.getElementById('ad')).display === 'none')));</script>"
                "</body></html>", "text/html; charset=utf-8");
        });
    }

    QUrl page(int round) const { return m_server.url(QStringLiteral("/page?r=%1").arg(round)); }

    // Loads the page of the round in a web view of the profile and returns what it reported.
    QString load(QQuickWebEngineProfile *profile, int round)
    {
        QQmlApplicationEngine engine;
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
        const QString prefix = QStringLiteral("/report?r=%1&").arg(round);
        QEventLoop loop;
        QObject::connect(&m_signal, &QObject::destroyed, &loop, [&] {
            if (!report(prefix).isEmpty())
                loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (report(prefix).isEmpty())
            loop.exec();
        return report(prefix);
    }

    bool requested(const QString &prefix)
    {
        QMutexLocker lock(&m_mutex);
        return std::any_of(m_paths.begin(), m_paths.end(), [&](const QString &path) { return path.startsWith(prefix); });
    }

private:
    QString report(const QString &prefix)
    {
        QMutexLocker lock(&m_mutex);
        for (const QString &path : m_paths) {
            if (path.startsWith(prefix))
                return path.mid(prefix.size());
        }
        return {};
    }

    LoopbackServer m_server;
    QMutex m_mutex;
    QStringList m_paths;
    QObject m_signal;
};

TEST(WebContentBlocking, BlocksTheTrackerHidesTheAdAndStandsAsideWhereBlockingIsOff)
{
    Site site;
    WebProfile profile;
    UserDefaults defaults(QDir(TestEnvironment::root()).filePath(QStringLiteral("settings.json")));
    ContentBlocker blocker(TestEnvironment::makeFolder(QStringLiteral("FilterLists")), defaults, std::nullopt);
    WebContentBlocking blocking(profile.profile());
    blocking.attach(blocker);
    const QString list = QStringLiteral("/tracker/pixel.gif\n##.sidebar-ad\n");
    blocking.setRules(RuleEngine::fromFilterLists({list}));

    blocking.applyFor(site.page(1));
    EXPECT_EQ(site.load(profile.profile(), 1), QStringLiteral("hidden=true"));
    EXPECT_FALSE(site.requested(QStringLiteral("/tracker/pixel.gif?r=1")));

    blocker.setBlocking(false, site.page(2));
    blocking.applyFor(site.page(2));
    EXPECT_EQ(site.load(profile.profile(), 2), QStringLiteral("hidden=false"));
    EXPECT_TRUE(site.requested(QStringLiteral("/tracker/pixel.gif?r=2")));

    // An element-hiding exception for the site lifts the hiding, not the blocking.
    blocker.setBlocking(true, site.page(3));
    blocking.setRules(RuleEngine::fromFilterLists({list + QStringLiteral("@@||127.0.0.1^$elemhide\n")}));
    blocking.applyFor(site.page(3));
    EXPECT_EQ(site.load(profile.profile(), 3), QStringLiteral("hidden=false"));
    EXPECT_FALSE(site.requested(QStringLiteral("/tracker/pixel.gif?r=3")));
}

} // namespace
