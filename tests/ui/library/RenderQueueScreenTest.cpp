/*
 * Exports clips of a generated film through the real pipeline and checks how the render queue
 * follows them, both in the model's rows and label and in a QML button with its popover.
 * RenderQueueModel and ExportActions share one coordinator, so jobs begun by the actions turn up
 * as rows in the model. The renders run on their own, so the test waits for a state before it
 * checks or grabs the screen. The stages build on each other: an empty queue, two renders, both
 * finished, then a third running while the finished ones are cleared.
 */
#include "ExportActions.h"
#include "RenderQueueModel.h"

#include "async/BlockingWait.h"
#include "pipeline/RealPipeline.h"
#include "support/ClipFixtures.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

QVariantMap row(const RenderQueueModel &queue, int index)
{
    // An index past the end gives an empty map, so a missing row fails the comparison and does not
    // crash.
    return queue.rows().value(index).toMap();
}

} // namespace

// Two clips of a lavfi film exported through the pipeline, followed in the queue popover.
TEST(RenderQueueScreen, FollowsTwoClipRendersAndClearsTheFinished)
{
    RealPipeline pipeline;
    if (!pipeline.tools.status(ExternalTool::FFmpeg).isInstalled())
        GTEST_SKIP() << "FFmpeg is needed";
    // Large enough that a render takes long enough to be seen in progress.
    const QString source = MediaFixtures::make(
        QStringLiteral("queue-film.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=1280x720:rate=25:duration=30"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    // The film's title comes from this file name and reappears in the names of the exported files,
    // such as "Talk · Intro.mp4", so the copy gets a fixed name.
    const QString named = TestEnvironment::makeFolder(QStringLiteral("source")) + QStringLiteral("/Talk.mp4");
    QFile::copy(source, named);
    ExportFilm film;
    film.item = blockingWait(pipeline.library.importVideo(named, VideoImportMode::Copy));
    // Set before the export begins, since exportClipsVideo is passed no encoder or quality.
    pipeline.settings.setExportEncoder(VideoEncoder::X264);
    pipeline.settings.setStudioExportQuality(ExportQuality::Original);

    RenderQueueModel queue(pipeline.coordinator, film.item->id());
    ScreenshotHarness screen;
    // The button as a toolbar holds it, opened, with its popover below.
    ASSERT_TRUE(screen.showQml(R"(
        Item {
            id: bar
            required property RenderQueueModel queue
            width: 460; height: 520
            RenderQueueButton {
                objectName: "queueButton"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                queue: bar.queue
            }
        })", {{QStringLiteral("queue"), QVariant::fromValue<QObject *>(&queue)}}, QSize(480, 560)));
    // No job exists yet, so the button is in the scene but hidden.
    screen.grab(QStringLiteral("empty"));
    EXPECT_FALSE(queue.visible());
    EXPECT_FALSE(screen.find(QStringLiteral("queueButton"))->isVisible());

    ExportActions actions(pipeline.coordinator, pipeline.settings, pipeline.library);
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("exports"));
    // Both clips are 12 seconds long, from 0.5 to 12.5 and from 14 to 26; the durations are
    // compared with the files further down.
    const QList<Clip> clips = {clip("Intro", 0.5, 12.5), clip("Ending", 14, 26)};
    const ClipExportResult result = actions.exportClipsVideo(film, clips, folder);
    // Fatal, because the jobs are read by index later.
    ASSERT_EQ(result.jobs.size(), 2);

    // The second clip waits behind the first, then one of them shows its progress.
    // Both start in one moment; which of them the render gate takes first is the pipeline's.
    const auto rowWhere = [&](const std::function<bool(const QVariantMap &)> &holds) -> std::optional<QVariantMap> {
        for (const QVariant &each : queue.rows()) {
            // The row is returned as a copy, as the list from rows() lasts no longer than this
            // loop.
            if (holds(each.toMap()))
                return each.toMap();
        }
        return std::nullopt;
    };
    // This state passes once the first render ends, so it is looked for straight after the export
    // starts. Text and dimming must hold for the same row.
    ASSERT_TRUE(screen.waitUntil([&] { return rowWhere([](const QVariantMap &r) {
        return r.value("lineText").toString() == QStringLiteral("排队中 · 第 2 个") && r.value("dimmed").toBool(); }).has_value(); },
                                 60'000));
    ASSERT_TRUE(screen.waitUntil([&] { return rowWhere([](const QVariantMap &r) {
        return r.value("lineKind").toString() == QLatin1String("progress") && r.value("fraction").toDouble() > 0; }).has_value(); },
                                 60'000));
    EXPECT_TRUE(queue.labelText().startsWith(QStringLiteral("渲染 "))) << queue.labelText().toStdString();
    // Opened through its property and not by a click; the wait that follows gives the popover time
    // to create its items.
    screen.find(QStringLiteral("queueButton"))->setProperty("isOpen", true);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("activeCount")) != nullptr; }));
    screen.grab(QStringLiteral("rendering"));

    for (const auto &job : result.jobs) {
        ASSERT_TRUE(screen.waitUntil([&] { return job->isFinished(); }, 120'000));
        // A cancelled or failed job is finished too, so the state is checked as well.
        ASSERT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    }
    ASSERT_TRUE(screen.waitUntil([&] { return queue.labelText() == QStringLiteral("已导出 2 个"); }));
    // Sorted by name, which puts Ending before Intro although Intro was exported first.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("Talk · Ending.mp4"), QStringLiteral("Talk · Intro.mp4")}));
    // Allows one frame at 25 frames a second plus a millisecond, 0.041 seconds, so a 12 second
    // clip may measure from 11.959 to 12.041.
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(probedDuration(result.jobs[i]->outputURL()->toLocalFile()), clips[i].duration(), 1.0 / 25 + 1e-3);

    // A third render keeps running while the finished ones are cleared.
    const ClipExportResult third = actions.exportClipsVideo(film, {clip("Middle", 2, 28)}, folder);
    // Three rows together with the offer to clear mean that the new job is listed beside finished
    // ones. Its 26 seconds of film give time for the click before it ends too.
    ASSERT_TRUE(screen.waitUntil([&] { return queue.rows().size() == 3 && queue.offersClearFinished(); }));
    screen.grab(QStringLiteral("mixed"));
    // Stops the test before the position of a missing button is asked for.
    ASSERT_TRUE(screen.find(QStringLiteral("clearFinished")));
    handClick(screen.window(), screen.centreOf(QStringLiteral("clearFinished")).toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return queue.rows().size() == 1; }));
    // The row left must be the running one, not just any single row.
    EXPECT_EQ(row(queue, 0).value("title").toString(), film.item->title() + QStringLiteral(" · Middle"));
    EXPECT_FALSE(queue.offersClearFinished());
    screen.grab(QStringLiteral("cleared"));
    // Cancelled to save the rest of the render, then waited for, so the job has ended before the
    // model and the pipeline are destroyed.
    pipeline.coordinator.cancel(third.jobs[0]);
    ASSERT_TRUE(screen.waitUntil([&] { return third.jobs[0]->isFinished(); }, 20'000));
}
