/*
 * Follows a failed download from its plate on the library page to a feedback report on a local
 * server. A real job fails against the fixture's site, the page shows its plate, and mouse and key
 * events open, fill in and send the form. The request body the server received is then checked for
 * the message, the source and the absence of the link's query. The feedback services are shared by
 * the process, so the test installs its own before the page opens and clears them at the end.
 */
#include "WallFixture.h"
#include "common/Darkroom.h"
#include "feedback/FeedbackCenter.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// A download that failed on a link with a signed query; its plate's "反馈" opens the form
// beside the link, and the report reaches the feedback server without the query.
TEST(FeedbackPlateScreen, AFailedDownloadsReportReachesTheServerRedacted)
{
    WallFixture fixture;
    if (!fixture.hasTools())
        GTEST_SKIP() << "yt-dlp and FFmpeg are needed";
    LoopbackServer feedbackServer;
    // Answers 201 with an empty body, which is enough for the form to reach its thank-you.
    feedbackServer.route(QStringLiteral("/api/feedback"), HttpResponse::text(201, ""));
    FeedbackServices services;
    services.endpoint = {feedbackServer.url(QStringLiteral("/api/feedback"))};
    FeedbackCenter::shared().setServices(services);

    // The 404 makes the download fail for real, so the plate and the report describe an actual
    // failure.
    fixture.site.route(QStringLiteral("/gone.mp4"), HttpResponse::text(404, "gone"));
    // The query value is distinctive, so it can be searched for in the raw report later.
    const QString link = fixture.site.url(QStringLiteral("/gone.mp4")).toString() + QStringLiteral("?sig=secretsignature1");
    // With a referring page, as from the built-in browser, the failure stays on its plate.
    DownloadRequest request;
    request.url = link;
    request.quality = DownloadQuality::Best;
    request.referer = fixture.site.url(QStringLiteral("/page")).toString();
    const auto job = std::make_shared<PipelineJob>(link, QList<PipelineStep>{steps::Download{request}});
    fixture.pipeline.coordinator.add(job);
    fixture.finish(job);
    // Without a failed job there is no feedback link to wait for, so a wrong state stops the test
    // here.
    ASSERT_EQ(job->state(), PipelineJob::State::Failed);

    ScreenshotHarness screen;
    QVariantMap properties{{"library", QVariant::fromValue<QObject *>(&fixture.pipeline.library)},
                           {"pipeline", QVariant::fromValue<QObject *>(&fixture.pipeline.coordinator)},
                           {"settings", QVariant::fromValue<QObject *>(&fixture.pipeline.settings)},
                           {"tools", QVariant::fromValue<QObject *>(&fixture.pipeline.tools)},
                           {"models", QVariant::fromValue<QObject *>(&fixture.pipeline.models)},
                           {"navigation", QVariant::fromValue<QObject *>(&fixture.navigation)},
                           {"scope", QString()}, {"width", 960}, {"height", 600}};
    ASSERT_TRUE(screen.showComponent(QStringLiteral("LibraryPage"), properties, QSize(960, 600)));
    // The plate may not exist yet when the page is first shown, so the link is polled for.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("plateFeedback")) != nullptr; }));
    QQuickItem *plateLink = screen.find(QStringLiteral("plateFeedback"));
    // Mouse events go to the window, so the centre of the link is mapped from item to scene
    // coordinates.
    const QPointF centre = plateLink->mapToScene(QPointF(plateLink->width() / 2, plateLink->height() / 2));
    // Under the pointer the link's title and outline brighten towards the text colour.
    const QRectF linkBox = screen.sceneRect(plateLink);
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("link"));
    // Counted before the pointer arrives. The wide tolerance may already match some pixels, so the
    // hover check asks for more than 10 above this baseline instead of a fixed number.
    const int dim = screen.countPixels(linkBox, Darkroom::text(), 80);
    QTest::mouseMove(screen.window(), centre.toPoint());
    // The brightening may take several frames, so each attempt settles and grabs a new picture
    // before counting.
    ASSERT_TRUE(screen.waitUntil([&] {
        screen.settle();
        screen.grab(QStringLiteral("linkHovered"));
        return screen.countPixels(linkBox, Darkroom::text(), 80) > dim + 10;
    })) << dim;
    handClick(screen.window(), centre.toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("feedbackPopover")) != nullptr; }));
    QQuickItem *popover = screen.find(QStringLiteral("feedbackPopover"));
    // The popover's box is measured after the scene has come to rest, not while it may still be
    // moving.
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("popover"));
    const QRectF box = screen.sceneRect(popover);
    EXPECT_TRUE(QRectF(0, 0, 960, 600).contains(box)) << box.x() << "," << box.y();
    // Too low in the window for room below: beside the link, never over it.
    EXPECT_FALSE(box.intersects(screen.sceneRect(plateLink))) << box.x() << "," << box.y();
    EXPECT_EQ(screen.find(QStringLiteral("feedbackTitle"))->property("text").toString(), QStringLiteral("反馈这个问题"));
    // Checks that the title is really painted in the text colour, which its text property alone
    // would not show.
    EXPECT_GT(screen.countPixels(screen.sceneRect(QStringLiteral("feedbackTitle")), Darkroom::text(), 40), 30);

    // Typed into the focused editor, sent with Ctrl+Return.
    for (const char c : QByteArray("the download stopped")) QTest::keyClick(screen.window(), c);
    // Plain Return would be ordinary input for a text editor; the Ctrl modifier makes it send.
    QTest::keyClick(screen.window(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(screen.waitUntil([&] { return !feedbackServer.requests().isEmpty(); }));
    // The request can reach the server before the form has its answer, so the thank-you is awaited
    // separately. It must exist before its visibility is asked for.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("feedbackThanks")) && screen.find(QStringLiteral("feedbackThanks"))->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("sent"));

    // The raw bytes are kept beside the parsed object, so the search for the query value covers
    // the whole report and not just the fields read here.
    const QByteArray sent = feedbackServer.requests().first().body;
    const QJsonObject body = QJsonDocument::fromJson(sent).object();
    EXPECT_EQ(body.value("message").toString(), QStringLiteral("the download stopped"));
    EXPECT_EQ(body.value("source").toString(), QStringLiteral("download_failed"));
    const QJsonArray context = body.value("context").toArray();
    ASSERT_GE(context.size(), 1);
    // The context names the download stage and the link's host, without the full address.
    EXPECT_TRUE(context[0].toString().contains(QStringLiteral(" · 下载 · 127.0.0.1"))) << context[0].toString().toStdString();
    EXPECT_FALSE(sent.contains("secretsignature1")) << sent.toStdString();

    // The thank-you closes the popover by itself.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("feedbackPopover")) == nullptr; }, 4000));
    // Clears the shared services, so later tests in this process don't send to a server that ends
    // with this one.
    FeedbackCenter::shared().setServices({});
}

} // namespace
} // namespace pelko::test
