/*
 * Takes the export sheet from its rendered view down to the files on disk. The first test loads
 * the QML view and compares its texts, geometry and pixels with the model; the other two drive the
 * model directly and answer the real file dialogs by invoking accept or reject on them. An export
 * runs from startExport() to a dialog, then to closeRequested, and ends either as jobs in the
 * coordinator or with subtitleFilesWritten from the actions. The film is generated with FFmpeg, so
 * each test checks for that tool first.
 */
#include "ExportSheetModel.h"

#include "async/BlockingWait.h"
#include "common/Darkroom.h"
#include "model/SRTCodec.h"
#include "pipeline/RealPipeline.h"
#include "support/ScreenshotHarness.h"
#include "support/SubtitleTrackFixtures.h"

#include "FilePanels.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// Generates a 12 second, 320x240 test pattern without sound and imports a copy of it. Later checks
// rely on both numbers: the length appears as 0:12 in the summary, and the 4:3 shape decides the
// ASS script size. FFmpeg must be installed before this is called.
MediaItem::Ptr lavfiFilm(RealPipeline &pipeline)
{
    const QString source = MediaFixtures::make(
        QStringLiteral("sheet-film.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=320x240:rate=25:duration=12"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    const QString named = TestEnvironment::makeFolder(QStringLiteral("source")) + QStringLiteral("/访谈.mp4");
    // The import works on a copy under a Chinese file name, so the generated source keeps its own
    // name and place.
    QFile::copy(source, named);
    return blockingWait(pipeline.library.importVideo(named, VideoImportMode::Copy));
}

} // namespace

// A lavfi film with two clips and a transcript track, its sheet opened on the clips as video.
TEST(ExportSheetScreen, OpensOnTheClipsOfALavfiFilm)
{
    RealPipeline pipeline;
    if (!pipeline.tools.status(ExternalTool::FFmpeg).isInstalled())
        GTEST_SKIP() << "FFmpeg is needed";
    ExportFilm film;
    film.item = lavfiFilm(pipeline);
    // Naming a primary track is enough for the sheet to offer subtitles; no cues are needed here
    // because this test writes no files.
    film.selection.primary = QStringLiteral("zh");
    // The two clips last 3.5 and 5.5 seconds, which gives the 0:09 total in the summary.
    Clip opening{QUuid::createUuid(), QStringLiteral("开场白"), 0.5, 4};
    Clip ending{QUuid::createUuid(), QStringLiteral("最后一个问题和长长的回答"), 6, 11.5};
    film.item->setClips({opening, ending});

    ExportActions actions(pipeline.coordinator, pipeline.settings, pipeline.library);
    // No file panels are passed, as this test never starts an export. The sheet is declared before
    // the harness, so it outlives the view that points to it.
    ExportSheetModel sheet(actions, pipeline.settings, nullptr, film, ExportChoice::Content::Clips,
                           ExportChoice::Kind::Video);
    ScreenshotHarness screen;
    QQuickItem *view =
        screen.showComponent(QStringLiteral("ExportSheet"), {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(&sheet)}},
                             QSize(500, 520));
    ASSERT_TRUE(view);
    screen.grab();

    QQuickItem *button = screen.find(QStringLiteral("exportButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("导出 2 个片段…"));
    EXPECT_TRUE(button->isEnabled());
    // Being enabled is not enough: the button must also be painted in amber over a fair part of
    // its area.
    EXPECT_GT(screen.countPixels(screen.sceneRect(button), Darkroom::amber(), 12), 200);
    EXPECT_EQ(screen.find(QStringLiteral("summary"))->property("text").toString(), QStringLiteral("2 个片段 · 共 0:09"));
    // The whole sheet shows inside its window, the list box above the footer.
    EXPECT_TRUE(QRectF(0, 0, 500, 520).contains(screen.sceneRect(view)));
    // The list has to end above the button, or long clip rows would run under the footer.
    EXPECT_LT(screen.sceneRect(QStringLiteral("itemList")).bottom(), screen.sceneRect(button).top());

    // The model is changed directly, without clicks, so the checks below show that the view
    // follows the model.
    sheet.setClipChosen(opening.id.toString(), false);
    sheet.setClipChosen(ending.id.toString(), false);
    screen.grab(QStringLiteral("none"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("导出 0 个片段…"));

    // The whole film as subtitle files: one row for the film, the format row, one file.
    sheet.setContent(QStringLiteral("film"));
    sheet.setKind(QStringLiteral("subtitles"));
    screen.grab(QStringLiteral("film"));
    // Both clips are still unticked here; the whole film doesn't depend on them.
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("导出字幕文件…"));
    EXPECT_EQ(screen.find(QStringLiteral("summary"))->property("text").toString(), QStringLiteral("1 个文件 · 0:12"));
}

// The export button asks for a folder: cancelling it leaves the sheet as it was, choosing one
// hands one render per ticked clip to the pipeline and closes the sheet.
TEST(ExportSheetScreen, ExportsTheTickedClipsIntoTheChosenFolder)
{
    RealPipeline pipeline;
    if (!pipeline.tools.status(ExternalTool::FFmpeg).isInstalled())
        GTEST_SKIP() << "FFmpeg is needed";
    // Fixes the encoder to x264, which runs in software, so the renders don't depend on the
    // machine's graphics hardware.
    pipeline.settings.setExportEncoder(VideoEncoder::X264);
    ExportFilm film;
    film.item = lavfiFilm(pipeline);
    const Clip first{QUuid::createUuid(), QStringLiteral("第一段"), 0.5, 2};
    const Clip second{QUuid::createUuid(), QStringLiteral("第二段"), 3, 4};
    const Clip third{QUuid::createUuid(), QStringLiteral("第三段"), 5, 6};
    film.item->setClips({first, second, third});

    ScreenshotHarness screen;
    // The panels need the harness's QML engine to create their dialogs. A bare item is enough to
    // bring it up, as the sheet's own view plays no part in this test.
    ASSERT_TRUE(screen.showQml("Item { width: 10; height: 10 }", {}, QSize(900, 600)));
    FilePanels panels(screen.engine());
    ExportActions actions(pipeline.coordinator, pipeline.settings, pipeline.library);
    ExportSheetModel sheet(actions, pipeline.settings, &panels, film, ExportChoice::Content::Clips,
                           ExportChoice::Kind::Video);
    // Unticking the middle clip leaves the first and third, which tells an export of the ticked
    // clips from one of all three.
    sheet.setClipChosen(second.id.toString(), false);
    // Connected before the first press, so the same spy shows both that cancelling does not close
    // the sheet and that accepting does.
    QSignalSpy closes(&sheet, &ExportSheetModel::closeRequested);

    sheet.startExport();
    ASSERT_TRUE(panels.currentDialog());
    EXPECT_FALSE(sheet.canExport());  // no second panel while one shows
    // Invoking reject stands in for the user pressing Cancel in the dialog.
    QMetaObject::invokeMethod(panels.currentDialog(), "reject");
    // The sheet need not be done with the cancelled dialog when reject returns, so events are
    // processed until it is no longer busy.
    ASSERT_TRUE(screen.waitUntil([&] { return !sheet.isBusy(); }));
    EXPECT_EQ(closes.count(), 0);
    EXPECT_TRUE(sheet.canExport());
    EXPECT_EQ(sheet.chosenClips(), (QList<Clip>{first, third}));
    // A cancelled panel must not leave a render queued in the coordinator.
    EXPECT_TRUE(pipeline.coordinator.jobs().isEmpty());

    const QString folder = TestEnvironment::makeFolder(QStringLiteral("出片"));
    sheet.startExport();
    ASSERT_TRUE(panels.currentDialog());
    // Sets the folder on the dialog as if the user had picked it; this has to come before accept.
    panels.currentDialog()->setProperty("selectedFolder", QUrl::fromLocalFile(folder));
    QMetaObject::invokeMethod(panels.currentDialog(), "accept");
    // The signal may already have arrived during accept. QSignalSpy::wait() waits for a further
    // emission, so calling it alone could time out although the sheet had closed.
    ASSERT_TRUE(closes.count() == 1 || closes.wait());
    const auto jobs = pipeline.coordinator.jobs();
    ASSERT_EQ(jobs.size(), 2);
    for (const auto &job : jobs) {
        // The sheet closes without waiting for the renders, so each job's task is joined before
        // its state and the folder are checked.
        blockingWait(job->task.join());
        EXPECT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    }
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files).size(), 2);
}

