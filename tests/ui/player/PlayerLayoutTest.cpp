/*
 * Checks the calculations and decisions behind the player window without opening one: subtitle
 * sizes and positions, speed labels and steps, key presses, transcript scrolling and what is shown
 * while subtitles are being made. The tests hand plain values to functions that need no object and
 * compare what comes back, so an expected value depends on the arguments written beside it. The
 * exception is the default locale, which the speed label test changes for the whole process and
 * then puts back. Larger sets of cases are tables whose rows carry a name or an input that is
 * printed when a row fails.
 */
#include "PlaybackSpeeds.h"
#include "PlayerKeys.h"
#include "SubtitleLayout.h"
#include "SubtitleWorkState.h"
#include "common/TextFormat.h"
#include "pipeline/PipelineJob.h"
#include "TranscriptFollow.h"

#include <QLocale>

#include <cmath>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

// The two cues differ only in the second line. Several rules depend on whether that line exists,
// so the pair shows the same call with and without it.
const ComposedCue twoLines{1, 2, "你好", QString("Hello"), {}};
const ComposedCue oneLine{1, 2, "你好", {}, {}};

TEST(SubtitleOverlayLayout, SizesLinesFromTheHeightWithAFloorOfTenPoints)
{
    // The first line's size is the height times the scale: 600 × 0.05 = 30. Without a style the
    // other measures follow from it: the second line is 0.68 × 30 = 20.4 and the spacing 0.22 × 30
    // = 6.6.
    SubtitleLayout::Block block = SubtitleLayout::overlay(twoLines, 800, 600, 0.05, {}, {});
    // Both lines are optional. The assertion ends the test here if one is missing, because the
    // lines below dereference them.
    ASSERT_TRUE(block.first && block.second);
    EXPECT_DOUBLE_EQ(block.first->pointSize, 30);
    EXPECT_EQ(block.first->weight, QFont::DemiBold);
    EXPECT_EQ(block.first->color, QColor(Qt::white));
    EXPECT_DOUBLE_EQ(block.second->pointSize, 20.4);
    EXPECT_EQ(block.second->weight, QFont::Medium);
    // The tolerance is needed because a colour channel is stored as an integer and reads back as
    // 0.86 only approximately.
    EXPECT_NEAR(block.second->color.redF(), 0.86, 0.003);
    EXPECT_DOUBLE_EQ(block.spacing, 6.6);
    // 100 × 0.05 would be 5 points, so the floor of 10 takes over.
    EXPECT_DOUBLE_EQ(SubtitleLayout::overlay(oneLine, 800, 100, 0.05, {}, {}).first->pointSize, 10);
    // No cue gives a block without a first line, which callers have to check before they read it.
    EXPECT_FALSE(SubtitleLayout::overlay(std::nullopt, 800, 600, 0.05, {}, {}).first);

    struct Bottom {
        double height;
        std::optional<double> inset;
        double distance;
        bool tagBelow;
    };
    // Without an inset the distance is 16 % of the height up to 120: 600 gives 96, while 1000
    // would give 160 and is held at 120. A given inset is used as it is. The last two rows differ
    // only in the inset: in a stage 600 high, 500 puts the tag below the block and 400 does not.
    for (const Bottom &c : {Bottom{600, {}, 96, false}, Bottom{1000, {}, 120, false}, Bottom{600, 500, 500, true},
                            Bottom{600, 400, 400, false}}) {
        const auto b = SubtitleLayout::overlay(oneLine, 800, c.height, 0.05, c.inset, {});
        EXPECT_DOUBLE_EQ(b.bottomDistance, c.distance) << c.height;
        EXPECT_EQ(b.tagBelow, c.tagBelow) << c.height;
    }
}

