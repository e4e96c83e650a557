/*
 * Checks which subtitle tracks the player shows, which line is current at a given time, and how
 * speaker names travel between the transcript list, the model and the folder on disk. Tracks and
 * speaker maps are written to a temporary film folder first, and opening the model then picks them
 * up; whatever is added later takes effect only after a reload. Time moves only when a test sets
 * it on the fake engine and asks for a report. The last two tests put the list model on top and
 * read its rows and the clipboard.
 */
#include "PlayerModel.h"
#include "TranscriptListModel.h"

#include "FakePlaybackEngine.h"
#include "model/SRTCodec.h"
#include "support/TestEnvironment.h"
#include "support/SubtitleTrackFixtures.h"

#include <QDir>
#include <QFile>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::FakePlaybackEngine;

namespace {

// The times leave a gap from 2 to 3, which the cue tests rely on. The Chinese and Japanese tracks
// share their second line, so only the first line tells them apart.
const QList<SubtitleCue> english{{1, 1, 2, "Hello"}, {2, 3, 4, "World"}};
const QList<SubtitleCue> chinese{{1, 1, 2, "你好"}, {2, 3, 4, "世界"}};
const QList<SubtitleCue> japanese{{1, 1, 2, "こんにちは"}, {2, 3, 4, "世界"}};

class PlayerSubtitles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = test::TestEnvironment::makeFolder("film");
        item = MediaItem::create(QUuid::createUuid(), "F", std::nullopt, QUrl::fromLocalFile(folder), QDateTime());
        // Ten seconds leave time after the last cue, which ends at 4, so a moment behind it can be
        // tested as well.
        item->setDuration(10);
    }

    // Has to run before open, or be followed by reloadSubtitles, for the model to know the track.
    void addTrack(const char *code, bool original, const QList<SubtitleCue> &cues,
                  std::optional<QString> variant = {}, std::optional<qint64> speakerCount = {})
    {
        SubtitleTrack track{code, variant, original, SubtitleTrack::makeFileName(code, variant), cues.size(), {}, {}, {}, speakerCount, {}};
        // A failed assertion in a helper leaves only the helper. The test itself carries on and
        // fails at its own checks.
        ASSERT_TRUE(test::addSubtitleTrack(*item, track, cues));
    }

    // Builds a fresh model on the current item, replacing any earlier one. The plain engine
    // pointer is renewed with it, because the old engine belonged to the old model.
    void open(SubtitleSelection selection = {})
    {
        auto made = std::make_unique<FakePlaybackEngine>();
        engine = made.get();
        model = std::make_unique<PlayerModel>(item, std::move(made), PlaybackSource{QUrl("file:///f.mp4"), {}},
                                              selection, 1.0f, [] {}, nullptr);
        engine->finishLoading();
    }

    QString folder;
    MediaItem::Ptr item;
    FakePlaybackEngine *engine = nullptr;
    std::unique_ptr<PlayerModel> model;
};

// The selections hold a first and a second line. A track is named by its code, with # and the
// variant where it has one, while the original has a fixed key of its own.
struct TranscriptCase {
    const char *name;
    bool original;
    QList<const char *> translations;
    SubtitleSelection selection;
    SubtitleSelection transcriptSelection;
    const char *firstLine; // empty: no transcript
};
class PlayerTranscriptSelection : public PlayerSubtitles, public ::testing::WithParamInterface<TranscriptCase> {};

// With subtitles shown, the transcript uses the same selection. With none shown it takes the last
// translation, here ja after zh, with the original as second line if there is one. An original
// without translations stands alone.
TEST_P(PlayerTranscriptSelection, FollowsTheSubtitlesOrFallsBackToTheLastTranslation)
{
    const TranscriptCase &c = GetParam();
    if (c.original)
        addTrack("en", true, english);
    // The zh track always gets the variant v2, so selecting it takes the full key zh#v2.
    for (const char *code : c.translations)
        addTrack(code, false, QString(code) == "ja" ? japanese : chinese, QString(code) == "zh" ? std::optional<QString>("v2") : std::nullopt);
    open(c.selection);
    EXPECT_EQ(model->transcriptSelection(), c.transcriptSelection) << c.name;
    // An empty C string begins with its terminator, which is the table's sign for no transcript.
    if (*c.firstLine == 0) {
        EXPECT_TRUE(model->transcript().isEmpty());
        EXPECT_FALSE(model->transcriptIndex());
    } else {
        // Ends the test on a wrong size, because reading the first row of an empty list would not
        // be valid.
        ASSERT_EQ(model->transcript().size(), 2) << c.name;
        EXPECT_EQ(model->transcript().first().primary, QString::fromUtf8(c.firstLine)) << c.name;
    }
    // Playback stands at 0 and the first cue starts at 1, so no cue is shown yet, even where a
    // transcript exists.
    EXPECT_FALSE(model->currentCue());
}
const QString orig = "original";
INSTANTIATE_TEST_SUITE_P(Films, PlayerTranscriptSelection, ::testing::Values(
    TranscriptCase{"three tracks, none shown", true, {"zh", "ja"}, {}, {QString("ja"), orig}, "こんにちは"},
    TranscriptCase{"translations only", false, {"zh", "ja"}, {}, {QString("ja"), {}}, "こんにちは"},
    TranscriptCase{"original only", true, {}, {}, {orig, {}}, "Hello"},
    TranscriptCase{"no tracks", false, {}, {}, {}, ""},
    TranscriptCase{"variant shown", true, {"zh"}, {QString("zh#v2"), orig}, {QString("zh#v2"), orig}, "你好"}));

