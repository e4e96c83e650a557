// The studio as its views see it, over a player with a stand-in engine: the transport's
// stepping by the kind of film, the play symbol, the marks, Ctrl+B, the fitted picture and the
// subtitle's margin.
#include "FakePlaybackEngine.h"
#include "PlayerModel.h"
#include "library/LibraryTestSupport.h"
#include "export/WatermarkLabel.h"
#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "studio/StudioViewModel.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// Builds the studio's view model over a PlayerModel with a fake engine and a 60-second film, so
// the tests set times by seeking and read the results as the views would. Each test makes its own
// StudioOverPlayer and drives it through the player and the studio's commands. The watermark test
// swaps the studio for one that also has settings. Where a subtitle's place is checked, margins
// count in units of a picture 1080 high and are scaled to the fitted picture.
struct StudioOverPlayer {
    explicit StudioOverPlayer(const QString &videoName)
    {
        film = MediaItem::create(QUuid::createUuid(), QStringLiteral("片子"), std::nullopt,
                                 QUrl::fromLocalFile(TestEnvironment::makeFolder("studio-film")), QDateTime());
        film->setVideoFileName(videoName);
        film->setDuration(60);
        auto made = std::make_unique<FakePlaybackEngine>();
        // Taken before std::move empties made; the pointer does not own the engine.
        engine = made.get();
        engine->itemLength = 60;
        player = std::make_unique<PlayerModel>(film, std::move(made), PlaybackSource{QUrl("file:///f.mp4"), {}},
                                               SubtitleSelection{}, 1.0f, [] {});
        engine->finishLoading();
        studio = std::make_unique<StudioViewModel>(film, *player, StudioViewModel::Services{library.service.get()});
    }

    // Members are destroyed from the last up, so the studio goes before the player it was built on
    // and the library whose service it was given.
    OpenLibrary library;
    MediaItem::Ptr film;
    FakePlaybackEngine *engine = nullptr;
    std::unique_ptr<PlayerModel> player;
    std::unique_ptr<StudioViewModel> studio;
};

TEST(StudioViewModel, TheTransportStepsFramesForAPictureAndFiveSecondsForSound)
{
    const struct {
        const char *video;
        const char *back;
        const char *backTip;
        const char *forward;
        const char *forwardTip;
        double afterBack; // from 10 s
    } cases[] = {
        {"video.mp4", "backward.frame.fill", "上一帧 (←)", "forward.frame.fill", "下一帧 (→)", 10 - 1.0 / 24},
        {"sound.m4a", "gobackward.5", "后退 5 秒 (←)", "goforward.5", "前进 5 秒 (→)", 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.video);
        StudioOverPlayer s(QString::fromLatin1(c.video));
        EXPECT_EQ(s.studio->backSymbol(), QString::fromLatin1(c.back));
        EXPECT_EQ(s.studio->backTooltip(), QString::fromUtf8(c.backTip));
        EXPECT_EQ(s.studio->forwardSymbol(), QString::fromLatin1(c.forward));
        EXPECT_EQ(s.studio->forwardTooltip(), QString::fromUtf8(c.forwardTip));
        s.player->seek(10);
        s.studio->stepBack();
        // From 10 s a picture goes back to 9.9583 and sound to 5. The tolerance of 0.001 still
        // tells a step of 1/24 = 0.0417 from one of 1/25 = 0.0400.
        EXPECT_NEAR(s.player->currentTime(), c.afterBack, 1e-3);
    }
}