TEST(SubtitleOverlayLayout, FollowsTheStyleSizesArrangementAndColours)
{
    SubtitleStyle style; // 62 / 42
    // The height of 620 makes the sizes come out whole: 620 × 0.05 = 31 for the translation, and
    // 31 × 42/62 = 21 for the original.
    SubtitleLayout::Block block = SubtitleLayout::overlay(twoLines, 800, 620, 0.05, {}, style);
    EXPECT_DOUBLE_EQ(block.first->pointSize, 31);
    EXPECT_DOUBLE_EQ(block.second->pointSize, 21);

    style.arrangement = SubtitleStyle::Arrangement::OriginalAbove;
    // The arrangement has to swap the styles along with the positions. Otherwise the original, now
    // on top, would be drawn at the translation's 31 points.
    block = SubtitleLayout::overlay(twoLines, 800, 620, 0.05, {}, style);
    EXPECT_DOUBLE_EQ(block.first->pointSize, 21); // the first line takes the original style
    // The same arrangement with a single line keeps the translation style, so a lone line does not
    // shrink to 21 points.
    block = SubtitleLayout::overlay(oneLine, 800, 620, 0.05, {}, style);
    EXPECT_DOUBLE_EQ(block.first->pointSize, 31); // nothing to swap with

    // Neither colour is accepted: the first has five digits, and the second is a name, although
    // QColor itself knows it. Each line falls back to its own default, white for the translation
    // and 0.86 grey for the original. Had the name been taken, the green channel checked below
    // would be 0.
    style.translation.color = "#12345";
    style.original.color = "red";
    style.translation.isBold = true;
    style.background = SubtitleStyle::Background::Box;
    style.arrangement = SubtitleStyle::Arrangement::TranslationAbove;
    block = SubtitleLayout::overlay(twoLines, 800, 620, 0.05, {}, style);
    EXPECT_EQ(block.first->color, QColor(Qt::white));
    EXPECT_NEAR(block.second->color.greenF(), 0.86, 0.003);
    EXPECT_EQ(block.first->weight, QFont::Bold);
    EXPECT_TRUE(block.boxBackground);
    // The style stores a font name, and the layout hands out the family that name maps to, so the
    // two are compared after the mapping.
    EXPECT_EQ(block.first->fontFamily, SubtitleStyle::systemFontFamily(style.translation.fontName));

    // The player's scale: a 600-point stage at medium gives 27 points, 40.5 with size 93.
    SubtitleStyle big;
    EXPECT_DOUBLE_EQ(SubtitleLayout::overlay(oneLine, 800, 600, SubtitleLayout::effectiveScale(0.045, big), {}, big)
                         .first->pointSize, 27);
    // The size works relative to the default of 62: 93/62 = 1.5, and 1.5 × 27 = 40.5.
    // effectiveScale and overlay receive the same style, because the result depends on both.
    big.translation.size = 93;
    EXPECT_DOUBLE_EQ(SubtitleLayout::overlay(oneLine, 800, 600, SubtitleLayout::effectiveScale(0.045, big), {}, big)
                         .first->pointSize, 40.5);
}

// One stage and the inset expected for it. The stage lists width, height, theater, chrome shown
// and an optional picture ratio; the rows without a ratio are worked out for 16:9. In the capped
// row a 40:1 picture is 40 high with 480 below it, so the margin alone would give 480 + 2.07 =
// 482.07, but the cap of 480 + 39.2 − 56.25 = 462.95 is lower and wins.
struct InsetCase {
    const char *name;
    SubtitleLayout::Stage stage;
    SubtitleStyle::Arrangement arrangement;
    double expected;
};
class SubtitleBottomInset : public ::testing::TestWithParam<InsetCase> {};

