/*
 * Covers the list of speaker turns: how it is built from cues, searched by time, named, and stored
 * as JSON in a folder. Lookup relies on turns being sorted by start, which fromCues ensures.
 * Saving refuses values JSON cannot hold, whereas loading reports a damaged file as absent instead
 * of throwing.
 */
#include "model/SpeakerMap.h"

#include "support/TestEnvironment.h"
#include "common/RecordJson.h"

#include <QFile>

#include "ModelPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pelko;

TEST(SpeakerMap, BuildsSortedTurnsFromPairedCues)
{
    const QList<SubtitleCue> cues{{1, 5, 6, "c"}, {2, 1, 2, "a"}, {3, 1, 3, "b"}};
    // Speakers pair with cues by position before sorting. The third cue has no speaker and is left
    // out, and the cue at 1 s moves ahead of the one at 5 s.
    const SpeakerMap map = SpeakerMap::fromCues(cues, {1, 2});
    const QList<SpeakerMap::Turn> expected{{1, 2, 2}, {5, 6, 1}};
    EXPECT_EQ(map.turns, expected);
    const SpeakerMap all = SpeakerMap::fromCues(cues, {1, 2, 3});
    EXPECT_EQ(all.turns[0].speaker, 2);
    EXPECT_EQ(all.turns[1].speaker, 3) << "equal starts keep cue order";
    EXPECT_TRUE(map.names.isEmpty());
}

TEST(SpeakerMap, FindsTheSpeakerOfTheLastTurnStartingBeforeTheMidpoint)
{
    const SpeakerMap map{{{0, 2, 1}, {2, 4, 2}}, {}};
    // The midpoint decides, and both ends of a turn count: 1–3 has midpoint 2, where the second
    // turn has just begun, and 3–5 has midpoint 4, where it ends. A midpoint of 5 or -0.25 lies
    // outside both turns.
    const struct { double start, end; std::optional<qint64> speaker; } cases[] = {
        {1, 3, 2}, {0, 4, 2}, {4.5, 5.5, std::nullopt}, {-1, 0.5, std::nullopt}, {3, 5, 2},
        {std::numeric_limits<double>::quiet_NaN(), 1, std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(map.speaker(c.start, c.end), c.speaker) << c.start << "–" << c.end;
    const SpeakerMap nested{{{0, 10, 1}, {2, 3, 2}}, {}};
    // At midpoint 5 the last turn to start is 2–3, which is over. The search does not go back to
    // the longer turn 0–10.
    EXPECT_EQ(nested.speaker(4, 6), std::nullopt);
    EXPECT_EQ(SpeakerMap().speaker(0, 1), std::nullopt);
}

TEST(SpeakerMap, CountsAndNamesSpeakers)
{
    // Distinct speakers are counted, not turns.
    EXPECT_EQ((SpeakerMap{{{0, 1, 1}, {1, 2, 1}, {2, 3, 2}}, {}}.speakerCount()), 2);
    EXPECT_TRUE((SpeakerMap{{{0, 1, 1}, {2, 3, 2}}, {}}.hasMultipleSpeakers()));
    EXPECT_FALSE((SpeakerMap{{{0, 1, 3}, {2, 3, 3}}, {}}.hasMultipleSpeakers()));
    EXPECT_EQ(SpeakerMap().speakerCount(), 0);

    // Keys are plain decimal numbers, so "03" does not name speaker 3. An empty name counts as
    // none, and name falls back to a numbered label.
    const SpeakerMap named{{}, {{"1", "Alice"}, {"2", ""}, {"03", "Bob"}}};
    EXPECT_EQ(named.name(1), "Alice");
    EXPECT_EQ(named.customName(2), std::nullopt);
    EXPECT_EQ(named.name(2), "说话人 2");
    EXPECT_EQ(named.customName(3), std::nullopt);
}

TEST(SpeakerMap, SavesAndLoadsTheFile)
{
    const QString folder = test::TestEnvironment::makeFolder("film");
    const SpeakerMap map{{{0, 1.5, 1}, {1.5, 3, 2}}, {{"2", "主持人"}}};
    map.save(folder);
    EXPECT_EQ(SpeakerMap::load(folder), map);

    QFile file(SpeakerMap::filePath(folder));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Keys are written in alphabetical order.
    EXPECT_LT(text.indexOf("\"names\""), text.indexOf("\"turns\""));
    EXPECT_LT(text.indexOf("\"end\""), text.indexOf("\"speaker\""));

    SpeakerMap bad = map;
    // JSON has no form for infinity, so the save must fail before it touches the stored file.
    bad.turns[0].end = std::numeric_limits<double>::infinity();
    EXPECT_THROW(bad.save(folder), RecordJsonError);
    EXPECT_EQ(SpeakerMap::load(folder), map) << "a failed save leaves the old file";

    SpeakerMap::remove(folder);
    EXPECT_FALSE(SpeakerMap::load(folder));
    SpeakerMap::remove(folder); // nothing to remove: no failure
}

TEST(SpeakerMap, DamagedFilesLoadAsAbsent)
{
    const QString folder = test::TestEnvironment::makeFolder("damaged");
    // In turn: no names, no turns, a turn without a speaker, a name that is a number, a start that
    // is a string, and text that is not JSON.
    const char *contents[] = {
        R"({"turns": []})",
        R"({"names": {}})",
        R"({"names": {}, "turns": [{"start": 0, "end": 1}]})",
        R"({"names": {"1": 2}, "turns": []})",
        R"({"names": {}, "turns": [{"start": "0", "end": 1, "speaker": 1}]})",
        "not json",
    };
    for (const char *content : contents) {
        QFile file(SpeakerMap::filePath(folder));
        // Truncating removes the previous case, so no leftover bytes affect this one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        EXPECT_FALSE(SpeakerMap::load(folder)) << content;
    }
}
