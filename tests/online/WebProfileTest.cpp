#include "online/BrowserCookies.h"
#include "online/PrivateFile.h"
#include "platform/TemporaryWorkFolder.h"
#include "online/WebProfile.h"
#include "platform/AppDirectories.h"
#include "support/LoopbackServer.h"
#include "support/TestTask.h"

#include <QEventLoop>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTimer>
#include <QtWebEngineQuick/qquickwebengineprofile.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// Waits for the mirror to hold a cookie of that name, or gives up after a generous bound.
bool waitForCookie(CookieMirror &mirror, const QByteArray &name)
{
    const auto held = [&] {
        return std::any_of(mirror.cookies().begin(), mirror.cookies().end(),
                           [&](const QNetworkCookie &c) { return c.name() == name; });
    };
    if (held())
        return true;
    QEventLoop loop;
    QObject::connect(&mirror, &CookieMirror::changed, &loop, [&] {
        if (held())
            loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return held();
}

} // namespace

TEST(WebProfile, ExportsACookieSetByAPage)
{
    LoopbackServer server;
    server.route(QStringLiteral("/login"),
                 HttpResponse::text(200, "<html><body>signed in</body></html>", "text/html; charset=utf-8")
                     .withHeader("Set-Cookie", "session=abc123; Path=/; Max-Age=3600; HttpOnly")
                     .withHeader("Set-Cookie", "theme=dark; Path=/"));

    WebProfile profile;
    EXPECT_FALSE(profile.profile()->isOffTheRecord());
    EXPECT_TRUE(profile.storagePath().startsWith(AppDirectories::supportRoot()));
    EXPECT_FALSE(profile.userAgent().isEmpty());
    BrowserCookies cookies(profile);

    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("webProfile"), profile.profile());
    engine.rootContext()->setContextProperty(QStringLiteral("pageUrl"), server.url(QStringLiteral("/login")));
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Window
        import QtWebEngine
        Window {
            width: 320; height: 240; visible: true
            WebEngineView { anchors.fill: parent; profile: webProfile; url: pageUrl }
        })");
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    ASSERT_TRUE(waitForCookie(profile.cookies(), "session"));
    ASSERT_TRUE(waitForCookie(profile.cookies(), "theme"));

    const QString page = server.url(QStringLiteral("/watch")).toString();
    const auto folder = std::make_shared<TemporaryWorkFolder>();
    const std::optional<QString> file = await(cookies.cookieFile(page, CookieBrowser::None, folder->path()));
    ASSERT_TRUE(file.has_value());
    QFile text(*file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = text.readAll().split('\n');
    EXPECT_EQ(lines.value(0), QByteArray("# Netscape HTTP Cookie File"));
    const auto session = std::find_if(lines.begin(), lines.end(), [](const QByteArray &l) { return l.endsWith("\tsession\tabc123"); });
    ASSERT_NE(session, lines.end());
    EXPECT_TRUE(session->startsWith("#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t")) << session->constData();
    EXPECT_GT(session->split('\t').value(4).toLongLong(), 0);
    EXPECT_TRUE(lines.contains("127.0.0.1\tFALSE\t/\tFALSE\t0\ttheme\tdark"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(*file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_EQ(await(cookies.cookieHeader(server.url(QStringLiteral("/any")))), QStringLiteral("session=abc123; theme=dark"));
    EXPECT_TRUE(await(cookies.loggedInSites()).isEmpty());
}