// Subtitle files from the sheet: the clips into a folder (the sheet closes before they are
// written, and they arrive numbered), then the whole film as ASS through the save panel. Each
// press records "export_started", also the one whose panel was cancelled.
TEST(ExportSheetScreen, WritesSubtitleFilesThroughThePanels)
{
    RealPipeline pipeline;
    if (!pipeline.tools.status(ExternalTool::FFmpeg).isInstalled())
        GTEST_SKIP() << "FFmpeg is needed";
    ExportFilm film;
    film.item = lavfiFilm(pipeline);
    // One cue falls inside each clip: 1 to 3 seconds within the clip from 0.5 to 4, and 7 to 9
    // within the clip from 6 to 10.
    const QList<SubtitleCue> cues = {{1, 1, 3, QStringLiteral("第一句")}, {2, 7, 9, QStringLiteral("第二句")}};
    SubtitleTrack track{QStringLiteral("zh"), {}, true, SubtitleTrack::makeFileName(QStringLiteral("zh"), {}),
                        cues.size(), {}, {}, {}, {}, {}};
    // The track and its cues must really exist on the film here, because the exported files are
    // read back below.
    ASSERT_TRUE(test::addSubtitleTrack(*film.item, track, cues));
    film.selection.primary = track.id();
    film.item->setClips({{QUuid::createUuid(), QStringLiteral("开场"), 0.5, 4}, {QUuid::createUuid(), QStringLiteral("结尾"), 6, 10}});

    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showQml("Item { width: 10; height: 10 }", {}, QSize(900, 600)));
    FilePanels panels(screen.engine());
    ExportActions actions(pipeline.coordinator, pipeline.settings, pipeline.library);
    // The spy watches the actions and not a sheet, since the first sheet is gone by the time the
    // files are awaited.
    QSignalSpy written(&actions, &ExportActions::subtitleFilesWritten);
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("字幕"));
    const QString title = film.item->title();
    // Puts a user's file where the first clip's subtitles would go. The export has to choose
    // another name and leave this content alone.
    QFile user(folder + u'/' + title + QStringLiteral(" · 开场.srt"));
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("mine");
    user.close();

    {
        // Lives in its own block, so the sheet is destroyed before the test waits for the files.
        // The writing must therefore not depend on the sheet.
        ExportSheetModel sheet(actions, pipeline.settings, &panels, film, ExportChoice::Content::Clips,
                               ExportChoice::Kind::Subtitles);
        QSignalSpy closes(&sheet, &ExportSheetModel::closeRequested);
        EXPECT_EQ(sheet.exportTitle(), QStringLiteral("导出 2 个字幕文件…"));
        // This first press is cancelled. It writes nothing, but it still appears in the recorded
        // events at the end.
        sheet.startExport();
        ASSERT_TRUE(panels.currentDialog());
        QMetaObject::invokeMethod(panels.currentDialog(), "reject");
        ASSERT_TRUE(screen.waitUntil([&] { return !sheet.isBusy(); }));
        EXPECT_EQ(closes.count(), 0);

        sheet.startExport();
        ASSERT_TRUE(panels.currentDialog());
        panels.currentDialog()->setProperty("selectedFolder", QUrl::fromLocalFile(folder));
        QMetaObject::invokeMethod(panels.currentDialog(), "accept");
        ASSERT_TRUE(closes.count() == 1 || closes.wait());
    }
    ASSERT_TRUE(written.count() == 1 || written.wait());
    // The second argument is empty after a successful write; the first carries the paths of the
    // written files.
    EXPECT_EQ(written.at(0).at(1).toString(), QString());
    // Sorted by name, the numbered file comes first because a space sorts before the full stop.
    QStringList names = QDir(folder).entryList({QStringLiteral("*.srt")}, QDir::Files, QDir::Name);
    EXPECT_EQ(names, (QStringList{title + QStringLiteral(" · 开场 2.srt"), title + QStringLiteral(" · 开场.srt"),
                                  title + QStringLiteral(" · 结尾.srt")}));
    // The size is read from disk: still the 4 bytes of "mine", so the user's file was not
    // overwritten.
    EXPECT_EQ(user.size(), 4);
    const QList<SubtitleCue> ending = SRTCodec::parseFile(folder + u'/' + title + QStringLiteral(" · 结尾.srt"));
    ASSERT_EQ(ending.size(), 1);
    // Cue times are relative to the clip: the cue at 7 seconds in a clip that starts at 6 begins
    // at 1.
    EXPECT_DOUBLE_EQ(ending[0].start, 1);
    EXPECT_EQ(ending[0].text, QStringLiteral("第二句"));

    ExportSheetModel sheet(actions, pipeline.settings, &panels, film, ExportChoice::Content::Film,
                           ExportChoice::Kind::Subtitles);
    sheet.setFormat(QStringLiteral("ass"));
    QSignalSpy closes(&sheet, &ExportSheetModel::closeRequested);
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // With the movies folder in place it could be suggested too, so the check below really tells
    // it apart from the folder used last.
    ASSERT_TRUE(QDir().mkpath(movies));
    sheet.startExport();
    ASSERT_TRUE(panels.currentDialog());
    // The dialog already carries a suggested file before anyone touches it; it is read here and
    // then accepted unchanged.
    const QString whole = panels.currentDialog()->property("selectedFile").toUrl().toLocalFile();
    EXPECT_EQ(whole, folder + u'/' + title + QStringLiteral(".ass")) << "the folder exported to last, not " << movies.toStdString();
    QMetaObject::invokeMethod(panels.currentDialog(), "accept"); // the suggested name
    ASSERT_TRUE(closes.count() == 1 || closes.wait());
    // The spy has counted since the clip export, so the film's files are the second emission.
    ASSERT_TRUE(written.count() == 2 || written.wait());
    EXPECT_EQ(written.at(1).at(1).toString(), QString());
    EXPECT_EQ(written.at(1).at(0).toStringList(), QStringList{whole});
    QFile ass(whole);
    ASSERT_TRUE(ass.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ass.readAll());
    // The script height is 1080 and the width follows the video's shape: 1080 * 320 / 240 = 1440.
    EXPECT_TRUE(text.contains(QStringLiteral("PlayResX: 1440\nPlayResY: 1080")) /* sized to the 4:3 video */) << text.toStdString();
    // The whole film keeps both cues, one Dialogue line for each.
    EXPECT_EQ(text.count(QStringLiteral("Dialogue:")), 2);
    EXPECT_FALSE(pipeline.coordinator.exportNotice());

    QStringList events;
    // Other usage events may be recorded as well, so the list is filtered by name. It should hold
    // the cancelled press, the accepted one and the film export, in that order.
    for (const auto &[event, properties] : pipeline.usage.events)
        if (event == QStringLiteral("export_started"))
            events << properties.value(QStringLiteral("content")).toString() + u'/' + properties.value(QStringLiteral("kind")).toString();
    EXPECT_EQ(events, (QStringList{"clips/subtitles", "clips/subtitles", "film/subtitles"}));
}