// The inset starts from the style's margin, measured from the bottom edge of the picture rather
// than of the stage. It is then limited from above by the picture and from below by a floor: 82
// windowed, 110 in theater with the chrome shown. A stage without width or height has no picture
// to measure and gets a fixed 82 windowed or 18 in theater, even with the chrome shown.
TEST_P(SubtitleBottomInset, SitsAtTheStyleMarginInsideThePictureAndClearOfTheControls)
{
    const InsetCase &c = GetParam();
    SubtitleStyle style;
    style.arrangement = c.arrangement;
    // The expected values contain fractions such as 900 × 56/1080, so they are compared with a
    // small tolerance.
    EXPECT_NEAR(SubtitleLayout::subtitleBottomInset(c.stage, 0.045, style), c.expected, 1e-6) << c.name;
}
using A = SubtitleStyle::Arrangement;
// 1600×964 windowed: Hp 900, P 900, B 0, margin 64 + 900 × 56/1080 = 110.67.
// Theater 1600×1000, chrome hidden: P 900, B 50, margin 50 + 46.67 = 96.67.
// A short, wide stage 1600×264: Hp 200, P 200, B 0; u = 264 × 0.045 = 11.88; T = 11.88 × (1.25 × 42/62 + 1.47)
// = 27.52; highest 64 + 196 − 27.52 = 232.48; margin 64 + 10.37 = 74.37 → floor 82.
INSTANTIATE_TEST_SUITE_P(Stages, SubtitleBottomInset, ::testing::Values(
    InsetCase{"zero size windowed", {0, 600, false, true, {}}, A::TranslationAbove, 82},
    InsetCase{"zero size theater", {800, 0, true, true, {}}, A::TranslationAbove, 18},
    InsetCase{"windowed 16:9", {1600, 964, false, true, {}}, A::TranslationAbove, 64 + 900 * 56.0 / 1080},
    InsetCase{"theater chrome hidden", {1600, 1000, true, false, {}}, A::TranslationAbove, 50 + 900 * 56.0 / 1080},
    InsetCase{"theater chrome shown", {1600, 1000, true, true, {}}, A::TranslationAbove, 110},
    InsetCase{"windowed floor", {1600, 264, false, true, {}}, A::TranslationAbove, 82},
    // A tall picture in a low stage: the block may not rise above 98 % of it.
    InsetCase{"capped by the picture", {1600, 1000, true, false, std::pair{40.0, 1.0}}, A::TranslationOnly,
              (1000 - 40) / 2.0 + 0.98 * 40 - 1000 * 0.045 * 1.25}));

TEST(PlaybackSpeeds, LabelsAndStepsLikeTheMenu)
{
    // A default-constructed QLocale takes the current default, so this keeps the setting the
    // process had before the test.
    const QLocale before;
    // German writes a decimal comma. The label has to keep its point under this locale, so it
    // cannot be formatted through the default one.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(PlaybackSpeeds::label(1.25f), QString::fromUtf8("1.25×"));
    // The default locale is shared by the whole process, so it is restored before any other test
    // can see it. The check above does not end the test when it fails, so this line is still
    // reached.
    QLocale::setDefault(before);
    EXPECT_EQ(PlaybackSpeeds::label(1), QString::fromUtf8("1×"));
    EXPECT_EQ(PlaybackSpeeds::label(0.75f), QString::fromUtf8("0.75×"));
    // The escape takes exactly four hex digits, so the final 2 is the speed. A negative speed is
    // written with the minus sign U+2212, not with a hyphen.
    EXPECT_EQ(PlaybackSpeeds::label(-2), QString::fromUtf8("\u22122×"));
    EXPECT_EQ(PlaybackSpeeds::all().size(), 7);
    struct Step {
        int delta;
        float from;
        float to;
    };
    // A step first finds the nearest speed in the list and then moves by delta. From 1.1 the
    // nearest is 1, so +1 gives 1.25, −1 gives 0.75 and 0 gives 1 itself. At both ends, 0.5 and 2,
    // a further step stays where it is.
    for (const Step &s : {Step{1, 2, 2}, Step{-1, 0.5f, 0.5f}, Step{1, 1.75f, 2}, Step{1, 1.1f, 1.25f},
                          Step{-1, 1.1f, 0.75f}, Step{0, 1.1f, 1}})
        EXPECT_FLOAT_EQ(PlaybackSpeeds::step(s.delta, s.from), s.to) << s.delta << " from " << s.from;
}

// One key press in one situation. A press lists key, text, shift and held; a decision lists the
// action, whether the key is consumed, seconds, frames, speed steps and a last flag. An empty
// decision lets the key pass on, whereas the arrow without a player is consumed although it does
// nothing.
struct KeyCase {
    const char *name;
    PlayerKeys::Press press;
    PlayerKeys::Context context;
    PlayerKeys::Decision expected;
};
class PlayerKeyTable : public ::testing::TestWithParam<KeyCase> {};

