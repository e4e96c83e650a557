/*
 * Puts the deletion questions on an AlertPresenter, answers them by button id and checks what is
 * left in a library opened for the test. A test starts the asking task, or deleteTrack on the
 * window's film model, and lets it stay pending while the shown text is checked. The answer then
 * lets the deletion run, and the test waits for it before looking at tracks, items or folders. The
 * last test covers the general AlertPrompter, where buttons are known by their index instead.
 */
#include "AlertPresenter.h"
#include "AlertPrompter.h"
#include "FilmDeletion.h"
#include "PlayerFilmModel.h"
#include "PlayerWindowModel.h"
#include "library/LibraryTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/TestTask.h"
#include "library/LibraryActions.h"
#include "pipeline/StandInServices.h"
#include "settings/SettingsFixture.h"
#include "ui/library/ScriptedPrompter.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

TEST(TrackDeletion, AsksFirstAndDeletesOnlyWhenTheUserAgrees)
{
    ScreenshotHarness host;
    ASSERT_TRUE(host.showQml("Item { width: 10; height: 10 }", {}, QSize(600, 400)));
    AlertPresenter alerts{host.engine()};
    OpenLibrary library;
    const MediaItem::Ptr film = await(library.service->importVideo(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound),
                                                                   VideoImportMode::Copy));
    const SubtitleTrack original{"en", std::nullopt, true, "en.srt", 10, SubtitleOrigin::Recognized};
    const SubtitleTrack translation{"zh", std::nullopt, false, "zh.srt", 10, SubtitleOrigin::Translated};
    // Only this one is expected to outlive the original: the translated track goes with it, the
    // platform track does not.
    const SubtitleTrack platform{"ja", std::nullopt, false, "ja.srt", 10, SubtitleOrigin::Platform};
    film->editSubtitleTracks([&](QList<SubtitleTrack> &tracks) { tracks = {original, translation, platform}; });

    struct Case {
        const char *answer;
        bool gone;
        QStringList left;
    };
    // Both cases share one film, so cancel has to come first: it leaves all three tracks in place
    // for the delete case.
    for (const Case &c : {Case{"cancel", false, {"original", "zh", "ja"}}, Case{"delete", true, {"ja"}}}) {
        SCOPED_TRACE(c.answer);
        // Kept as a pending task, because awaiting it here would wait for an answer that only a
        // later line gives.
        Task<bool> asked = FilmDeletion::askToDeleteTracks(alerts, *library.service, film, original, host.window());
        ASSERT_TRUE(alerts.showing());
        EXPECT_EQ(alerts.message(), QString::fromUtf8("将删除：English、中文。删除后无法恢复。"));
        alerts.answer(QString::fromLatin1(c.answer));
        EXPECT_EQ(await(std::move(asked)), c.gone);
        QStringList left;
        // The original is told by its flag, the others by their ids, so a cancel must give back
        // all three in their stored order.
        for (const SubtitleTrack &track : film->subtitleTracks())
            left << (track.isOriginal ? QStringLiteral("original") : track.id());
        EXPECT_EQ(left, c.left);
    }
}

namespace {

// Members are built in the order they are declared, so whatever a constructor takes stands above
// it: services before pipeline, and library, settings, pipeline and prompter before actions. The
// settings use defaults from the base class while members are being built, so that pointer must be
// set by the base's constructor; SetUp would be too late.
class FilmDeletionQuestionTest : public SettingsTest {
protected:
    ScreenshotHarness host;
    OpenLibrary library;
    StandInServices services;
    PipelineCoordinator pipeline{services};
    ScriptedPrompter prompter;
    std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, keychain, &usage);
    LibraryActions actions{*library.service, *settings, pipeline, prompter};
};

} // namespace

TEST_F(FilmDeletionQuestionTest, CancelKeepsTheFilmAndPermanentDeletesItsFolder)
{
    ASSERT_TRUE(host.showQml("Item { width: 10; height: 10 }", {}, QSize(600, 400)));
    AlertPresenter alerts{host.engine()};
    const MediaItem::Ptr film = await(library.service->importVideo(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound),
                                                                   VideoImportMode::Copy));
    // Taken while the film is still in the library, so the disk can be checked after the deletion.
    const QString folder = film->folderPath();
    struct Case {
        const char *answer;
        bool kept;
    };
    // Cancel runs first because the permanent case needs the same film and folder to still be
    // there.
    for (const Case &c : {Case{"cancel", true}, Case{"permanent", false}}) {
        SCOPED_TRACE(c.answer);
        Task<> asked = FilmDeletion::askToDeleteFilm(alerts, pipeline, actions, *library.service, film, host.window());
        ASSERT_TRUE(alerts.showing());
        EXPECT_EQ(alerts.title(), "将「" + film->title() + "」移到回收站？");
        alerts.answer(QString::fromLatin1(c.answer));
        await(std::move(asked));
        // Disk and library must agree: after a cancel the folder exists and one item is listed,
        // after a permanent deletion neither remains.
        EXPECT_EQ(QFileInfo::exists(folder), c.kept);
        EXPECT_EQ(library.service->items().size(), c.kept ? 1 : 0);
    }
    // The user is asked through the alert alone; the prompter handed to LibraryActions must not
    // raise a second question.
    EXPECT_TRUE(prompter.requests.isEmpty());
}

