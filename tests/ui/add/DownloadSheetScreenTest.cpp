// The download dialog in a real window: links pasted on the library page open it, its rail
// switches write the settings, and confirming starts real downloads from a loopback site.
#include "WallFixture.h"

#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"
#include "support/SpeechModelFixtures.h"

#include "WindowRouter.h"

#include "settings/AppSettings.h"
#include "speech/SpeechModelStore.h"
#include "support/TestEnvironment.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// Nothing in the scene opens the dialog by a call: it appears when the page leaves links in the
// pendingDownload of the navigation object they share. A required property that gets no value
// stops the scene from loading, so the names must match the keys of services().
const QByteArray pageWithDialog = R"(
Item {
    id: root
    required property QtObject library
    required property QtObject pipeline
    required property QtObject settings
    required property QtObject tools
    required property QtObject models
    required property QtObject navigation
    LibraryPage {
        anchors.fill: parent
        library: root.library; pipeline: root.pipeline; settings: root.settings
        tools: root.tools; models: root.models; navigation: root.navigation
    }
    DownloadVideosSheet {
        model: DownloadSheetModel {
            settings: root.settings; navigation: root.navigation; tools: root.tools
            models: root.models; pipeline: root.pipeline
        }
    }
}
)";

// Initial properties for the scene's root. The services go in as QObject pointers, since the root
// declares them as QtObject, and the pointers own nothing: the fixture must outlive the window, so
// the tests declare it first. width and height size the root, which as a plain Item would
// otherwise be 0 by 0.
QVariantMap services(WallFixture &fixture, QSize size = {1600, 1000})
{
    return {{"library", QVariant::fromValue<QObject *>(&fixture.pipeline.library)},
            {"pipeline", QVariant::fromValue<QObject *>(&fixture.pipeline.coordinator)},
            {"settings", QVariant::fromValue<QObject *>(&fixture.pipeline.settings)},
            {"tools", QVariant::fromValue<QObject *>(&fixture.pipeline.tools)},
            {"models", QVariant::fromValue<QObject *>(&fixture.pipeline.models)},
            {"navigation", QVariant::fromValue<QObject *>(&fixture.navigation)},
            {"width", size.width()},
            {"height", size.height()}};
}

// Puts the sample video behind path on the fixture's site and returns the full address. The bytes
// are read into the response here, so the file is not needed again.
QString serve(WallFixture &fixture, const QString &path)
{
    QFile file(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound));
    file.open(QIODevice::ReadOnly);
    fixture.site.route(path, HttpResponse::file(file.readAll(), "video/mp4"));
    return fixture.site.url(path).toString();
}

// Clicks in the window at the item's centre instead of calling a handler, so the item must be laid
// out by then.
void click(ScreenshotHarness &screen, const QString &objectName)
{
    handClick(screen.window(), screen.centreOf(objectName).toPoint());
}