// The same key depends on the context: left skips 5 seconds while watching, steps one frame in the
// studio and skips 5 seconds again in an audio studio, where shift reduces the skip to 1 second.
// Holding a key repeats skips and speed steps but not the shuttle. Letters work in either case.
TEST_P(PlayerKeyTable, ActsAsTheWindowsPresentationSays)
{
    const KeyCase &c = GetParam();
    EXPECT_EQ(PlayerKeys::decide(c.press, c.context), c.expected) << c.name;
}
using K = PlayerKeys::Key;
using Act = PlayerKeys::Action;
// The five flags are positional: player present, theater, studio, range marked and audio only.
// Each constant below switches just the flags its cases need, so inserting a flag in the middle
// would silently change their meaning.
const PlayerKeys::Context watch{true, false, false, false, false};
const PlayerKeys::Context theater{true, true, false, false, false};
const PlayerKeys::Context studio{true, false, true, false, false};
const PlayerKeys::Context studioMarked{true, false, true, true, false};
const PlayerKeys::Context studioAudio{true, false, true, false, true};
const PlayerKeys::Context noPlayer{false, false, false, false, false};
INSTANTIATE_TEST_SUITE_P(Keys, PlayerKeyTable, ::testing::Values(
    KeyCase{"space", {K::Space}, watch, {Act::TogglePlayback, true, 0, 0, 0, true}},
    KeyCase{"space without player", {K::Space}, noPlayer, {Act::TogglePlayback, true, 0, 0, 0, true}},
    KeyCase{"right held in watch", {K::Right, {}, false, true}, watch, {Act::Skip, true, 5, 0, 0, true}},
    KeyCase{"shift left in watch", {K::Left, {}, true}, watch, {Act::Skip, true, -5, 0, 0, true}},
    KeyCase{"left without player", {K::Left}, noPlayer, {Act::None, true, 0, 0, 0, true}},
    KeyCase{"left in studio", {K::Left}, studio, {Act::StepFrames, true, 0, -1, 0, false}},
    KeyCase{"shift left in studio", {K::Left, {}, true}, studio, {Act::Skip, true, -1, 0, 0, false}},
    KeyCase{"left audio studio", {K::Left}, studioAudio, {Act::Skip, true, -5, 0, 0, false}},
    KeyCase{"shift right audio studio", {K::Right, {}, true}, studioAudio, {Act::Skip, true, 1, 0, 0, false}},
    KeyCase{"f in watch", {K::Character, "f"}, watch, {Act::ToggleTheater, true}},
    KeyCase{"F in theater", {K::Character, "F"}, theater, {Act::ToggleTheater, true}},
    KeyCase{"f in studio passes", {K::Character, "f"}, studio, {}},
    KeyCase{"i in studio", {K::Character, "i"}, studio, {Act::MarkIn, true}},
    KeyCase{"O in studio", {K::Character, "O"}, studio, {Act::MarkOut, true}},
    KeyCase{"j", {K::Character, "j"}, studio, {Act::ShuttleBack, true}},
    KeyCase{"k", {K::Character, "k"}, studio, {Act::Pause, true}},
    KeyCase{"l", {K::Character, "l"}, studio, {Act::ShuttleForward, true}},
    KeyCase{"l held", {K::Character, "l", false, true}, studio, {}},
    KeyCase{"l in watch passes", {K::Character, "l"}, watch, {}},
    KeyCase{"faster", {K::Character, ">"}, watch, {Act::SpeedStep, true, 0, 0, 1}},
    KeyCase{"slower held", {K::Character, "<", false, true}, watch, {Act::SpeedStep, true, 0, 0, -1}},
    KeyCase{"speed without player", {K::Character, ">"}, noPlayer, {}},
    KeyCase{"escape theater", {K::Escape}, theater, {Act::ExitTheater, true}},
    KeyCase{"escape marked studio", {K::Escape}, studioMarked, {Act::ClearSelection, true}},
    KeyCase{"escape studio", {K::Escape}, studio, {Act::CloseWindow, true}},
    KeyCase{"escape watch", {K::Escape}, watch, {Act::CloseWindow, true}},
    KeyCase{"other", {K::Character, "x"}, watch, {}}));

