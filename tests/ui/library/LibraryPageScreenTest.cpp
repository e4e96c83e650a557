// The library page in a real window: a link pasted into the field becomes a download whose card
// develops on the wall, and a double click on the finished film asks for its player window.
#include "FilePanels.h"
#include "FilmCard.h"
#include "WallFixture.h"

#include "common/Darkroom.h"
#include "WindowRouter.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// Initial properties for LibraryPage. They carry plain pointers into the fixture, so the fixture
// must outlive the screen; the tests declare it first for that reason. An empty scope shows the
// whole library, a name such as "youtube" one source.
QVariantMap pageProperties(WallFixture &fixture, QSize size, const QString &scope = {})
{
    return {{"library", QVariant::fromValue<QObject *>(&fixture.pipeline.library)},
            {"pipeline", QVariant::fromValue<QObject *>(&fixture.pipeline.coordinator)},
            {"settings", QVariant::fromValue<QObject *>(&fixture.pipeline.settings)},
            {"tools", QVariant::fromValue<QObject *>(&fixture.pipeline.tools)},
            {"models", QVariant::fromValue<QObject *>(&fixture.pipeline.models)},
            {"navigation", QVariant::fromValue<QObject *>(&fixture.navigation)},
            {"scope", scope},
            {"width", size.width()},
            {"height", size.height()}};
}

// Pixels of the rectangle drawn in a warm, amber-like colour (the frame at 55 % over the cover).
int amberish(const ScreenshotHarness &screen, const QRectF &rect)
{
    int count = 0;
    const QImage &image = screen.image();
    // Rounds outwards to whole pixels and clips to the picture, so pixelColor is not asked for a
    // point outside it. QRect's bottom() and right() are the last pixels inside, hence the <= in
    // the loops.
    const QRect area = rect.toAlignedRect().intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds one for a match. (150, 110, 60) counts, since 150 > 135 and 110 > 85; (150,
            // 130, 60) does not, since red is less than 25 above green. White and grey fail as
            // well because their channels are equal.
            count += c.red() > 100 && c.red() > c.green() + 25 && c.green() > c.blue() + 25;
        }
    }
    return count;
}

QPoint pointOf(ScreenshotHarness &screen, const QString &objectName)
{
    return screen.centreOf(objectName).toPoint();
}

// Stands in for the download dialog, which submits each pending link as one download job.
void submitPendingDownloads(WallFixture &fixture)
{
    // The navigation is also the context object, so the connection ends together with it.
    QObject::connect(&fixture.navigation, &AppNavigation::pendingDownloadChanged, &fixture.navigation, [&fixture] {
        const QStringList links = fixture.navigation.pendingDownload();
        // Clearing the list below is itself a change and can come back into this handler; the
        // empty list stops it there.
        if (links.isEmpty())
            return;
        for (const QString &link : links)
            fixture.submit(link);
        fixture.navigation.setPendingDownload({});
    });
}