TEST(DownloadSheetScreen, TwoPastedLinksOpenTheDialogAndBecomeTwoDownloads)
{
    WallFixture fixture;
    if (!fixture.hasTools())
        GTEST_SKIP() << "yt-dlp and FFmpeg are needed";
    // Both links deliver the same bytes under different paths, which matters for the count of
    // library items at the end.
    const QString first = serve(fixture, QStringLiteral("/first.mp4"));
    const QString second = serve(fixture, QStringLiteral("/second.mp4"));

    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showQml(pageWithDialog, services(fixture), {1600, 1000}));

    // Words and a line break stand around the links, so the exact list expected after Return also
    // shows that only the links are taken.
    QGuiApplication::clipboard()->setText(QStringLiteral("两个视频 %1\n%2").arg(first, second));
    click(screen, QStringLiteral("linkInput"));
    QTest::keyClick(screen.window(), Qt::Key_V, Qt::ControlModifier);
    // Made after the paste, so it counts only what comes after that; it and the text read next
    // serve only the failure message.
    QSignalSpy pending(&fixture.navigation, &AppNavigation::pendingDownloadChanged);
    const QString typed = screen.find(QStringLiteral("linkInput"))->property("text").toString();
    QTest::keyClick(screen.window(), Qt::Key_Return);
    ASSERT_EQ(fixture.navigation.pendingDownload(), (QStringList{first, second}))
        << fixture.pipeline.coordinator.jobs().size() << " " << pending.size() << " " << typed.toStdString();
    ASSERT_TRUE(screen.waitUntil([&] {
        // The item may not be found yet, so the pointer is tested before it is used.
        QQuickItem *title = screen.find(QStringLiteral("downloadTitle"));
        return title && title->isVisible() && title->property("text").toString() == QStringLiteral("下载 2 个视频");
    }));
    EXPECT_EQ(screen.find(QStringLiteral("downloadSummary"))->property("text").toString(), QStringLiteral("127.0.0.1 等"));
    // Neither link streams online: the tile is off and the quality row is shown.
    EXPECT_FALSE(screen.find(QStringLiteral("onlineTile"))->isEnabled());
    EXPECT_TRUE(screen.find(QStringLiteral("quality-0"))->isVisible());
    screen.grab(QStringLiteral("wide"));

    // The rail's switch writes the setting; the quality tile too.
    ASSERT_TRUE(fixture.pipeline.settings.downloadPlatformSubtitles());
    // The assertion above fixes the starting value at on; one click must then turn it off.
    click(screen, QStringLiteral("step-platformSubtitles-switch"));
    EXPECT_FALSE(fixture.pipeline.settings.downloadPlatformSubtitles());
    click(screen, QStringLiteral("quality-1"));
    EXPECT_EQ(fixture.pipeline.settings.downloadQuality(), DownloadQuality::Compatible720);

    click(screen, QStringLiteral("downloadConfirm"));
    EXPECT_TRUE(fixture.navigation.pendingDownload().isEmpty());
    // Confirming empties the waiting links and creates the jobs before the click returns, so
    // nothing is waited for here.
    const auto jobs = fixture.pipeline.coordinator.jobs();
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0]->title(), second); // the last link stands first
    EXPECT_EQ(jobs[1]->title(), first);
    for (const auto &job : jobs) {
        // Takes a real download to its end, hence the check for the tools at the top.
        fixture.finish(job);
        EXPECT_EQ(job->state(), PipelineJob::State::Completed) << job->statusText().toStdString();
        EXPECT_TRUE(job->mediaID().has_value());
    }
    // Two items although the content is the same: the library does not merge them.
    EXPECT_EQ(fixture.pipeline.library.items().size(), 2);
}

TEST(DownloadSheetScreen, FitsASmallWindowWithTheWholeRail)
{
    WallFixture fixture;
    fixture.pipeline.settings.setDownloadSubtitlePlan(DownloadSubtitlePlan::Translated);
    // The links wait before the window exists, so the dialog must also open on links that are
    // already there.
    fixture.navigation.setPendingDownload({QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"),
                                           QStringLiteral("https://vimeo.com/76979871"),
                                           QStringLiteral("https://vimeo.com/22439234")});
    fixture.pipeline.settings.setDownloadPlayback(DownloadPlayback::Online);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showQml(pageWithDialog, services(fixture, {960, 600}), {960, 600}));
    ASSERT_TRUE(screen.waitUntil([&] {
        QQuickItem *title = screen.find(QStringLiteral("downloadTitle"));
        return title && title->isVisible();
    }));
    EXPECT_EQ(screen.find(QStringLiteral("downloadTitle"))->property("text").toString(), QStringLiteral("下载 3 个视频"));
    // Of the three links only the YouTube one can play online, which leaves 3 − 1 = 2 for the
    // note.
    EXPECT_EQ(screen.find(QStringLiteral("onlineNote"))->property("text").toString(),
              QStringLiteral("其中 2 个不支持在线播放，它们会照常下载视频。"));
    // Choosing online playback hides the quality row, even though two of the links will still be
    // downloaded.
    EXPECT_FALSE(screen.find(QStringLiteral("quality-0"))->isVisible());
    screen.grab();
    const QRectF sheet = screen.sceneRect(QStringLiteral("downloadSheetFrame"));
    const QRectF confirm = screen.sceneRect(QStringLiteral("downloadConfirm"));
    // The window is 600 high, so the whole confirm button has to lie between 0 and 600 without
    // scrolling.
    EXPECT_GE(confirm.top(), 0);
    EXPECT_LE(confirm.bottom(), 600);
    EXPECT_LE(sheet.height(), 600.0) << sheet.height();

    // Cancelling empties the waiting links and starts nothing; the choice made stays.
    click(screen, QStringLiteral("downloadCancel"));
    EXPECT_TRUE(fixture.navigation.pendingDownload().isEmpty());
    EXPECT_TRUE(fixture.pipeline.coordinator.jobs().isEmpty());
    EXPECT_EQ(fixture.pipeline.settings.downloadPlayback(), DownloadPlayback::Online);
}