TEST(TranscriptFollow, GlidesToNeighboursJumpsElsewhereAndLeavesAHoveredListAlone)
{
    using S = TranscriptFollow::Scroll;
    // Only a move of exactly one row, in either direction, glides. Any greater distance jumps, and
    // so does the first row after none, because there is no earlier place to glide from.
    EXPECT_EQ(TranscriptFollow::onIndexChange(41, 42, false), S::Glide);
    EXPECT_EQ(TranscriptFollow::onIndexChange(42, 41, false), S::Glide);
    EXPECT_EQ(TranscriptFollow::onIndexChange(41, 300, false), S::Jump);
    EXPECT_EQ(TranscriptFollow::onIndexChange(std::nullopt, 0, false), S::Jump);
    EXPECT_EQ(TranscriptFollow::onIndexChange(3, std::nullopt, false), S::None);
    // Hovering takes precedence: the same neighbouring move as in the first check no longer
    // scrolls.
    EXPECT_EQ(TranscriptFollow::onIndexChange(41, 42, true), S::None);
    // A row at 1000 (40 high) in a 600-high view of 5000: its centre 35 % down.
    EXPECT_DOUBLE_EQ(TranscriptFollow::contentY(1000, 40, 600, 5000), 1020 - 210);
    // Close to the top the formula gives 30 − 210 = −180, which is held at 0.
    EXPECT_DOUBLE_EQ(TranscriptFollow::contentY(10, 40, 600, 5000), 0);
    // Close to the end it gives 4920 − 210 = 4710, which is held at the last full view, 5000 − 600
    // = 4400.
    EXPECT_DOUBLE_EQ(TranscriptFollow::contentY(4900, 40, 600, 5000), 4400);
}

} // namespace