TEST_F(PlayerSubtitles, CueClearsInAGapWhileTheTranscriptRowStays)
{
    addTrack("en", true, english);
    addTrack("zh", false, chinese);
    open({QString("zh"), QString("original")});
    QSignalSpy cueChanges(model.get(), &PlayerModel::currentCueChanged);
    EXPECT_FALSE(model->transcriptIndex());

    struct Moment {
        double time;
        const char *cue;
        int row;
    };
    // The cue is gone at 2.5, but the row stays at 0 until the next cue starts, so the list keeps
    // its place during silence. A start time belongs to its cue: at exactly 3.0 the second one is
    // already shown. Before the first cue there is no row, written as −1 here.
    for (const Moment &m : {Moment{0.5, nullptr, -1}, Moment{1.5, "你好", 0}, Moment{1.6, "你好", 0},
                            Moment{2.5, nullptr, 0}, Moment{3.0, "世界", 1}, Moment{9, nullptr, 1}}) {
        engine->time = m.time;
        engine->report();
        EXPECT_EQ(model->currentCue() ? model->currentCue()->primary : QString(), m.cue ? QString::fromUtf8(m.cue) : QString()) << m.time;
        EXPECT_EQ(model->transcriptIndex().value_or(-1), m.row) << m.time;
    }
    EXPECT_EQ(cueChanges.count(), 4); // on, off, on, off: not on every tick
    // Going back in time finds the earlier cue again, now checked for its second line from the
    // original track.
    engine->time = 1.5;
    engine->report();
    EXPECT_EQ(model->currentCue()->secondary, QString("Hello"));
}

TEST_F(PlayerSubtitles, SelectingTheSameSelectionRecomposesWithoutNotifying)
{
    addTrack("en", true, english);
    open({orig, {}});
    engine->time = 1.5;
    engine->report();
    QSignalSpy selections(model.get(), &PlayerModel::selectionChanged);
    // The same selection is still composed anew, so the cue and the row are present afterwards,
    // but listeners hear nothing.
    model->select({orig, {}});
    EXPECT_EQ(selections.count(), 0);
    ASSERT_TRUE(model->currentCue());
    EXPECT_EQ(model->currentCue()->primary, "Hello");
    EXPECT_EQ(model->transcriptIndex(), 0);
}

TEST_F(PlayerSubtitles, ReloadTurnsSubtitlesOnOnlyForANewlyRecognisedOriginal)
{
    // Opened without any track, so the original added next is the first one and switches the
    // subtitles on.
    open();
    addTrack("en", true, english);
    model->reloadSubtitles();
    EXPECT_EQ(model->selection(), (SubtitleSelection{orig, {}}));

    // Switched off by the user, then a translation arrives: they stay off.
    model->select({});
    addTrack("zh", false, chinese);
    model->reloadSubtitles();
    EXPECT_EQ(model->selection(), SubtitleSelection{});
    // The transcript does not depend on the subtitles being on, so it picks up the new translation
    // at once.
    EXPECT_EQ(model->transcriptSelection(), (SubtitleSelection{QString("zh"), orig}));

    // Only a second line chosen and the first original appears: it becomes the first line.
    SetUp();
    addTrack("zh", false, chinese);
    open({{}, QString("zh")});
    addTrack("en", true, english);
    model->reloadSubtitles();
    // The expected selection has no second line, so the translation chosen there is not kept
    // beside the original.
    EXPECT_EQ(model->selection(), (SubtitleSelection{orig, {}}));
}