// With the model installed and a service ready, the boxes hold the menus and the options;
// "看效果" opens the option's explainer through the router.
TEST(DownloadSheetScreen, OptionsOpenTheirExplainers)
{
    WallFixture fixture;
    AppSettings &settings = fixture.pipeline.settings;
    settings.setDownloadSubtitlePlan(DownloadSubtitlePlan::Translated);
    settings.providers()->storeTranslationProvider(LLMProviderID::OpenAI);
    settings.providers()->setProviderKeys({{LLMProviderID::OpenAI, QStringLiteral("sk-test")}});
    settings.providers()->setProviderEnabled(true, LLMProviderID::OpenAI);
    // Taken from the settings, so that the file written below belongs to the model in use.
    const SpeechModel model = SpeechModel::modelOrDefault(settings.whisperModelID());
    // Opening a QFile for writing does not create missing folders.
    QDir().mkpath(fixture.pipeline.models.modelsFolder());
    QFile weights(fixture.pipeline.models.filePath(model));
    ASSERT_TRUE(weights.open(QIODevice::WriteOnly));
    weights.write(test::SpeechModelFixtures::whisperModelBytes());
    // Closing flushes the buffered bytes, so it has to come before refresh().
    weights.close();
    fixture.pipeline.models.refresh();
    fixture.navigation.setPendingDownload({QStringLiteral("https://vimeo.com/76979871")});

    ScreenshotHarness screen;
    // Both explainers get the same empty window as their scene: the test is about which name the
    // router opens, not about the content.
    const QString qml = TestEnvironment::makeFolder("scenes") + "/Explainer.qml";
    QFile scene(qml);
    ASSERT_TRUE(scene.open(QIODevice::WriteOnly));
    scene.write("import QtQuick\nWindow { width: 320; height: 200 }\n");
    scene.close();
    // Uses the harness's engine, so it is declared after the harness and destroyed before it.
    WindowRouter router(screen.engine());
    router.addScene({QStringLiteral("smart-line-breaks"), QUrl::fromLocalFile(qml), {}});
    router.addScene({QStringLiteral("smart-translation"), QUrl::fromLocalFile(qml), {}});
    QVariantMap objects = services(fixture);
    objects.insert("router", QVariant::fromValue<QObject *>(&router));
    ASSERT_TRUE(screen.showQml(R"(
Item {
    id: root
    required property QtObject library
    required property QtObject pipeline
    required property QtObject settings
    required property QtObject tools
    required property QtObject models
    required property QtObject navigation
    required property WindowRouter router
    DownloadVideosSheet {
        model: DownloadSheetModel {
            settings: root.settings; navigation: root.navigation; tools: root.tools
            models: root.models; pipeline: root.pipeline; router: root.router
        }
    }
}
)", objects, {1600, 1000}));
    ASSERT_TRUE(screen.waitUntil([&] {
        QQuickItem *title = screen.find(QStringLiteral("downloadTitle"));
        return title && title->isVisible();
    }));
    screen.grab();
    // The same button name can occur in other steps, so the search is limited to the recognition
    // step.
    QQuickItem *lineBreaks = screen.find(QStringLiteral("explainerButton"), screen.find(QStringLiteral("step-recognition")));
    ASSERT_TRUE(lineBreaks && lineBreaks->isVisible());
    handClick(screen.window(), screen.sceneRect(lineBreaks).center().toPoint());
    EXPECT_TRUE(router.window(QStringLiteral("smart-line-breaks")));
    EXPECT_FALSE(router.window(QStringLiteral("smart-translation")));
    router.destroyAll();
}

} // namespace