namespace pelko {
namespace {

TEST(SubtitleWorkState, OnlyLiveWorkSaysSubtitlesAreBeingMadeAndItsBarLightsWithProgress)
{
    using Phase = SubtitleWork::Phase;
    // Builds an entry from the two fields these cases vary and leaves everything else at its
    // default.
    const auto work = [](Phase phase, std::optional<double> progress = {}) {
        SubtitleWork entry;
        entry.phase = phase;
        entry.progress = progress;
        return entry;
    };
    struct Case {
        const char *name;
        QList<SubtitleWork> work;
        SubtitleWorkState::State state;
    };
    // Failed, unstarted and cancelled entries are dropped, and the first one left decides alone,
    // even if a later one is running. Progress counts only for running work, so the blocked
    // entry's 0.5 shows as 0. It is clamped to 1, and a value that is not a number becomes 0. The
    // bar stays at 0.35 opacity until there is progress.
    const QList<Case> cases = {
        {"nothing", {}, {false, 0, 0.35}},
        {"failed, not started, cancelled", {work(Phase::Failed), work(Phase::NotStarted), work(Phase::Cancelled)}, {false, 0, 0.35}},
        {"waiting", {work(Phase::Waiting)}, {true, 0, 0.35}},
        {"blocked", {work(Phase::Blocked, 0.5)}, {true, 0, 0.35}},
        {"running without progress", {work(Phase::Running)}, {true, 0, 0.35}},
        {"running", {work(Phase::Running, 0.42)}, {true, 0.42, 1}},
        {"the first kept entry decides", {work(Phase::Failed, 0.9), work(Phase::Waiting), work(Phase::Running, 0.6)}, {true, 0, 0.35}},
        {"out of range", {work(Phase::Running, 1.7)}, {true, 1, 1}},
        {"not a number", {work(Phase::Running, std::nan(""))}, {true, 0, 0.35}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SubtitleWorkState::State state = SubtitleWorkState::of(c.work);
        EXPECT_EQ(state.generating, c.state.generating);
        EXPECT_EQ(state.progress, c.state.progress);
        EXPECT_EQ(state.barOpacity, c.state.barOpacity);
    }
    EXPECT_EQ(SubtitleWorkState::title(), QString::fromUtf8("正在生成字幕…"));
}

// Only running work is generating; waiting says what it waits for and offers the way out.
TEST(SubtitleWorkState, WaitingSaysWhatForAndOffersTheDownloadOrCancel)
{
    using Phase = SubtitleWork::Phase;
    using Offer = SubtitleWorkState::Offer;
    // The phase alone does not settle the text: blocked work is described by what it is blocked
    // on. A missing model or tool can be installed from here and gets the offer, while a missing
    // translation service gets none.
    struct Case {
        const char *name;
        Phase phase;
        std::optional<SetupRequirement> blocker;
        const char *title;
        Offer offer;
    };
    const QList<Case> cases = {
        {"running", Phase::Running, {}, "正在生成字幕…", Offer::None},
        {"waiting for a speech model", Phase::Blocked, SetupRequirement::whisperModel(QStringLiteral("moss-q8_0")),
         "等待下载语音模型…", Offer::InstallSetup},
        {"waiting for a tool", Phase::Blocked, SetupRequirement::forTool(ExternalTool::FFmpeg), "等待安装组件…", Offer::InstallSetup},
        {"waiting for a translation service", Phase::Blocked, SetupRequirement::translation(), "等待翻译接口…", Offer::None},
        {"queued", Phase::Waiting, {}, "排队等待…", Offer::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SubtitleWork entry;
        entry.phase = c.phase;
        entry.blocker = c.blocker;
        // The job needs no steps, since only its id is compared. The state passes that id on,
        // which tells its user which job is meant.
        entry.job = std::make_shared<PipelineJob>(QStringLiteral("片子"), QList<PipelineStep>{});
        const SubtitleWorkState::State state = SubtitleWorkState::of({entry});
        // Blocked and queued work counts as generating too. The rows differ in title and offer.
        EXPECT_TRUE(state.generating);
        EXPECT_EQ(state.title, QString::fromUtf8(c.title));
        EXPECT_FALSE(state.detail.isEmpty());
        EXPECT_EQ(state.offer, c.offer);
        EXPECT_EQ(state.job, entry.job->id());
    }
    EXPECT_EQ(SubtitleWorkState::offerTitle(Offer::InstallSetup), QStringLiteral("下载"));
    EXPECT_EQ(SubtitleWorkState::offerTitle(Offer::None), QString());
    EXPECT_EQ(SubtitleWorkState::cancelTitle(), QStringLiteral("取消"));
}

// A job held for a speech model shows the model's download where the user pressed 下载: its
// progress while it runs, then the failure's reason with 重试.
TEST(SubtitleWorkState, AHeldJobShowsItsModelsDownloadAndItsFailure)
{
    using Offer = SubtitleWorkState::Offer;
    SubtitleWork entry;
    // Both the phase and the blocker matter: the blocker names the model, and that name is the key
    // under which downloads and failures are looked up.
    entry.phase = SubtitleWork::Phase::Blocked;
    entry.blocker = SetupRequirement::whisperModel(QStringLiteral("tiny"));
    entry.job = std::make_shared<PipelineJob>(QStringLiteral("片子"), QList<PipelineStep>{});

    SubtitleWorkState::ModelDownloads downloads;
    // The pair is bytes received and bytes in total: 25 of 75 MB gives a third, shown as 33 %.
    downloads.downloads.insert(QStringLiteral("tiny"), {25 * 1024 * 1024, 75 * 1024 * 1024});
    SubtitleWorkState::State state = SubtitleWorkState::of({entry}, downloads);
    EXPECT_EQ(state.title, QStringLiteral("正在下载语音模型 · 33%"));
    EXPECT_NEAR(state.progress, 1.0 / 3.0, 1e-9);
    EXPECT_EQ(state.barOpacity, 1);
    EXPECT_TRUE(state.detail.startsWith(formatByteCount(25 * 1024 * 1024))) << state.detail.toStdString();
    // While the download runs there is nothing to press, so the install offer goes away until it
    // fails.
    EXPECT_EQ(state.offer, Offer::None);

    // The running download is removed before the failure is entered, so the state has only the
    // failure to report.
    downloads.downloads.clear();
    downloads.failures.insert(QStringLiteral("tiny"), QStringLiteral("Tiny 下载失败：下载中断：网络连接已断开"));
    state = SubtitleWorkState::of({entry}, downloads);
    EXPECT_EQ(state.title, QStringLiteral("语音模型没有下载成功"));
    EXPECT_EQ(state.detail, QStringLiteral("Tiny 下载失败：下载中断：网络连接已断开"));
    EXPECT_EQ(state.offer, Offer::Retry);
    EXPECT_EQ(SubtitleWorkState::offerTitle(Offer::Retry), QStringLiteral("重试"));

    // Another model's download is not this job's.
    downloads.failures.clear();
    // With no entry for its own model the job falls back to the plain waiting title, although
    // another download stands at half.
    downloads.downloads.insert(QStringLiteral("base"), {1, 2});
    EXPECT_EQ(SubtitleWorkState::of({entry}, downloads).title, QStringLiteral("等待下载语音模型…"));
}

} // namespace
} // namespace pelko
