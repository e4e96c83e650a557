/*
 * Checks how an item's subtitle files are loaded and combined into lines with an optional second
 * text and a speaker. The fixture gives each test an item with its own folder, and addTrack()
 * fills both the folder and the track list. Cues loaded for all tracks are then passed to
 * compose() together with the chosen track ids and a speaker map.
 */
#include "model/ItemSubtitles.h"
#include "model/MediaItem.h"
#include "model/SRTCodec.h"

#include "support/TestEnvironment.h"

#include <QFile>

#include "ModelPrinters.h"

#include <gtest/gtest.h>

using namespace pelko;

namespace {

class ItemSubtitlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = test::TestEnvironment::makeFolder("film");
        item = std::make_unique<MediaItem>(QUuid::createUuid(), "F", std::nullopt, QUrl::fromLocalFile(folder), QDateTime());
    }

    // The file is written before the track enters the list; with writeFile false, the entry has no
    // file behind it. The check on open() is an EXPECT because ASSERT macros cannot be used in a
    // function that returns a value.
    SubtitleTrack addTrack(const char *code, bool original, std::optional<SubtitleOrigin> origin,
                           const QList<SubtitleCue> &cues, bool writeFile = true)
    {
        SubtitleTrack track{code, {}, original, SubtitleTrack::makeFileName(code, {}), cues.size(), origin, {}, {}, {}, {}};
        if (writeFile) {
            QFile file(folder + "/" + track.fileName);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(SRTCodec::write(cues).toUtf8());
        }
        item->editSubtitleTracks([&](QList<SubtitleTrack> &tracks) { tracks.append(track); });
        return track;
    }

    QString folder;
    std::unique_ptr<MediaItem> item;
};

const QList<SubtitleCue> english{{1, 0, 2, "Hello"}, {2, 2, 4, "World"}};
const QList<SubtitleCue> chinese{{1, 0, 2, "你好"}, {2, 2, 4, "世界"}};
// Matches the cue times above: speaker 1 from 0 to 2 s, speaker 2 from 2 to 4 s.
const SpeakerMap speakers{{{0, 2, 1}, {2, 4, 2}}, {}};

} // namespace

TEST_F(ItemSubtitlesTest, LoadsEveryTrackEvenWhenItsFileIsMissing)
{
    EXPECT_TRUE(ItemSubtitles::loadCues(*item).isEmpty());
    addTrack("en", true, {}, english);
    addTrack("fr", false, {}, {}, false);
    const auto loaded = ItemSubtitles::loadCues(*item);
    EXPECT_EQ(loaded.value("en"), english);
    // value() also returns an empty list for an unknown key, so contains() is needed to show that
    // the track has an entry.
    ASSERT_TRUE(loaded.contains("fr"));
    EXPECT_TRUE(loaded.value("fr").isEmpty());
}

TEST_F(ItemSubtitlesTest, ComposesASelection)
{
    addTrack("en", true, {}, english);
    addTrack("zh-Hans", false, {}, chinese);
    const auto loaded = ItemSubtitles::loadCues(*item);

    // Without a primary track nothing is composed, even though the second id exists.
    EXPECT_TRUE(ItemSubtitles::compose(std::nullopt, QString("en"), *item, loaded, speakers).isEmpty());
    // "original" is not a language code here; it stands for the track flagged as original.
    const auto composed = ItemSubtitles::compose(QString("original"), QString("zh-Hans"), *item, loaded, std::nullopt);
    ASSERT_EQ(composed.size(), 2);
    EXPECT_EQ(composed[0].primary, "Hello");
    EXPECT_EQ(composed[0].secondary, QString("你好"));
    // An id without a track costs only the second text; the primary lines remain.
    const auto gone = ItemSubtitles::compose(QString("en"), QString("de"), *item, loaded, std::nullopt);
    EXPECT_FALSE(gone[0].secondary);

    // A translated track without origin gets speakers.
    const auto translated = ItemSubtitles::compose(QString("zh-Hans"), std::nullopt, *item, loaded, speakers);
    EXPECT_EQ(translated[1].speaker, 2);
}

TEST_F(ItemSubtitlesTest, TheSitesOwnSubtitlesGetNoSpeakers)
{
    // The speaker map passed below is the same as above; only the platform origin keeps it from
    // being applied.
    addTrack("en", true, SubtitleOrigin::Platform, english);
    const auto composed = ItemSubtitles::compose(QString("en"), std::nullopt, *item, ItemSubtitles::loadCues(*item), speakers);
    EXPECT_FALSE(composed[0].speaker);
}

TEST_F(ItemSubtitlesTest, LoadsSpeakersOnlyWhenWorthShowing)
{
    addTrack("en", true, {}, english);
    speakers.save(folder);
    EXPECT_FALSE(ItemSubtitles::loadSpeakers(*item)) << "no speaker count on the original track";
    // The map file was already there. Only the count on the original track was missing for it to
    // be loaded.
    item->editSubtitleTracks([](QList<SubtitleTrack> &tracks) { tracks[0].speakerCount = 2; });
    EXPECT_EQ(ItemSubtitles::loadSpeakers(*item), speakers);
    // Replaces the map with one that has speaker 1 in both spans. The track still claims two
    // speakers, so the result depends on what the map itself contains.
    SpeakerMap{{{0, 2, 1}, {2, 4, 1}}, {}}.save(folder);
    EXPECT_FALSE(ItemSubtitles::loadSpeakers(*item)) << "one speaker only";
}