TEST(PlayerWindowDeletion, TheMenuListsEveryTrackAndDeletesTheChosenOneAfterAsking)
{
    ScreenshotHarness host;
    ASSERT_TRUE(host.showQml("Item { width: 10; height: 10 }", {}, QSize(600, 400)));
    AlertPresenter alerts{host.engine()};
    OpenLibrary library;
    const MediaItem::Ptr film = await(library.service->importVideo(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound),
                                                                   VideoImportMode::Copy));
    // The translation is stored ahead of the original on purpose: the menu is expected to list the
    // original first whatever the stored order.
    film->editSubtitleTracks([](QList<SubtitleTrack> &tracks) {
        tracks = {SubtitleTrack{"zh", std::nullopt, false, "zh.srt", 10, SubtitleOrigin::Translated},
                  SubtitleTrack{"en", std::nullopt, true, "en.srt", 10, SubtitleOrigin::Recognized}};
    });
    PlayerWindowModel model;
    model.setLibrary(library.service.get());
    model.setMediaID(film->id().toString(QUuid::WithoutBraces));
    model.setAlerts(&alerts);
    QStringList labels;
    for (const QVariant &entry : model.film()->deleteTrackItems())
        labels << entry.toMap().value("id").toString() + "=" + entry.toMap().value("label").toString();
    // The original's label warns that its translations go too, while a translation carries just
    // its language name.
    EXPECT_EQ(labels, QStringList({"en=English（连同翻译）", "zh=中文"}));

    // QSignalSpy::wait() returns true only for a signal that arrives while it waits, so
    // filmChanged has to come from the event loop after answer() has returned.
    QSignalSpy changed(&model, &PlayerWindowModel::filmChanged);
    model.film()->deleteTrack("zh");
    ASSERT_TRUE(alerts.showing());
    EXPECT_EQ(alerts.title(), QString::fromUtf8("删除字幕“中文”？"));
    alerts.answer("delete");
    ASSERT_TRUE(changed.wait());
    // Must hold before first() is called below, which is not allowed on an empty list.
    ASSERT_EQ(model.film()->deleteTrackItems().size(), 1);
    EXPECT_EQ(model.film()->deleteTrackItems().first().toMap().value("id").toString(), "en");
    EXPECT_FALSE(model.film()->canDelete()); // no coordinator nor library actions here
}

TEST(AlertPrompterOnScreen, AnswersWithTheChosenButtonAndEscapeCancels)
{
    ScreenshotHarness host;
    ASSERT_TRUE(host.showQml("Item { width: 10; height: 10 }", {}, QSize(600, 400)));
    AlertPresenter alerts{host.engine()};
    AlertPrompter prompter{alerts, nullptr};
    PromptRequest question;
    question.kind = PromptRequest::Kind::Question;
    question.message = QStringLiteral("要永久删除「片」吗？");
    // The position in this list is the answer: 0 deletes, 1 cancels.
    question.buttons = {QStringLiteral("永久删除"), QStringLiteral("取消")};
    question.firstIsDestructive = true;

    Task<PromptAnswer> chosen = prompter.present(question);
    ASSERT_TRUE(alerts.showing());
    // The presenter works with text ids, so the button's index is passed as a string and comes
    // back as the number 0.
    alerts.answer(QStringLiteral("0"));
    EXPECT_EQ(await(std::move(chosen)).button, 0);

    Task<PromptAnswer> dismissed = prompter.present(question);
    ASSERT_TRUE(alerts.showing());
    // Closing the alert without choosing must give the cancel button's index, 1, and not the
    // destructive first one.
    alerts.dismiss();
    EXPECT_EQ(await(std::move(dismissed)).button, 1);

    // Without file panels a file choice is a cancelled one.
    PromptRequest file;
    file.kind = PromptRequest::Kind::OpenFile;
    EXPECT_FALSE(await(prompter.present(file)).path);
}
