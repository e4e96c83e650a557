#include "SubtitleMenuTitle.h"
#include "TrackRowContent.h"

#include "pipeline/PipelineJob.h"

#include <gtest/gtest.h>

using namespace pelko;
using Phase = SubtitleWork::Phase;

namespace {

std::shared_ptr<PipelineJob> newJob() { return std::make_shared<PipelineJob>(QStringLiteral("片子"), QList<PipelineStep>{}); }

SubtitleWork work(Phase phase, std::optional<QString> language, std::optional<double> progress = std::nullopt)
{
    SubtitleWork result;
    result.phase = phase;
    result.languageCode = std::move(language);
    result.progress = progress;
    result.job = newJob();
    return result;
}

SubtitleTrack track(const QString &code, bool original, std::optional<QString> variant = std::nullopt,
                    std::optional<SubtitleOrigin> origin = std::nullopt)
{
    SubtitleTrack result;
    result.languageCode = code;
    result.variant = std::move(variant);
    result.isOriginal = original;
    result.fileName = SubtitleTrack::makeFileName(code, result.variant);
    result.origin = origin ? origin : (original ? SubtitleOrigin::Recognized : SubtitleOrigin::Translated);
    return result;
}

MediaItem::Ptr film(const QList<SubtitleTrack> &tracks)
{
    auto item = std::make_shared<MediaItem>(QUuid::createUuid(), QStringLiteral("片子"), std::nullopt, QUrl(),
                                            QDateTime::currentDateTimeUtc());
    item->setSubtitleTracks(tracks);
    return item;
}

const std::optional<QString> recognition;
const QString zh = QStringLiteral("zh-Hans");
const QString ja = QStringLiteral("ja");

} // namespace