TEST_F(PlayerSubtitles, RenamingASpeakerTrimsStoresAndReportsAFailedWrite)
{
    addTrack("en", true, english, {}, 2);
    const SpeakerMap map{{{1, 2, 1}, {3, 4, 2}}, {}};
    // Saved before open, so that the model finds the map in the folder.
    map.save(folder);
    open({orig, {}});
    ASSERT_TRUE(model->speakers());

    model->renameSpeaker(1, "  Ana \n");
    EXPECT_EQ(model->speakers()->names.value("1"), "Ana");
    EXPECT_EQ(SpeakerMap::load(folder)->names.value("1"), "Ana");
    // A name of nothing but spaces is empty after trimming. It removes the entry instead of
    // storing an empty name.
    model->renameSpeaker(1, "   ");
    EXPECT_FALSE(model->speakers()->names.contains("1"));
    EXPECT_TRUE(model->speakerSaveError().isEmpty());

    // The folder cannot be written: the name stays in memory, the failure is told, a retry
    // after the folder is back writes it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // Asks for the real effect instead of trusting the permission bits, since the failure can be
    // expected only where writing is really refused.
    const bool writable = QFileInfo(folder).isWritable(); // root writes anyway
    model->renameSpeaker(2, "Ben");
    EXPECT_EQ(model->speakers()->names.value("2"), "Ben");
    if (!writable) {
        EXPECT_FALSE(model->speakerSaveError().isEmpty());
        EXPECT_FALSE(SpeakerMap::load(folder)->names.contains("2"));
    }
    // Restored before the retry. The checks above do not end the test, so the folder does not stay
    // locked when one of them fails.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    model->retrySpeakerSave();
    EXPECT_TRUE(model->speakerSaveError().isEmpty());
    EXPECT_EQ(SpeakerMap::load(folder)->names.value("2"), "Ben");
}

TEST_F(PlayerSubtitles, RenamingWithoutASpeakerMapWritesNothing)
{
    addTrack("en", true, english);
    open({orig, {}});
    model->renameSpeaker(1, "Ana");
    // With no map there is no speaker to name. The model must not invent one, and no file may
    // appear in the folder.
    EXPECT_FALSE(model->speakers());
    EXPECT_FALSE(QFile::exists(SpeakerMap::filePath(folder)));
}

} // namespace

TEST_F(PlayerSubtitles, TheTranscriptListHeadsEachSpeakersRunAndCopiesHeadedParagraphs)
{
    addTrack("en", true, {{1, 1, 2, "Hello"}, {2, 3, 4, "World"}, {3, 4, 5, "Again"}}, {}, 2);
    // The second span covers two cues, 3 to 4 and 4 to 5, so speaker 2 has a run of two rows.
    SpeakerMap{{{1, 2, 1}, {3, 5, 2}}, {}}.save(folder);
    open({orig, {}});
    ASSERT_TRUE(model->speakers());
    TranscriptListModel list;
    list.setPlayer(model.get());
    ASSERT_EQ(list.rowCount(), 3);
    const auto column = [&](int role) {
        QVariantList values;
        for (int row = 0; row < list.rowCount(); ++row)
            values << list.data(list.index(row), role);
        return values;
    };
    // Only the first row of a run carries the speaker's number. The third row continues speaker 2
    // and gives −1, which means no header.
    EXPECT_EQ(column(TranscriptListModel::SpeakerNumberRole), (QVariantList{1, 2, -1}));
    EXPECT_EQ(column(TranscriptListModel::SpeakerCustomNameRole), (QVariantList{"", "", ""}));

    // A rename from any header reaches every row of that speaker and the copied text.
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    list.renameSpeaker(2, "Ben");
    EXPECT_GE(reset.count(), 1);
    // The third row belongs to Ben as well but has no header, so its name stays empty.
    EXPECT_EQ(column(TranscriptListModel::SpeakerCustomNameRole), (QVariantList{"", "Ben", ""}));
    // Each run becomes one paragraph: a header with the name or the numbered default and the start
    // of its first cue, then the texts joined by spaces.
    list.copyAll();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("说话人 1  0:01\nHello\n\nBen  0:03\nWorld Again"));
    // A single row is copied as bare text without its header, and as plain text only, so no
    // formatting comes along when it is pasted.
    list.copyRow(1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "World");
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"});
}

TEST_F(PlayerSubtitles, WithoutASpeakerMapNoRowHasAHeaderAndCopyingSeparatesTheCues)
{
    addTrack("en", true, english);
    addTrack("zh", false, chinese);
    open({QString("zh"), orig});
    TranscriptListModel list;
    list.setPlayer(model.get());
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.data(list.index(0), TranscriptListModel::SpeakerNumberRole), -1);
    // Without speakers there are no runs to join, so each cue stands alone: its two lines follow
    // each other, and a blank line separates it from the next.
    list.copyAll();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("你好\nHello\n\n世界\nWorld"));
}