TEST(StudioViewModel, ThePlaySymbolFollowsThePlayerAndCtrlBMakesAClipFromTheMarks)
{
    StudioOverPlayer s(QStringLiteral("video.mp4"));
    EXPECT_EQ(s.studio->playSymbol(), QStringLiteral("play.fill"));
    QSignalSpy playing(s.studio.get(), &StudioViewModel::playingChanged);
    s.studio->togglePlayPause();
    EXPECT_EQ(s.studio->playSymbol(), QStringLiteral("pause.fill"));
    EXPECT_EQ(playing.size(), 1);
    s.studio->togglePlayPause();

    EXPECT_FALSE(s.studio->hasInPoint());
    EXPECT_FALSE(s.studio->canMakeClip());
    // 65 frames at thirty a second are 2 s and 5 frames, which the text below shows as
    // 00:00:02:05.
    s.player->seek(65.0 / 30);
    s.studio->markIn();
    EXPECT_TRUE(s.studio->hasInPoint());
    EXPECT_EQ(s.studio->inPointText(), QStringLiteral("00:00:02:05"));
    // 2.4 less 2.167 is 0.233 s, too short for a clip, so the command must leave the film as it
    // is. At 20 the span is 17.833 s.
    s.player->seek(2.4);
    s.studio->markOut();
    EXPECT_FALSE(s.studio->canMakeClip()) << "under half a second";
    s.studio->makeClipOrAcceptSuggestion();
    EXPECT_TRUE(s.film->clips().isEmpty());
    s.player->seek(20);
    s.studio->markOut();
    ASSERT_TRUE(s.studio->canMakeClip());
    s.studio->makeClipOrAcceptSuggestion();
    ASSERT_EQ(s.film->clips().size(), 1);
    EXPECT_EQ(s.studio->clipCount(), 1);
    EXPECT_FALSE(s.studio->hasInPoint()) << "making the clip clears the marks";
    // The in mark is gone, so this must leave the film at 20, where the out mark was set.
    s.studio->seekToIn();
    EXPECT_DOUBLE_EQ(s.player->currentTime(), 20);
}

TEST(StudioViewModel, ThePictureIsFittedAsSixteenByNineUntilItsSizeIsKnownAndTheSubtitleFollowsTheMargin)
{
    StudioOverPlayer s(QStringLiteral("video.mp4"));
    s.studio->setPictureArea(1000, 700);
    EXPECT_DOUBLE_EQ(s.studio->pictureWidth(), 1000);
    // 1000 × 9 / 16 = 562.5, which fits in the 700 available, so the width decides.
    EXPECT_DOUBLE_EQ(s.studio->pictureHeight(), 562.5);
    // With the style tab a line stays on the picture between cues; the margin lifts it.
    s.studio->model().setInspectorTab(StudioModel::InspectorTab::Style);
    EXPECT_TRUE(s.studio->cueFirst().isEmpty()) << "the film has no transcript";
    const double bottom = s.studio->cueBottom();
    // 108 more units out of 1080 lift the line a tenth of the picture, 56.25 of its 562.5.
    s.studio->setSubtitleMargin(int(s.library.service->subtitleStyle().marginVertical) + 108);
    EXPECT_NEAR(s.studio->cueBottom() - bottom, 108 * 562.5 / 1080, 0.5);
}

// The picture shows the subtitle where the export burns it: above a burned-in watermark, and at
// the style's margin without one.
TEST(StudioViewModel, TheSubtitleStandsAboveTheWatermarkItIsBurnedInWith)
{
    UserDefaults defaults(TestEnvironment::makeFolder(QStringLiteral("studio-watermark")) + "/settings.json");
    InMemoryKeychain keychain;
    AppSettings settings(defaults, keychain);
    StudioOverPlayer s(QStringLiteral("video.mp4"));
    // The fixture's studio was given no settings, so one that has them takes its place. settings
    // is declared before s and outlives it.
    s.studio = std::make_unique<StudioViewModel>(s.film, *s.player, StudioViewModel::Services{s.library.service.get(), &settings});
    s.studio->setPictureArea(1000, 700);
    s.studio->model().setInspectorTab(StudioModel::InspectorTab::Style);
    const double styleBottom = double(s.library.service->subtitleStyle().marginVertical) * 562.5 / 1080;
    const double clear = double(WatermarkLabel::subtitleClearance(1000, 562.5)) * 562.5 / 1080;
    // Without a gap between the two heights the cases below could not tell them apart.
    ASSERT_GT(clear, styleBottom);
    struct Case {
        bool watermark;
        SubtitleDelivery delivery;
        double bottom;
    };
    // The same view model lives through all four cases; the last repeats the first to check that
    // the line rises again after a sidecar.
    for (const Case &c : {Case{true, SubtitleDelivery::BurnIn, clear}, Case{false, SubtitleDelivery::BurnIn, styleBottom},
                          Case{true, SubtitleDelivery::Sidecar, styleBottom}, Case{true, SubtitleDelivery::BurnIn, clear}}) {
        SCOPED_TRACE(std::to_string(c.watermark) + " " + std::to_string(int(c.delivery)));
        settings.setStudioWatermark(c.watermark);
        settings.setStudioSubtitleDelivery(c.delivery);
        EXPECT_NEAR(s.studio->cueBottom(), c.bottom, 0.5);
    }
}

} // namespace
} // namespace pelko::test