TEST(SubtitleMenuTitle, FollowsTheFirstWorkInProgressThenTheShownTrack)
{
    const MediaItem::Ptr item = film({track("en", true), track(zh, false)});
    const SubtitleSelection nothing;
    const SubtitleSelection original{SubtitleTrack::originalID(), std::nullopt};
    const SubtitleSelection bilingual{zh, SubtitleTrack::originalID()};
    const SubtitleSelection deleted{QStringLiteral("fr"), std::nullopt};
    struct Case {
        const char *what;
        QList<SubtitleWork> works;
        SubtitleSelection selection;
        QString title;
        bool attention;
    };
    const Case cases[] = {
        {"nothing selected, no work", {}, nothing, "字幕", false},
        {"the original alone", {}, original, "原声", false},
        {"a translation with the original beneath", {}, bilingual, "中文 · 双语", false},
        {"a deleted track", {}, deleted, "字幕", false},
        {"a recognition at 0.427", {work(Phase::Running, recognition, 0.427)}, nothing, "原声 42%", false},
        {"before the first progress", {work(Phase::Running, recognition)}, nothing, "原声 等待中", false},
        {"a queued translation over a selection", {work(Phase::Waiting, ja)}, bilingual, "日文 等待中", false},
        {"waiting for a component", {work(Phase::Blocked, ja)}, nothing, "日文 等待中", true},
        {"a failure then a running job", {work(Phase::Failed, ja), work(Phase::Running, zh, 0.5)}, original, "中文 50%", true},
        {"a cancelled job changes nothing", {work(Phase::Cancelled, ja)}, original, "原声", false},
        {"a progress beyond one", {work(Phase::Running, recognition, 1.7)}, nothing, "原声 100%", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(subtitleMenuTitle(c.works, c.selection, *item), c.title) << c.what;
        EXPECT_EQ(subtitleMenuNeedsAttention(c.works), c.attention) << c.what;
    }
}

TEST(TrackRowContent, BadgeTitleChoiceAndRedo)
{
    const MediaItem::Ptr bare = film({});
    const MediaItem::Ptr withOriginal = film({track("en", true), track(ja, false)});
    TrackRowInput first;
    first.token = SubtitleTrack::originalID();
    first.isOriginal = true;
    first.work = work(Phase::Running, recognition, 0.3);
    first.hasPlayableVideo = true;
    first.selection = {SubtitleTrack::originalID(), std::nullopt};
    const TrackRowContent listening = trackRowContent(first, *bare);
    EXPECT_EQ(listening, (TrackRowContent{"原", "原文", false, false, RowPanel::none}));

    TrackRowInput newJapanese;
    newJapanese.code = ja;
    newJapanese.token = ja;
    newJapanese.work = work(Phase::Waiting, ja);
    EXPECT_EQ(trackRowContent(newJapanese, *withOriginal), (TrackRowContent{"日", "日本語", false, false, RowPanel::none}));

    // A finished original: on in the player's selection, not in the studio's transcript's.
    TrackRowInput done;
    done.track = withOriginal->originalTrack();
    done.token = SubtitleTrack::originalID();
    done.isOriginal = true;
    done.hasPlayableVideo = true;
    done.selection = {SubtitleTrack::originalID(), std::nullopt};
    EXPECT_EQ(trackRowContent(done, *withOriginal), (TrackRowContent{"EN", "English", true, true, RowPanel::recognizeAgain}));
    done.place = PopoverPlace::studio;
    EXPECT_FALSE(trackRowContent(done, *withOriginal).isOn);
    done.transcriptSelection = done.selection;
    EXPECT_TRUE(trackRowContent(done, *withOriginal).isOn);

    // A failure opens its card; a failed row without a track selects nothing.
    TrackRowInput failed = newJapanese;
    failed.work = work(Phase::Failed, ja);
    failed.selection = {ja, std::nullopt};
    EXPECT_EQ(trackRowContent(failed, *withOriginal).panel, RowPanel::failure);
    EXPECT_FALSE(trackRowContent(failed, *withOriginal).isOn);
}

TEST(TrackRowContent, RedoIsOfferedOnlyWhenNothingStandsInTheWay)
{
    const MediaItem::Ptr item = film({track("en", true), track(ja, false)});
    const MediaItem::Ptr noOriginal = film({track(ja, false)});
    struct Case {
        const char *what;
        bool isOriginal;
        QList<SubtitleWork> works;
        const MediaItem *film;
        bool playable;
        bool activeJob;
        bool redo;
    };
    const Case cases[] = {
        {"original, idle film", true, {}, item.get(), true, false, true},
        {"original, video missing", true, {}, item.get(), false, false, false},
        {"original, a job of the film under way", true, {}, item.get(), true, true, false},
        {"translation, idle", false, {}, item.get(), true, false, true},
        {"translation, recognition running", false, {work(Phase::Running, recognition)}, item.get(), true, true, false},
        {"translation, recognition blocked", false, {work(Phase::Blocked, recognition)}, item.get(), true, true, false},
        {"translation, recognition waiting", false, {work(Phase::Waiting, recognition)}, item.get(), true, true, false},
        {"translation, a failed recognition", false, {work(Phase::Failed, recognition)}, item.get(), true, false, true},
        {"translation, another translation running", false, {work(Phase::Running, zh)}, item.get(), true, true, true},
        {"translation without an original", false, {}, noOriginal.get(), true, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(canRedoRow(c.isOriginal, c.works, *c.film, c.playable, c.activeJob), c.redo) << c.what;
}

TEST(TrackRowContent, PanelListsTheTracksTheyRedo)
{
    const SubtitleTrack jaOne = track(ja, false, QStringLiteral("openai-gpt-4o"));
    const SubtitleTrack jaTwo = track(ja, false, QStringLiteral("deepseek-chat"));
    const SubtitleTrack platform = track("de", false, std::nullopt, SubtitleOrigin::Platform);
    SubtitleTrack unknown = track("fr", false);
    unknown.origin.reset();
    const MediaItem::Ptr item = film({track("en", true), jaOne, platform, jaTwo, unknown, track(zh, false)});
    const QList<SubtitleTrack> versions = versionsOf(*item, jaTwo);
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions[0].id(), jaOne.id());
    EXPECT_EQ(versions[1].id(), jaTwo.id());
    QStringList retranslated;
    for (const SubtitleTrack &t : retranslatableTracks(*item))
        retranslated << t.id();
    EXPECT_EQ(retranslated, (QStringList{jaOne.id(), jaTwo.id(), "fr", zh}));
}