TEST(LibraryPageScreen, APastedLinkDevelopsOnItsCardAndTheFinishedFilmOpens)
{
    WallFixture fixture;
    if (!fixture.hasTools())
        GTEST_SKIP() << "yt-dlp and FFmpeg are needed";
    // These films give the new card neighbours to be compared with; items().at(1) below needs at
    // least one.
    for (const char *title : {"海边的日落", "城市夜景延时", "Kyoto walking tour 4K", "厨房里的第一次"})
        fixture.pipeline.library.createItem(QString::fromUtf8(title));
    // Must be connected before Return is pressed, or the pasted link would stay pending and no job
    // would start.
    submitPendingDownloads(fixture);
    const QString link = fixture.serveFilm(250'000);

    ScreenshotHarness screen;
    // The player window is a stand-in; the router is the program's own.
    WindowRouter router(screen.engine());
    router.addScene({QStringLiteral("player"),
                     QUrl::fromLocalFile(QStringLiteral(PELKO_SOURCE_DIR "/tests/ui/library/fixtures/PlayerStandIn.qml")),
                     QStringLiteral("mediaID")});
    QVariantMap properties = pageProperties(fixture, {1600, 1000});
    properties.insert(QStringLiteral("router"), QVariant::fromValue<QObject *>(&router));
    QQuickItem *page = screen.showComponent(QStringLiteral("LibraryPage"), properties, {1600, 1000});
    ASSERT_TRUE(page);
    // The signal is looked up by its text because QQuickItem, the type known here, has no such
    // member to point to.
    QSignalSpy opened(page, SIGNAL(playerRequested(QString)));

    // Paste into the field and press Return.
    QGuiApplication::clipboard()->setText(link + QStringLiteral("，这个视频"));
    // The click gives the field the keyboard focus; without it Ctrl+V and Return would not reach
    // it.
    handClick(screen.window(), pointOf(screen, QStringLiteral("linkInput")));
    QTest::keyClick(screen.window(), Qt::Key_V, Qt::ControlModifier);
    QQuickItem *input = screen.find(QStringLiteral("linkInput"));
    ASSERT_TRUE(input);
    // The field keeps the text as it was pasted, comma included. The link is cut out of it when
    // Return is pressed.
    EXPECT_EQ(input->property("text").toString(), link + QStringLiteral("，这个视频"));
    QTest::keyClick(screen.window(), Qt::Key_Return);
    // There is no wait here, so pasting and submitting have to create the job within the key
    // press.
    ASSERT_EQ(fixture.pipeline.coordinator.jobs().size(), 1);
    const auto job = fixture.pipeline.coordinator.jobs().first();
    EXPECT_EQ(job->title(), link); // the link ended at the full-width comma
    EXPECT_TRUE(input->property("text").toString().isEmpty());

    // While it downloads, the job's card leads the wall and develops.
    ASSERT_TRUE(screen.waitUntil([&] {
        // Progress may be absent, so it is tested before it is read. The range from 0.2 to 0.8
        // gives a picture from the middle of the download, and mediaID is needed because the card
        // is named after it.
        const auto progress = job->progress();
        return job->mediaID() && progress && *progress > 0.2 && *progress < 0.8;
    }, 30'000)) << job->statusText().toStdString();
    const QString filmKey = job->mediaID()->toString(QUuid::WithoutBraces);
    // The job can have its film before the wall has made the card, so this is a second wait.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("card-") + filmKey) != nullptr; }));
    screen.grab(QStringLiteral("running"));
    // Measured once and used again after the download, so the later frame check and double click
    // rely on the card keeping its place.
    const QRectF card = screen.sceneRect(QStringLiteral("card-") + filmKey);
    ASSERT_FALSE(card.isEmpty());
    // The amber frame of a developing card, and its status line in white.
    EXPECT_GT(amberish(screen, QRectF(card.left(), card.top(), card.width(), 3)), 100);
    // The new film stands at index 0, so index 1 is the first of the films made at the start.
    const QRectF firstOther = screen.sceneRect(QStringLiteral("card-") +
                                               fixture.pipeline.library.items().at(1)->id().toString(QUuid::WithoutBraces));
    EXPECT_GT(firstOther.left(), card.left()); // the new film comes first

    fixture.finish(job);
    ASSERT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    const auto film = fixture.pipeline.library.item(*job->mediaID());
    ASSERT_TRUE(film);
    // The thumbnail's name can be set after the job has completed; a picture taken earlier might
    // lack the cover.
    ASSERT_TRUE(screen.waitUntil([&] { return film->thumbnailFileName().has_value(); }));
    screen.grab(QStringLiteral("done"));
    // No amber frame once the film is developed.
    EXPECT_LT(amberish(screen, QRectF(card.left() + 20, card.top(), card.width() - 40, 2)), 5);

    handDoubleClick(screen.window(), card.center().toPoint());
    ASSERT_EQ(opened.count(), 1); // a double click opens the film once
    EXPECT_EQ(opened.first().first().toString(), filmKey);
    // Looks the window up by scene name and film key, the pair it was opened under.
    QQuickWindow *player = router.window(QStringLiteral("player"), filmKey);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->property("mediaID").toString(), filmKey);
    // The windows belong to scenes loaded through the screen's engine, so they are closed while
    // that engine still exists.
    router.destroyAll();
}

TEST(LibraryPageScreen, PlatesOfBlockedFailedAndLostFilmsAtTheSmallestWindow)
{
    WallFixture fixture;
    // Sends translation to a local address where no server is started, so that the Translate job
    // fails without reaching a real service.
    fixture.pipeline.useTranslationServer(QStringLiteral("http://127.0.0.1:9/v1"));
    const auto failedFilm = fixture.pipeline.library.createItem(QStringLiteral("翻译失败的影片"));
    const auto waitingFilm = fixture.pipeline.library.createItem(QStringLiteral("等语音模型的影片"));
    const auto lostFilm = fixture.pipeline.library.createItem(QStringLiteral("原文件丢了"));
    lostFilm->setLinkedVideoPath(QStringLiteral("/media/usb/旅行/海边.mov"));
    // Both the path and the broken state are set by hand; no file is ever created or removed for
    // this film.
    lostFilm->setIsLinkBroken(true);
    // The film's id ties the job to its card. The same holds for the transcription job below.
    const auto failing = std::make_shared<PipelineJob>(
        failedFilm->title(), QList<PipelineStep>{steps::Translate{QStringLiteral("zh-Hans"), LLMProviderID::OpenAI, {}}},
        failedFilm->id());
    fixture.pipeline.coordinator.add(failing);
    const auto waiting = std::make_shared<PipelineJob>(
        waitingFilm->title(), QList<PipelineStep>{steps::Transcribe{QStringLiteral("en"), QStringLiteral("large-v3-turbo-q5_0"), {}}},
        waitingFilm->id());
    fixture.pipeline.coordinator.add(waiting);
    // The failing job alone is run to its end; the other has to stay unfinished so that its card
    // shows what it waits for.
    fixture.finish(failing);
    ASSERT_EQ(failing->state(), PipelineJob::State::Failed);

    ScreenshotHarness screen;
    QQuickItem *page = screen.showComponent(QStringLiteral("LibraryPage"), pageProperties(fixture, {960, 600}), {960, 600});
    ASSERT_TRUE(page);
    // Blockers are filled in some time after the job is added, so the picture has to wait for
    // them.
    ASSERT_TRUE(screen.waitUntil([&] { return !waiting->blockers().isEmpty(); }));
    screen.grab();
    for (const auto &film : {failedFilm, waitingFilm, lostFilm}) {
        const QRectF card = screen.sceneRect(QStringLiteral("card-") + film->id().toString(QUuid::WithoutBraces));
        ASSERT_FALSE(card.isEmpty()) << film->title().toStdString();
        EXPECT_LE(card.right(), 960); // nothing cut off at the window's edge
        // Each plate has its amber button.
        EXPECT_GT(screen.countPixels(card, Darkroom::amber(), 30), 200) << film->title().toStdString();
    }
    // A blocked job would not end by itself, so it is cancelled first and then awaited before the
    // fixture goes away.
    fixture.pipeline.coordinator.cancel(waiting);
    fixture.finish(waiting);
}

// A download whose file FFmpeg cannot read fails with a long reason: the card shows all of it,
// wrapped or cut at its end, never cut in its middle.
TEST(LibraryPageScreen, AFailureReasonReadsFromItsStartAtCardWidth)
{
    WallFixture fixture;
    if (!fixture.hasTools())
        GTEST_SKIP() << "yt-dlp and FFmpeg are needed";
    // Serves 65,536 bytes of the letter x as video/mp4. The download itself works, and the failure
    // comes when the content is read.
    fixture.site.route(QStringLiteral("/clip.mp4"), HttpResponse::file(QByteArray(64 * 1024, 'x'), "video/mp4"));
    const auto job = fixture.submit(fixture.site.url(QStringLiteral("/clip.mp4")).toString());
    fixture.finish(job);
    ASSERT_EQ(job->state(), PipelineJob::State::Failed) << job->failureDetail().toStdString();
    const QString reason = QStringLiteral("下载到的文件不是 FFmpeg 能读取的视频或音频，没有加入资料库。");
    // The job's detail may hold more than this sentence. The card is held to a stricter check
    // below: its text must equal the sentence.
    ASSERT_TRUE(job->failureDetail().contains(reason)) << job->failureDetail().toStdString();

    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        // A new screen for either size, over the same fixture, so the job fails once and both
        // windows show that one failure.
        ScreenshotHarness screen;
        ASSERT_TRUE(screen.showComponent(QStringLiteral("LibraryPage"), pageProperties(fixture, size), size));
        QQuickItem *detail = nullptr;
        ASSERT_TRUE(screen.waitUntil([&] {
            // Looked up again at each poll, because the item may not exist at first or may still
            // be hidden.
            detail = screen.find(QStringLiteral("plateDetail"));
            return detail && detail->isVisible();
        }));
        // Wrapping depends on the final width, so the layout has to come to rest before text and
        // position are read.
        ASSERT_TRUE(screen.settle());
        screen.grab(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        EXPECT_EQ(detail->property("text").toString(), reason);
        // A QML Text sets "truncated" when its text did not fit. This passes only if the whole
        // sentence is shown, while the next check rules out the middle cut as a setting.
        EXPECT_FALSE(detail->property("truncated").toBool()) << "the reason is cut";
        EXPECT_NE(detail->property("elide").toInt(), int(Qt::ElideMiddle));
        // The lines stay inside the card.
        QQuickItem *card = detail;
        // Climbs from the text to the item whose name starts with "card-". If there is none the
        // walk ends at null and the assertion below stops the test.
        while (card && !card->objectName().startsWith(QStringLiteral("card-")))
            card = card->parentItem();
        ASSERT_TRUE(card);
        EXPECT_TRUE(screen.sceneRect(card).contains(screen.sceneRect(detail))) << "the reason spills out of its card";
    }
}

// The online notices (a video downloading, a video the site took down) and a failure plate with
// its feedback link, in the smallest and a large window.
TEST(LibraryPageScreen, OnlineNoticesAndTheFeedbackLinkAtBothSizes)
{
    WallFixture fixture;
    if (!fixture.hasTools())
        GTEST_SKIP() << "yt-dlp and FFmpeg are needed";
    fixture.pipeline.useTranslationServer(QStringLiteral("http://127.0.0.1:9/v1"));
    const auto failedFilm = fixture.pipeline.library.createItem(QStringLiteral("翻译失败的影片"));
    const auto failing = std::make_shared<PipelineJob>(
        failedFilm->title(), QList<PipelineStep>{steps::Translate{QStringLiteral("zh-Hans"), LLMProviderID::OpenAI, {}}},
        failedFilm->id());
    fixture.pipeline.coordinator.add(failing);
    // Brought to its failure before the download is queued, so the plate is ready when the first
    // window opens.
    fixture.finish(failing);
    ASSERT_EQ(failing->state(), PipelineJob::State::Failed);
    const QString link = fixture.serveFilm(20'000);
    const auto removedFilm = fixture.pipeline.library.createItem(QStringLiteral("下架的在线影片"), link);
    // The id and the issue are written directly into the item, so no site has to be asked for the
    // notice to appear.
    removedFilm->setOnlineVideoID(QStringLiteral("gone"));
    removedFilm->setOnlineIssue(OnlineIssue::Removed);
    const auto fetchedFilm = fixture.pipeline.library.createItem(QStringLiteral("正在下载画面的影片"), link);
    fetchedFilm->setOnlineVideoID(QStringLiteral("clip"));
    fixture.pipeline.coordinator.enqueueDownload(*fetchedFilm);
    // Relies on jobs() listing the new download first, although the failed job was added before
    // it.
    const auto fetching = fixture.pipeline.coordinator.jobs().first();

    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        ScreenshotHarness screen;
        QQuickItem *page = screen.showComponent(QStringLiteral("LibraryPage"), pageProperties(fixture, size), size);
        ASSERT_TRUE(page);
        // Measures anew at each call, so a position is not carried over from an earlier layout.
        const auto cardOf = [&](const MediaItem::Ptr &film) {
            return screen.sceneRect(QStringLiteral("card-") + film->id().toString(QUuid::WithoutBraces));
        };
        // A download that has not reported yet counts as 0. The same download serves both sizes,
        // so by the second pass this has normally been met already.
        ASSERT_TRUE(screen.waitUntil([&] { return fetching->progress().value_or(0) > 0.02; }, 30'000))
            << fetching->statusText().toStdString();
        screen.grab(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        for (const auto &film : {failedFilm, removedFilm, fetchedFilm}) {
            const QRectF card = cardOf(film);
            ASSERT_FALSE(card.isEmpty()) << film->title().toStdString();
            EXPECT_LE(card.right(), size.width()) << film->title().toStdString();
            // Every plate writes its title in the text colour.
            EXPECT_GT(screen.countPixels(QRectF(card.left(), card.top() + card.height() * 0.4, card.width(), card.height() * 0.6),
                                         Darkroom::text(), 40), 40) << film->title().toStdString();
        }
        // The download's quiet "停止" and the failure's amber "重试".
        EXPECT_GT(screen.countPixels(cardOf(failedFilm), Darkroom::amber(), 30), 200);
        // The removed notice has no button: only its amber dot.
        EXPECT_LT(screen.countPixels(cardOf(removedFilm), Darkroom::amber(), 30), 120);

        // The failure's feedback link opens the form with the job's report beside itself.
        QQuickItem *link = screen.find(QStringLiteral("plateFeedback"));
        ASSERT_TRUE(link && link->isVisible());
        // The click goes to the window, so the link's own centre is first turned into scene
        // coordinates.
        const QPointF centre = link->mapToScene(QPointF(link->width() / 2, link->height() / 2));
        // Makes sure that the link found by name belongs to the failed film before it is clicked.
        EXPECT_TRUE(cardOf(failedFilm).contains(centre));
        handClick(screen.window(), centre.toPoint());
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("feedbackPopover")) != nullptr; }));
        QObject *form = screen.find(QStringLiteral("feedbackPopover"))->property("form").value<QObject *>();
        ASSERT_TRUE(form);
        // The source names the step that failed, which shows that the form was filled from this
        // job.
        EXPECT_EQ(form->property("source").toString(), QStringLiteral("translate_failed"));
    }
    // The download has to run through both passes, so it is stopped after the loop and awaited
    // before the fixture is destroyed.
    fixture.pipeline.coordinator.cancel(fetching);
    fixture.finish(fetching);
}

TEST(LibraryPageScreen, AnEmptyLibraryShowsItsPromptAndFrames)
{
    WallFixture fixture;
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showComponent(QStringLiteral("LibraryPage"), pageProperties(fixture, {960, 600}), {960, 600}));
    screen.grab();
    // The area spans 300 to 660 of the 960 pixels across and 250 to 370 of the 600 down, so it
    // covers the middle of the page.
    EXPECT_GT(screen.countPixels(QRectF(300, 250, 360, 120), Darkroom::text(), 40), 40); // "还没有影片"

    ScreenshotHarness scoped;
    // A scope without films has its own text in a fainter colour, so it is looked for with
    // textTertiary instead of text.
    ASSERT_TRUE(scoped.showComponent(QStringLiteral("LibraryPage"), pageProperties(fixture, {960, 600}, QStringLiteral("youtube")),
                                     {960, 600}));
    scoped.grab(QStringLiteral("source"));
    EXPECT_GT(scoped.countPixels(QRectF(300, 250, 360, 120), Darkroom::textTertiary(), 30), 40); // "这里还没有影片"
}

// The 本地文件 button and Ctrl+I offer the same Chinese media filter.
TEST(LibraryPageScreen, TheLocalFilesButtonsPanelFiltersLikeCtrlI)
{
    WallFixture fixture;
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showComponent(QStringLiteral("LibraryPage"), pageProperties(fixture, {960, 600}), {960, 600}));
    ASSERT_TRUE(handClick(screen, QStringLiteral("localFilesButton")));
    // The dialog is searched for as a plain QObject, because a dialog need not be an item in the
    // page's visual tree.
    QObject *panel = screen.root()->findChild<QObject *>(QStringLiteral("importFilesDialog"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->property("visible").toBool());
    EXPECT_EQ(panel->property("nameFilters").toStringList(), QStringList{FilePanels::mediaNameFilter()});
    EXPECT_TRUE(FilePanels::mediaNameFilter().startsWith(QStringLiteral("视频和音频 (")));
    // Called by name since the C++ side knows the panel just as a QObject.
    QMetaObject::invokeMethod(panel, "close");
}

} // namespace
