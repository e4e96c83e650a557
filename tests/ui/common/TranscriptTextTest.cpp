/*
 * Checks how a transcript is turned into plain text and how a speaker's header behaves while its
 * name is edited. `cue` and `named` build the input. Headings appear only when there is a speaker
 * map and at least one cue has a speaker; consecutive cues of one speaker then form a run under
 * one heading. The header model holds the draft and reports a confirmed name through
 * `renameRequested`; the test then sets the name itself with `setCustomName`, as an owner would.
 */
#include "SpeakerHeaderModel.h"
#include "TranscriptText.h"
#include "common/Darkroom.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pelko {
namespace {

using TranscriptText::containsCJK;
using TranscriptText::cueStartsSpeaker;
using TranscriptText::transcriptText;

// Makes a cue of one second. A null `secondary` leaves that field as the struct makes it; an empty
// string would set it.
ComposedCue cue(double start, const char *primary, std::optional<qint64> speaker = std::nullopt,
                const char *secondary = nullptr)
{
    ComposedCue c;
    c.start = start;
    c.end = start + 1;
    c.primary = QString::fromUtf8(primary);
    if (secondary)
        c.secondary = QString::fromUtf8(secondary);
    c.speaker = speaker;
    return c;
}

// Keys are speaker numbers as decimal text, 2 becoming "2".
SpeakerMap named(std::initializer_list<std::pair<qint64, const char *>> names)
{
    SpeakerMap map;
    for (const auto &[speaker, name] : names)
        map.names.insert(QString::number(speaker), QString::fromUtf8(name));
    return map;
}

TEST(TranscriptText, SpeakerModeHeadsEachRunWithNameAndTime)
{
    const QList<ComposedCue> cues{cue(0, "大家好", 1), cue(1.8, "欢迎收看", 1), cue(64, "Thank you", 2),
                                  cue(66.5, "for watching", 2)};
    // Only speaker 2 is named, so 1 gets the numbered default. A heading carries the start of its
    // run's first cue: 64 s is 1:04, while the 66.5 s of the cue after it appears nowhere.
    EXPECT_EQ(transcriptText(cues, named({{2, "主持人"}})),
              QStringLiteral("说话人 1  0:00\n大家好欢迎收看\n\n主持人  1:04\nThank you for watching"));
}

struct JoinCase {
    const char *first;
    const char *second;
    const char *joined;
};
class RunJoining : public ::testing::TestWithParam<JoinCase> {};
TEST_P(RunJoining, SpacesOnlyBetweenNonCJKWords)
{
    const JoinCase &c = GetParam();
    const QString text = transcriptText({cue(0, c.first, 3), cue(1, c.second, 3)}, SpeakerMap());
    EXPECT_EQ(text, QStringLiteral("说话人 3  0:00\n") + QString::fromUtf8(c.joined));
}
// CJK on either side drops the space, full-width punctuation and Hangul included, and an empty cue
// adds none. The last pair has an "e" with a combining accent, which is not taken for CJK and
// keeps the space.
INSTANTIATE_TEST_SUITE_P(Pairs, RunJoining, ::testing::Values(
    JoinCase{"Hello", "world", "Hello world"}, JoinCase{"你好", "world", "你好world"},
    JoinCase{"Hello", "，谢谢", "Hello，谢谢"}, JoinCase{"", "world", "world"}, JoinCase{"Hello", "", "Hello"},
    JoinCase{"はい", "ok", "はいok"}, JoinCase{"안녕", "hi", "안녕hi"}, JoinCase{"e\xCC\x81", "x", "e\xCC\x81 x"}));

TEST(TranscriptText, PlainModeAndSecondLines)
{
    EXPECT_EQ(transcriptText({}, std::nullopt), QString());
    EXPECT_EQ(transcriptText({cue(0, "One", std::nullopt, "一")}, std::nullopt), QStringLiteral("One\n一"));
    // A map but no cue with a speaker: plain, blank lines between cues, no headings.
    EXPECT_EQ(transcriptText({cue(0, "A", std::nullopt, "甲"), cue(1, "B")}, SpeakerMap()), QStringLiteral("A\n甲\n\nB"));
    // Speakers on the cues but no map: plain as well.
    EXPECT_EQ(transcriptText({cue(0, "A", 1), cue(1, "B", 1)}, std::nullopt), QStringLiteral("A\n\nB"));
    // One second line in a run lays every cue of the run on its own lines; a run without a
    // speaker stands between the others without a heading; the time of 3725.4 s reads 1:02:05.
    const QList<ComposedCue> cues{cue(3725.4, "Hi", 1, "嗨"), cue(3726, "there", 1), cue(3727, "music"),
                                  cue(3728, "Bye", 2)};
    // Speaker 1 has an empty name in the map and speaker 2 has none: both fall back to the
    // numbered default. 3728 s is 3600 + 2 x 60 + 8, so 1:02:08.
    EXPECT_EQ(transcriptText(cues, named({{1, ""}})),
              QStringLiteral("说话人 1  1:02:05\nHi\n嗨\nthere\n\nmusic\n\n说话人 2  1:02:08\nBye"));
}

TEST(TranscriptText, HeadersStandAboveTheFirstCueOfEachRun)
{
    const QList<ComposedCue> cues{cue(0, "a", 2), cue(1, "b", 2), cue(2, "c"), cue(3, "d", 2), cue(4, "e", 1)};
    // Index 0 has no cue before it and is announced; index 1 repeats its speaker; index 2 has no
    // speaker to announce.
    EXPECT_EQ(cueStartsSpeaker(cues, 0), 2);
    EXPECT_EQ(cueStartsSpeaker(cues, 1), std::nullopt);
    EXPECT_EQ(cueStartsSpeaker(cues, 2), std::nullopt);
    EXPECT_EQ(cueStartsSpeaker(cues, 3), 2); // announced again after the gap
    EXPECT_EQ(cueStartsSpeaker(cues, 4), 1);
    EXPECT_EQ(cueStartsSpeaker({cue(0, "only", 1)}, 0), 1);
}

TEST(TranscriptText, CJKRangesIncludeFullWidthForms)
{
    for (const char32_t c : {U'\u2E80', U'\u3042', U'\u9FFF', U'\uAC00', U'\uD7AF', U'\uFF0C', U'\uFFEF'})
        EXPECT_TRUE(containsCJK(QString::fromUcs4(&c, 1))) << int(c);
    // 2E7F, A000 and D7B0 each lie one outside an end tested above. U+1F600 takes two UTF-16
    // units, both surrogates, and neither may pass for CJK.
    for (const char32_t c : {U'a', U'\u2E7F', U'\uA000', U'\uD7B0', U'\uFEFF', U'\U0001F600'})
        EXPECT_FALSE(containsCJK(QString::fromUcs4(&c, 1))) << int(c);
}

TEST(SpeakerHeaderModel, NameColourAndSizes)
{
    SpeakerHeaderModel header;
    header.setSpeaker(7);
    EXPECT_EQ(header.displayName(), QStringLiteral("说话人 7"));
    EXPECT_EQ(header.nameColor(), Darkroom::textSecondary());
    EXPECT_EQ(header.dotColor(), QColor(0x9C, 0xC7, 0x9A));
    header.setCustomName(QStringLiteral("主持人"));
    EXPECT_EQ(header.displayName(), QStringLiteral("主持人"));
    // With a custom name the text takes on the dot's colour.
    EXPECT_EQ(header.nameColor(), QColor(0x9C, 0xC7, 0x9A));
    EXPECT_EQ(header.leadingInset(), 62);
    EXPECT_EQ(header.nameFontSize(), 11.5);
    header.setLarge(true);
    EXPECT_EQ(header.leadingInset(), 72);
    EXPECT_EQ(header.nameFontSize(), 12.5);
    EXPECT_EQ(header.hintFontSize(), 12);
}

TEST(SpeakerHeaderModel, ReturnAndFocusLossConfirmOnceAndEscapeRenamesNothing)
{
    SpeakerHeaderModel header;
    header.setSpeaker(2);
    QSignalSpy renamed(&header, &SpeakerHeaderModel::renameRequested);

    header.beginRename();
    EXPECT_TRUE(header.editing());
    EXPECT_EQ(header.draft(), QString()); // no custom name: the field shows the default as placeholder
    header.setDraft(QStringLiteral("  嘉宾 "));
    header.submit();
    header.focusLost(); // the field closing takes the focus: no second rename
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(0).toString(), QStringLiteral("  嘉宾 ")); // untrimmed

    header.setCustomName(QStringLiteral("嘉宾"));
    header.beginRename();
    EXPECT_EQ(header.draft(), QStringLiteral("嘉宾"));
    header.cancel();
    // Cancelling has already ended the edit, so losing the focus afterwards confirms nothing.
    header.focusLost();
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_FALSE(header.editing());

    header.beginRename();
    header.focusLost(); // a click elsewhere confirms, the unchanged name too
    ASSERT_EQ(renamed.count(), 2);
    EXPECT_EQ(renamed.at(1).at(0).toString(), QStringLiteral("嘉宾"));
}

} // namespace
} // namespace pelko
