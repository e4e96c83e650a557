// The wall's cards over the real library and pipeline: rows come and go one by one as
// downloads make films, and a card follows its job from the first byte to the finished film.
#include "FilmCard.h"
#include "pipeline/PipelineSteps.h"
#include "JobShapes.h"
#include "WallFixture.h"

#include <QAbstractItemModelTester>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

QVariantMap faceOf(FilmWallModel &wall, int row) { return wall.card(row)->face(); }

struct Wall : ::testing::Test {
    WallFixture fixture;
};

TEST_F(Wall, ADownloadShowsFirstAsAJobCardAndBecomesItsFilmsCard)
{
    if (!fixture.hasTools())
        GTEST_SKIP() << "yt-dlp and FFmpeg are needed";
    const MediaItem::Ptr older = fixture.pipeline.library.createItem(QStringLiteral("旧影片"));
    FilmWallModel wall(fixture.services(), LibraryScope::all());
    QAbstractItemModelTester tester(&wall, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(wall.rowCount(), 1);
    QSignalSpy resets(&wall, &QAbstractItemModel::modelReset);

    const QString link = fixture.serveFilm(400'000);
    const auto job = fixture.submit(link);
    ASSERT_EQ(wall.rowCount(), 2);
    EXPECT_EQ(wall.jobCardCount(), 1);
    QVariantMap face = faceOf(wall, 0);
    EXPECT_EQ(face["title"].toString(), link);
    EXPECT_TRUE(face["developing"].toBool());
    EXPECT_TRUE(face["showsStatus"].toBool());
    EXPECT_TRUE(face["showsGauge"].toBool());
    EXPECT_FALSE(face["hasItem"].toBool());
    EXPECT_FALSE(wall.card(0)->click()); // a job without a film opens nothing

    // The download makes its film: the job's card gives way to the film's, which shows the job.
    FilmCard *filmCard = nullptr;
    ASSERT_TRUE(waitUntil(&wall, &FilmWallModel::countChanged, [&] {
        if (wall.jobCardCount() != 0 || wall.rowCount() != 2)
            return false;
        filmCard = wall.card(0);
        return filmCard->item() && filmCard->job() == job;
    }, 30'000));
    EXPECT_EQ(wall.card(1)->item(), older);
    face = filmCard->face();
    EXPECT_TRUE(face["hasJob"].toBool());
    EXPECT_TRUE(face["showsGauge"].toBool());

    fixture.finish(job);
    ASSERT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    ASSERT_TRUE(waitUntil(filmCard, &FilmCard::faceChanged, [&] { return !filmCard->face()["hasJob"].toBool(); }));
    face = filmCard->face();
    EXPECT_FALSE(face["developing"].toBool());
    EXPECT_FALSE(face["showsGlow"].toBool());
    EXPECT_TRUE(face["showsFacts"].toBool());
    EXPECT_EQ(face["saturation"].toDouble(), 1.0);
    EXPECT_EQ(face["durationText"].toString(), QStringLiteral("0:10"));
    EXPECT_EQ(resets.count(), 0); // rows were inserted and removed, never reset

    QSignalSpy opened(filmCard, &FilmCard::openRequested);
    EXPECT_TRUE(filmCard->click());
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().toUuid(), filmCard->item()->id());
    EXPECT_FALSE(filmCard->click(true)); // not while renaming
}

TEST_F(Wall, AFailedJobShowsItsPlateAndTheCardsActionsRetryAndRemoveIt)
{
    const MediaItem::Ptr film = fixture.pipeline.library.createItem(QStringLiteral("要翻译的"));
    fixture.pipeline.useTranslationServer(QStringLiteral("http://127.0.0.1:9/v1")); // nothing listens there
    FilmWallModel wall(fixture.services(), LibraryScope::all());
    QAbstractItemModelTester tester(&wall, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto job = std::make_shared<PipelineJob>(
        film->title(), QList<PipelineStep>{steps::Translate{QStringLiteral("zh-Hans"), LLMProviderID::OpenAI, {}}}, film->id());
    fixture.pipeline.coordinator.add(job);
    fixture.finish(job);
    ASSERT_EQ(job->state(), PipelineJob::State::Failed);
    ASSERT_EQ(wall.rowCount(), 1);
    QVariantMap face = faceOf(wall, 0);
    ASSERT_TRUE(face["showsPlate"].toBool());
    const QVariantMap plate = face["plate"].toMap();
    // A failed translation reads as the player's row does: what failed, and why, whole.
    EXPECT_EQ(plate["title"].toString(), QStringLiteral("翻译失败"));
    EXPECT_TRUE(plate["detail"].toString().contains(job->failureTitle())) << plate["detail"].toString().toStdString();
    const QVariantList buttons = plate["buttons"].toList();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0].toMap()["title"].toString(), QStringLiteral("移除"));
    EXPECT_EQ(buttons[1].toMap()["title"].toString(), QStringLiteral("重试"));
    EXPECT_FALSE(face["showsGlow"].toBool());
    EXPECT_FALSE(face["jobControlsOnHover"].toBool());
    EXPECT_TRUE(face["showsGauge"].toBool());
    EXPECT_NEAR(face["brightness"].toDouble(), -0.05 - 0.2, 1e-9); // translating at 0, needing a fix
    QStringList menu;
    for (const QVariant &entry : face["menu"].toList())
        menu << entry.toMap()["title"].toString();
    EXPECT_EQ(menu.first(), QStringLiteral("移除"));
    EXPECT_EQ(menu.last(), QStringLiteral("删除…"));

    // Retry replaces the job with a fresh one, which the film's card shows at once.
    wall.card(0)->runPlateButton(1);
    ASSERT_EQ(fixture.pipeline.coordinator.jobs().size(), 1);
    const auto again = fixture.pipeline.coordinator.jobs().first();
    EXPECT_NE(again, job);
    EXPECT_EQ(wall.card(0)->job(), again);
    fixture.finish(again);
    ASSERT_EQ(again->state(), PipelineJob::State::Failed);

    // Remove takes the failed job; the card returns to the film's plain form.
    wall.card(0)->runPlateButton(0);
    EXPECT_TRUE(fixture.pipeline.coordinator.jobs().isEmpty());
    ASSERT_EQ(wall.rowCount(), 1);
    face = faceOf(wall, 0);
    EXPECT_FALSE(face["hasJob"].toBool());
    EXPECT_FALSE(face["showsPlate"].toBool());
    EXPECT_TRUE(face["showsFacts"].toBool());
}

TEST_F(Wall, AJobWaitingForItsSpeechModelShowsTheSetupPlate)
{
    const MediaItem::Ptr film = fixture.pipeline.library.createItem(QStringLiteral("要识别的"));
    FilmWallModel wall(fixture.services(), LibraryScope::all());
    const auto job = std::make_shared<PipelineJob>(
        film->title(), QList<PipelineStep>{steps::Transcribe{QStringLiteral("en"), QStringLiteral("large-v3-turbo-q5_0"), {}}},
        film->id());
    fixture.pipeline.coordinator.add(job);
    FilmCard *card = wall.card(0);
    ASSERT_TRUE(waitUntil(card, &FilmCard::faceChanged, [&] { return card->face()["showsPlate"].toBool(); }));
    const QVariantMap face = card->face();
    EXPECT_EQ(job->state(), PipelineJob::State::WaitingForSetup);
    EXPECT_EQ(face["plate"].toMap()["title"].toString(), QStringLiteral("语音识别需要语音模型"));
    EXPECT_FALSE(face["plate"].toMap()["offersFeedback"].toBool());
    EXPECT_FALSE(face["jobControlsOnHover"].toBool()); // a blocked job has no controls, even hovered
    EXPECT_FALSE(face["showsGlow"].toBool());
    const QVariantList marks = face["marks"].toList();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks.first().toMap()["title"].toString(), QStringLiteral("语音识别"));
    fixture.pipeline.coordinator.cancel(job);
    fixture.finish(job);
    EXPECT_FALSE(card->face()["hasJob"].toBool());
}

TEST_F(Wall, ASourceScopeShowsOnlyItsFilmsAndNoJobCards)
{
    fixture.pipeline.library.createItem(QStringLiteral("本地"));
    const auto youtube = fixture.pipeline.library.createItem(QStringLiteral("油管"), QStringLiteral("https://www.youtube.com/watch?v=abcdefgh"));
    FilmWallModel wall(fixture.services(), LibraryScope::from(MediaSource::YouTube));
    QAbstractItemModelTester tester(&wall, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(wall.rowCount(), 1);
    EXPECT_EQ(wall.card(0)->item(), youtube);
    fixture.site.route(QStringLiteral("/slow.mp4"), [](const HttpRequest &) {
        HttpResponse response = HttpResponse::text(404, "no");
        response.delayMs = 2000;
        return response;
    });
    const auto job = fixture.submit(fixture.site.url(QStringLiteral("/slow.mp4")).toString());
    EXPECT_EQ(wall.rowCount(), 1);
    wall.setScope(LibraryScope::all());
    EXPECT_EQ(wall.rowCount(), 3);
    EXPECT_EQ(wall.card(0)->job(), job);
    fixture.pipeline.coordinator.cancel(job);
    EXPECT_EQ(wall.rowCount(), 2);
    fixture.finish(job);
}

TEST_F(Wall, ThePageSendsLinksOnAndFilesToTheImportDialog)
{
    LibraryPageModel page(fixture.services(), LibraryScope::all());
    EXPECT_TRUE(page.showsEmptyPrompt());
    EXPECT_EQ(page.placeholderOpacities().size(), 8);

    page.setLinkText(QStringLiteral("没有链接的文字"));
    EXPECT_FALSE(page.hasLink());
    EXPECT_FALSE(page.submit());
    EXPECT_EQ(page.linkText(), QStringLiteral("没有链接的文字"));

    fixture.navigation.setPendingDownloadReferer(QStringLiteral("https://page.example/"));
    page.setLinkText(QStringLiteral("https://youtu.be/abcdefgh，这个"));
    EXPECT_TRUE(page.hasLink());
    EXPECT_TRUE(page.submit());
    EXPECT_EQ(page.linkText(), QString());
    EXPECT_EQ(fixture.navigation.pendingDownload(), QStringList{QStringLiteral("https://youtu.be/abcdefgh")});
    EXPECT_FALSE(fixture.navigation.pendingDownloadReferer());

    page.setLinkText(QStringLiteral("留着"));
    EXPECT_TRUE(page.paste(QStringLiteral("https://news.example.org/story")));
    EXPECT_EQ(fixture.pipeline.coordinator.linkToBrowse(), QUrl(QStringLiteral("https://news.example.org/story")));
    EXPECT_EQ(page.linkText(), QStringLiteral("留着")); // a paste outside the field leaves it alone

    EXPECT_FALSE(page.importFiles({QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt"))}));
    EXPECT_TRUE(fixture.navigation.pendingImport().isEmpty());
    EXPECT_TRUE(page.importFiles({QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt")),
                                  QUrl::fromLocalFile(QStringLiteral("/tmp/clip.MKV"))}));
    EXPECT_EQ(fixture.navigation.pendingImport(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/clip.MKV"))});

    fixture.pipeline.library.createItem(QStringLiteral("第一部"));
    EXPECT_FALSE(page.showsEmptyPrompt());
    EXPECT_TRUE(page.placeholderOpacities().isEmpty());
}

// While a library is read, no film yet does not make it empty: the prompt and the dashed frames
// wait for the reading, for the films on disk and for a library switched to.
TEST_F(Wall, AnOpeningLibraryShowsNoEmptyPromptUntilItIsRead)
{
    fixture.pipeline.library.createItem(QStringLiteral("第一部"));
    const QString folder = fixture.pipeline.library.rootPath();
    const QString empty = LibraryService::create(TestEnvironment::makeFolder(QStringLiteral("empty")) + QStringLiteral("/空的"));
    for (const QString &path : {folder, empty}) {
        fixture.pipeline.library.open(path);
        LibraryPageModel page(fixture.services(), LibraryScope::all());
        EXPECT_TRUE(fixture.pipeline.library.isReloading());
        EXPECT_FALSE(page.showsEmptyPrompt()) << path.toStdString();
        EXPECT_TRUE(page.placeholderOpacities().isEmpty());
        QSignalSpy empties(&page, &LibraryPageModel::emptyStateChanged);
        blockingWait(fixture.pipeline.library.waitForReload());
        EXPECT_EQ(page.showsEmptyPrompt(), path == empty) << path.toStdString();
        EXPECT_EQ(page.wall()->rowCount(), path == empty ? 0 : 1);
        EXPECT_EQ(empties.size(), path == empty ? 1 : 0);
    }
}

// A copied film whose video file went away: once the library looks again (as the player has it
// do when the file will not play), the card shows the film as missing, not its normal cover.
TEST_F(Wall, ACopiedFilmWhoseVideoIsGoneShowsTheMissingState)
{
    const QString source = TestEnvironment::makeFolder("outside") + "/影片.mp4";
    ASSERT_TRUE(QFile::copy(MediaFixtures::path(MediaFixtures::Kind::LongVideo), source));
    const MediaItem::Ptr film = blockingWait(fixture.pipeline.library.importVideo(source, VideoImportMode::Copy));
    ASSERT_TRUE(film && film->videoFileName() && !film->isLinked());
    FilmWallModel wall(fixture.services(), LibraryScope::all());
    ASSERT_EQ(wall.rowCount(), 1);
    FilmCard *card = wall.card(0);
    EXPECT_EQ(card->face()["saturation"].toDouble(), 1.0);
    EXPECT_FALSE(card->face()["showsPlate"].toBool());

    ASSERT_TRUE(QFile::remove(film->folderPath() + "/" + *film->videoFileName()));
    fixture.pipeline.library.reload();
    blockingWait(fixture.pipeline.library.waitForReload());
    ASSERT_TRUE(film->isVideoMissing());
    const QVariantMap face = card->face();
    EXPECT_EQ(face["saturation"].toDouble(), 0.0);
    EXPECT_LT(face["brightness"].toDouble(), 0.0);
    EXPECT_TRUE(face["brokenLook"].toBool());
    ASSERT_TRUE(face["showsPlate"].toBool());
    EXPECT_EQ(face["plate"].toMap()["title"].toString(), QStringLiteral("视频文件不存在"));
    EXPECT_FALSE(face["showsLinkIcon"].toBool()) << "a copied film has no link";

    // The file back and the library looks again: the normal card.
    ASSERT_TRUE(QFile::copy(source, film->folderPath() + "/" + *film->videoFileName()));
    fixture.pipeline.library.reload();
    blockingWait(fixture.pipeline.library.waitForReload());
    EXPECT_FALSE(film->isVideoMissing());
    EXPECT_EQ(card->face()["saturation"].toDouble(), 1.0);
    EXPECT_FALSE(card->face()["showsPlate"].toBool());
}

TEST_F(Wall, DeletingAFilmCancelsItsJobsFirstAndTheCardGoes)
{
    const auto film = fixture.pipeline.library.createItem(QStringLiteral("要删的"));
    blockingWait(fixture.pipeline.library.saveAndWait(film));
    LibraryPageModel page(fixture.services(), LibraryScope::all());
    const QString id = film->id().toString(QUuid::WithoutBraces);
    const QVariantMap question = page.deleteQuestion(id).toMap();
    EXPECT_EQ(question["title"].toString(), QStringLiteral("将「要删的」移到回收站？"));
    EXPECT_TRUE(question["message"].toString().contains(QStringLiteral("视频、封面和字幕")));

    auto job = std::make_shared<PipelineJob>(QStringLiteral("识别"), QList<PipelineStep>{steps::Transcribe{QStringLiteral("en"), {}, {}}},
                                             film->id());
    fixture.pipeline.coordinator.add(job);
    ASSERT_EQ(page.wall()->rowCount(), 1);
    QSignalSpy removed(page.wall(), &QAbstractItemModel::rowsRemoved);
    page.confirmDelete(id, true);
    EXPECT_TRUE(waitUntil(job.get(), &PipelineJob::stateChanged, [&] { return job->isFinished(); }));
    ASSERT_TRUE(waitUntil(page.wall(), &FilmWallModel::countChanged, [&] { return page.wall()->rowCount() == 0; }));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(film->folderPath()));
    fixture.finish(job);
}


// The keys of the card that has the wall's focus.
struct CardKey {
    int key;
    Qt::KeyboardModifiers modifiers;
    FilmCard::KeyAction action;
};
class CardKeys : public ::testing::TestWithParam<CardKey> {};

TEST_P(CardKeys, OpenMenuAndDeleteKeys)
{
    EXPECT_EQ(FilmCard::keyAction(GetParam().key, GetParam().modifiers), GetParam().action);
}

INSTANTIATE_TEST_SUITE_P(Keys, CardKeys, ::testing::Values(
    CardKey{Qt::Key_Return, Qt::NoModifier, FilmCard::KeyAction::OpensFilm},
    CardKey{Qt::Key_Enter, Qt::KeypadModifier, FilmCard::KeyAction::OpensFilm},
    CardKey{Qt::Key_Return, Qt::ControlModifier, FilmCard::KeyAction::Ignored},
    CardKey{Qt::Key_Menu, Qt::NoModifier, FilmCard::KeyAction::OpensMenu},
    CardKey{Qt::Key_F10, Qt::ShiftModifier, FilmCard::KeyAction::OpensMenu},
    CardKey{Qt::Key_F10, Qt::NoModifier, FilmCard::KeyAction::Ignored},
    CardKey{Qt::Key_Delete, Qt::NoModifier, FilmCard::KeyAction::AsksToDelete},
    CardKey{Qt::Key_Delete, Qt::ShiftModifier, FilmCard::KeyAction::Ignored},
    CardKey{Qt::Key_Space, Qt::NoModifier, FilmCard::KeyAction::Ignored},
    CardKey{Qt::Key_Right, Qt::NoModifier, FilmCard::KeyAction::Ignored}));

// Return opens the film as a click does; Delete asks the delete question, but not for a card
// without film; a card being renamed leaves its keys to the title field.
TEST_F(Wall, TheFocusedCardOpensAndAsksToDeleteFromTheKeyboard)
{
    const auto film = fixture.pipeline.library.createItem(QStringLiteral("键盘打开"));
    blockingWait(fixture.pipeline.library.saveAndWait(film));
    LibraryPageModel page(fixture.services(), LibraryScope::all());
    ASSERT_EQ(page.wall()->rowCount(), 1);
    FilmCard *card = page.wall()->card(0);
    QSignalSpy opened(card, &FilmCard::openRequested);
    QSignalSpy deleting(card, &FilmCard::deleteRequested);
    EXPECT_EQ(card->pressKey(Qt::Key_Return, Qt::NoModifier, true), FilmCard::KeyAction::Ignored);
    EXPECT_EQ(card->pressKey(Qt::Key_Return, Qt::NoModifier), FilmCard::KeyAction::OpensFilm);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(card->pressKey(Qt::Key_Delete, Qt::NoModifier), FilmCard::KeyAction::AsksToDelete);
    ASSERT_EQ(deleting.count(), 1);
    EXPECT_EQ(deleting.first().first().toUuid(), film->id());
    EXPECT_EQ(card->pressKey(Qt::Key_Menu, Qt::NoModifier), FilmCard::KeyAction::OpensMenu);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(deleting.count(), 1);
}

} // namespace

namespace {

// An online film's card: the running download of its video with the stop button, the stopped
// job afterwards, and once nothing runs, whether the site took the video down.
// What the program's end (a crash, a kill) leaves of a download: the film the download made,
// with its link and no video, and the partial file in its staging folder. At the next start
// the card says the download was cut off; 继续下载 goes on from the partial file, 移除 removes it.
TEST_F(Wall, AFilmWhoseDownloadWasCutOffReadsAsInterruptedAndGoesOnFromItsPartial)
{
    if (!fixture.hasTools())
        GTEST_SKIP() << "yt-dlp and FFmpeg are needed";
    const QString link = fixture.serveFilm();
    QFile whole(MediaFixtures::path(MediaFixtures::Kind::LongVideo));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    fixture.pipeline.settings.setDownloadQuality(DownloadQuality::Best);
    const MediaItem::Ptr film = fixture.pipeline.library.createItem(QStringLiteral("clip"), link, QStringLiteral("clip"));
    VideoMetadata described;
    described.extractorKey = QStringLiteral("Generic");
    described.id = QStringLiteral("clip");
    const QString staging =
        fixture.pipeline.library.partialDownloadFolder(PipelineSteps::stagingFolderName(described, DownloadQuality::Best));
    const qsizetype kept = bytes.size() / 2;
    QFile partial(staging + QStringLiteral("/video.mp4.part"));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(bytes.left(kept));
    partial.close();
    const MediaItem::Ptr other = fixture.pipeline.library.createItem(QStringLiteral("another"), link, QStringLiteral("another"));

    FilmWallModel wall(fixture.services(), LibraryScope::all());
    ASSERT_EQ(wall.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QVariantMap face = faceOf(wall, row);
        ASSERT_TRUE(face["showsPlate"].toBool()) << row;
        const QVariantMap plate = face["plate"].toMap();
        EXPECT_EQ(plate["title"].toString(), QStringLiteral("下载已中断"));
        EXPECT_EQ(plate["detail"].toString(), QStringLiteral("上次退出时还没有下载完"));
        const QVariantList buttons = plate["buttons"].toList();
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[0].toMap()["title"].toString(), QStringLiteral("移除"));
        EXPECT_EQ(buttons[1].toMap()["title"].toString(), QStringLiteral("继续下载"));
        EXPECT_TRUE(buttons[1].toMap()["primary"].toBool());
    }
    FilmCard *card = nullptr;
    FilmCard *otherCard = nullptr;
    for (int row = 0; row < 2; ++row)
        (wall.card(row)->item() == film ? card : otherCard) = wall.card(row);
    ASSERT_TRUE(card && otherCard);

    otherCard->runPlateButton(0);
    ASSERT_TRUE(waitUntil(&wall, &FilmWallModel::rowsRemoved, [&] { return wall.rowCount() == 1; }));
    EXPECT_FALSE(fixture.pipeline.library.item(other->id()));

    card->runPlateButton(1);
    ASSERT_EQ(fixture.pipeline.coordinator.jobs().size(), 1);
    const auto job = fixture.pipeline.coordinator.jobs().first();
    fixture.finish(job);
    ASSERT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    EXPECT_EQ(film->videoFileName(), QStringLiteral("video.mp4"));
    EXPECT_EQ(QFileInfo(film->folderPath() + QStringLiteral("/video.mp4")).size(), bytes.size());
    EXPECT_GT(film->duration(), 9.0);
    EXPECT_FALSE(QFileInfo::exists(staging));
    bool resumed = false;
    for (const HttpRequest &request : fixture.site.requestsTo(QStringLiteral("/clip.mp4")))
        resumed = resumed || request.header("range") == "bytes=" + QByteArray::number(kept) + "-";
    EXPECT_TRUE(resumed) << "the download went on from the partial file";
    EXPECT_FALSE(faceOf(wall, 0)["showsPlate"].toBool());
}

TEST_F(Wall, AnOnlineFilmShowsItsVideoDownloadAndStopsItThenTellsTheVideoWasRemoved)
{
    if (!fixture.hasTools())
        GTEST_SKIP() << "yt-dlp and FFmpeg are needed";
    const QString link = fixture.serveFilm(60'000);
    const MediaItem::Ptr film = fixture.pipeline.library.createItem(QStringLiteral("在线的片子"), link);
    film->setOnlineVideoID(QStringLiteral("clip"));
    FilmWallModel wall(fixture.services(), LibraryScope::all());
    ASSERT_EQ(wall.rowCount(), 1);
    EXPECT_FALSE(faceOf(wall, 0)["showsPlate"].toBool()); // plays online, nothing to say

    fixture.pipeline.coordinator.enqueueDownload(*film);
    const auto job = fixture.pipeline.coordinator.jobs().first();
    FilmCard *card = wall.card(0);
    ASSERT_TRUE(waitUntil(card, &FilmCard::faceChanged, [&] {
        return job->state() == PipelineJob::State::Running && job->progress().value_or(0) > 0.05;
    }, 30'000)) << job->statusText().toStdString();
    QVariantMap face = faceOf(wall, 0);
    ASSERT_TRUE(face["showsPlate"].toBool());
    QVariantMap plate = face["plate"].toMap();
    EXPECT_EQ(plate["title"].toString(), QStringLiteral("正在下载视频"));
    EXPECT_TRUE(plate["detail"].toString().startsWith(QStringLiteral("1080p · "))) << plate["detail"].toString().toStdString();
    EXPECT_TRUE(plate["showsProgress"].toBool());
    EXPECT_GT(plate["progress"].toDouble(), 0.0);
    EXPECT_FALSE(plate["offersFeedback"].toBool());
    EXPECT_FALSE(face["developing"].toBool()); // the cover stays finished
    EXPECT_TRUE(face["jobControlsOnHover"].toBool());
    ASSERT_EQ(plate["buttons"].toList().size(), 1);
    EXPECT_EQ(plate["buttons"].toList().first().toMap()["title"].toString(), QStringLiteral("停止"));

    // "停止" ends the job as cancelled and keeps it: the card offers to go on.
    card->runPlateButton(0);
    fixture.finish(job);
    EXPECT_EQ(job->state(), PipelineJob::State::Cancelled);
    EXPECT_TRUE(fixture.pipeline.coordinator.jobs().contains(job));
    ASSERT_TRUE(waitUntil(card, &FilmCard::faceChanged,
                          [&] { return faceOf(wall, 0)["plate"].toMap()["title"] == QStringLiteral("已停止"); }));

    // Removed from the list, the job leaves; a film the site took down says so.
    fixture.pipeline.coordinator.cancel(job);
    film->setOnlineIssue(OnlineIssue::Removed);
    ASSERT_TRUE(waitUntil(card, &FilmCard::faceChanged,
                          [&] { return faceOf(wall, 0)["plate"].toMap()["title"] == QStringLiteral("视频已下架"); }));
    plate = faceOf(wall, 0)["plate"].toMap();
    EXPECT_EQ(plate["detail"].toString(), QStringLiteral("其他网站上已删除或设为私享"));
    EXPECT_TRUE(plate["buttons"].toList().isEmpty());
}

// The plates' links leave the wall as requests: the feedback report about a failed job, and
// the sign-in of a download that needs a login, after moving the window to the browser.
TEST_F(Wall, TheFeedbackLinkAndTheSignInButtonAskTheWindow)
{
    fixture.pipeline.useTranslationServer(QStringLiteral("http://127.0.0.1:9/v1")); // nothing listens there
    const MediaItem::Ptr film = fixture.pipeline.library.createItem(QStringLiteral("要翻译的"));
    FilmWallModel wall(fixture.services(), LibraryScope::all());
    const auto job = std::make_shared<PipelineJob>(
        film->title(), QList<PipelineStep>{steps::Translate{QStringLiteral("zh-Hans"), LLMProviderID::OpenAI, {}}}, film->id());
    fixture.pipeline.coordinator.add(job);
    fixture.finish(job);
    ASSERT_EQ(job->state(), PipelineJob::State::Failed);
    ASSERT_TRUE(waitUntil(wall.card(0), &FilmCard::faceChanged,
                          [&] { return faceOf(wall, 0)["plate"].toMap()["offersFeedback"].toBool(); }));
    EXPECT_EQ(faceOf(wall, 0)["plate"].toMap()["feedbackTitle"].toString(), QStringLiteral("反馈"));
    QSignalSpy feedback(&wall, &FilmWallModel::feedbackRequested);
    wall.card(0)->run(FilmCard::Command::Feedback);
    ASSERT_EQ(feedback.count(), 1);
    EXPECT_EQ(feedback.first().at(0).toString(), QStringLiteral("translate_failed"));
    EXPECT_EQ(feedback.first().at(1).toStringList().first(), job->failureTitle() + QStringLiteral(" · 翻译"));

    // A download that needs a login: its card moves the window to the browser page and asks
    // for the sign-in.
    // The card of a job without film, shaped as the pipeline leaves a download it could not
    // sign in for.
    fixture.pipeline.coordinator.cancel(job);
    const QString address = QStringLiteral("https://www.youtube.com/watch?v=abcdefgh");
    const auto download = std::make_shared<PipelineJob>(address, roadSteps(address));
    download->setFailed(QStringLiteral("下载失败"), QStringLiteral("ERROR: Sign in to confirm you’re not a bot"));
    FilmCard jobCard(fixture.services(), nullptr, download);
    FilmCard *card = &jobCard;
    ASSERT_EQ(card->face()["plate"].toMap()["title"], QStringLiteral("需要登录"));
    EXPECT_EQ(card->face()["plate"].toMap()["detail"], QStringLiteral("登录 YouTube 后会自动重新下载"));
    EXPECT_FALSE(card->face()["plate"].toMap()["offersFeedback"].toBool());
    fixture.navigation.setSidebar(SidebarItem::settings(SettingsPane::General));
    QSignalSpy signIn(card, &FilmCard::signInRequested);
    card->runPlateButton(0);
    EXPECT_EQ(fixture.navigation.sidebar(), SidebarItem::browser());
    ASSERT_EQ(signIn.count(), 1);
    EXPECT_EQ(signIn.first().at(0).toUuid(), download->id());
    EXPECT_EQ(signIn.first().at(1).toString(), address);
    EXPECT_FALSE(fixture.pipeline.coordinator.linkToBrowse()); // the sign-in is no page to browse
}

} // namespace
