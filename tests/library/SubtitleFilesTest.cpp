/*
 * Runs a library service against real files and checks which subtitle files, track entries and
 * speaker maps it keeps when tracks are saved, removed or exported. Each test opens a Film, saves
 * made-up tracks through it and compares the item's track list with the files in its folder.
 * Saving is awaited, while deletions and the stored record are checked only after flush(). Tracks
 * that the service would not write itself are put straight into the item's list, with their files
 * written by hand.
 */
#include "LibraryTestSupport.h"

#include "library/LibraryError.h"
#include "model/SRTCodec.h"
#include "model/SpeakerMap.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// Cues start on whole seconds and last 0.9 s, so they do not overlap: cues("en") gives "en 1" at 0
// to 0.9 and "en 2" at 1 to 1.9.
QList<SubtitleCue> cues(const QString &text, int count = 2)
{
    QList<SubtitleCue> list;
    for (int i = 0; i < count; ++i)
        list << SubtitleCue{i + 1, double(i), i + 0.9, QStringLiteral("%1 %2").arg(text).arg(i + 1)};
    return list;
}

// The language code doubles as the cue text, so the text in a file shows which track it came from.
SubtitleTrackContent content(const QString &code, bool original, SubtitleOrigin origin,
                             std::optional<QString> variant = std::nullopt)
{
    SubtitleTrackContent c;
    c.cues = cues(code);
    c.languageCode = code;
    c.variant = std::move(variant);
    c.isOriginal = original;
    c.origin = origin;
    return c;
}

// Keeps the order of the item's list, so comparing the result also checks the order of the tracks.
QStringList ids(const MediaItem::Ptr &item)
{
    QStringList list;
    for (const SubtitleTrack &track : item->subtitleTracks())
        list << track.id();
    return list;
}

// The item is created by a member initializer, which runs after the OpenLibrary base is
// constructed; the service must be ready by then.
struct Film : OpenLibrary {
    MediaItem::Ptr item = service->createItem(QStringLiteral("Talk"));
    QString file(const QString &name) const { return item->folderPath() + QLatin1Char('/') + name; }
    SubtitleTrack save(SubtitleTrackContent c) { return await(service->saveSubtitleTrack(std::move(c), item)); }
};

} // namespace

TEST(SubtitleFiles, ANewOriginalTrackReplacesTheRecognizedOneAndMarksTranslations)
{
    Film film;
    // An original track takes no variant into its file name: the file is expected as plain
    // "video.ja.srt".
    film.save(content(QStringLiteral("ja"), true, SubtitleOrigin::Recognized, QStringLiteral("ignored")));
    EXPECT_TRUE(QFile::exists(film.file(QStringLiteral("video.ja.srt"))));
    film.save(content(QStringLiteral("zh"), false, SubtitleOrigin::Translated, QStringLiteral("openai-gpt")));
    // Saved as an original too, but supplied by the platform. Saving "en" below removes the
    // recognized "ja", whereas this track stays in the list and only loses its isOriginal flag.
    film.save(content(QStringLiteral("fr"), true, SubtitleOrigin::Platform));

    SubtitleTrackContent english = content(QStringLiteral("en"), true, SubtitleOrigin::Recognized);
    // One speaker for each of the two cues. Two distinct numbers give a speakerCount of 2 and a
    // speaker map on disk.
    english.speakers = QList<qint64>{0, 1};
    const SubtitleTrack saved = film.save(english);
    film.flush();
    EXPECT_EQ(ids(film.item), (QStringList{QStringLiteral("zh#openai-gpt"), QStringLiteral("fr"), QStringLiteral("en")}));
    EXPECT_FALSE(QFile::exists(film.file(QStringLiteral("video.ja.srt"))));
    EXPECT_EQ(saved.speakerCount, 2);
    EXPECT_TRUE(SpeakerMap::load(film.item->folderPath()));
    for (const SubtitleTrack &track : film.item->subtitleTracks()) {
        EXPECT_EQ(track.isOriginal, track.languageCode == QLatin1String("en")) << track.id().toStdString();
        // Only the machine translation is marked, since the text it belongs to was replaced. The
        // platform's "fr" does not depend on that text and stays unmarked.
        EXPECT_EQ(track.needsUpdate.value_or(false), track.languageCode == QLatin1String("zh"));
    }
    EXPECT_EQ(SRTCodec::parseFile(film.file(QStringLiteral("video.en.srt"))), cues(QStringLiteral("en")));
    EXPECT_EQ(film.recordOnDisk(film.item).subtitles, film.item->subtitleTracks());

    // Both cues have speaker 3, which makes one distinct speaker. The count must then be absent,
    // and the map from the save before must be deleted rather than left behind.
    english.speakers = QList<qint64>{3, 3};
    film.save(english); // one speaker: no map
    film.flush();
    EXPECT_FALSE(QFile::exists(film.file(QStringLiteral("video.speakers.json"))));
    EXPECT_FALSE(film.item->track(QStringLiteral("en"))->speakerCount);
}

TEST(SubtitleFiles, SavingATrackNeverOverwritesAnotherTracksFile)
{
    Film film;
    // A translation that an older scheme left under the plain language name.
    SubtitleTrack legacy{QStringLiteral("en"), QStringLiteral("deepl"), false, QStringLiteral("video.en.srt"), 2};
    legacy.origin = SubtitleOrigin::Translated;
    // Setting the list directly bypasses the service, so the file has to be written separately
    // below.
    film.item->setSubtitleTracks({legacy});
    writeFile(film.file(QStringLiteral("video.en.srt")), "translated text");
    const SubtitleTrack original = film.save(content(QStringLiteral("en"), true, SubtitleOrigin::Recognized));
    film.flush();
    // Both tracks have the language "en" but different ids, "en#deepl" and "en", so the new one
    // does not replace the old one. It has to take another file name, and both entries remain.
    EXPECT_NE(original.fileName, QStringLiteral("video.en.srt"));
    EXPECT_EQ(readFile(film.file(QStringLiteral("video.en.srt"))), QByteArray("translated text"));
    EXPECT_EQ(film.item->subtitleTracks().size(), 2);
}

TEST(SubtitleFiles, RemovingTheOriginalKeepsOnlyPlatformTranslations)
{
    Film film;
    SubtitleTrackContent original = content(QStringLiteral("en"), true, SubtitleOrigin::Recognized);
    original.speakers = QList<qint64>{1, 2};
    film.save(original);
    film.save(content(QStringLiteral("zh"), false, SubtitleOrigin::Translated, QStringLiteral("m")));
    film.save(content(QStringLiteral("de"), false, SubtitleOrigin::Platform));
    // Removing the original takes along the translation made from it, with its file, and the
    // speaker map. The "de" track came from the platform and stands on its own.
    film.service->removeSubtitleTracks(*film.item->originalTrack(), film.item);
    film.flush();
    EXPECT_EQ(ids(film.item), QStringList{QStringLiteral("de")});
    EXPECT_FALSE(QFile::exists(film.file(QStringLiteral("video.en.srt"))));
    EXPECT_FALSE(QFile::exists(film.file(QStringLiteral("video.zh.m.srt"))));
    EXPECT_FALSE(QFile::exists(film.file(QStringLiteral("video.speakers.json"))));
    EXPECT_TRUE(QFile::exists(film.file(QStringLiteral("video.de.srt"))));
}

TEST(SubtitleFiles, TheSpeakerMapGoesOnlyWithTheOriginalAndNoFileOutsideTheFolder)
{
    Film film;
    SubtitleTrackContent original = content(QStringLiteral("en"), true, SubtitleOrigin::Recognized);
    original.speakers = QList<qint64>{1, 2};
    film.save(original);
    // What "item.json" may carry: a translation claiming speakers, a name leading out of the folder.
    SubtitleTrack claims{QStringLiteral("zh"), {}, false, QStringLiteral("video.zh.srt"), 2};
    claims.origin = SubtitleOrigin::Translated;
    claims.speakerCount = 2;
    SubtitleTrack escapes{QStringLiteral("ja"), {}, false, QStringLiteral("../outside.srt"), 2};
    escapes.origin = SubtitleOrigin::Translated;
    // Edited into the list directly, so the service meets these entries as it would after reading
    // them from a record.
    film.item->editSubtitleTracks([&](QList<SubtitleTrack> &tracks) { tracks << claims << escapes; });
    writeFile(film.file(QStringLiteral("video.zh.srt")), "zh");
    // Resolves to a file next to the item's folder, the same one that the "../outside.srt" entry
    // leads to.
    const QString outside = film.item->folderPath() + QStringLiteral("/../outside.srt");
    writeFile(outside, "not ours");
    film.flush();
    // Makes sure the map is there first; otherwise the check that it outlives the removals could
    // not tell anything.
    ASSERT_TRUE(QFile::exists(film.file(QStringLiteral("video.speakers.json"))));

    film.service->removeSubtitleTracks(claims, film.item);
    film.service->removeSubtitleTracks(escapes, film.item);
    film.flush();
    EXPECT_FALSE(QFile::exists(film.file(QStringLiteral("video.zh.srt"))));
    // The removed translation had a speakerCount of 2, but the map belongs to the original track,
    // which is still present.
    EXPECT_TRUE(QFile::exists(film.file(QStringLiteral("video.speakers.json"))));
    // The entry leaves the list, as the empty list at the end confirms, but the file its name
    // points to stays untouched.
    EXPECT_EQ(readFile(outside), QByteArray("not ours"));

    film.service->removeSubtitleTracks(*film.item->originalTrack(), film.item);
    film.flush();
    EXPECT_FALSE(QFile::exists(film.file(QStringLiteral("video.speakers.json"))));
    EXPECT_TRUE(film.item->subtitleTracks().isEmpty());
}

TEST(SubtitleFiles, ExportsSrtAndAss)
{
    Film film;
    film.save(content(QStringLiteral("en"), true, SubtitleOrigin::Recognized));
    film.save(content(QStringLiteral("zh"), false, SubtitleOrigin::Translated));
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("exports"));
    // The first id is the primary line and the second the one below it, hence "zh 1" above "en 1"
    // in the exported cue.
    const SubtitleSelection both{QStringLiteral("zh"), QStringLiteral("en")};
    await(film.service->exportSubtitles(film.item, both, SubtitleFileFormat::Srt, folder + QStringLiteral("/out.srt")));
    const QList<SubtitleCue> exported = SRTCodec::parseFile(folder + QStringLiteral("/out.srt"));
    ASSERT_EQ(exported.size(), 2);
    EXPECT_EQ(exported[0].text, QStringLiteral("zh 1\nen 1"));
    await(film.service->exportSubtitles(film.item, both, SubtitleFileFormat::Ass, folder + QStringLiteral("/out.ass")));
    EXPECT_TRUE(readFile(folder + QStringLiteral("/out.ass")).contains("PlayResY: 1080"));

    // No track has the id "ko", so there is nothing to write. The export must throw before it
    // leaves a file behind.
    const SubtitleSelection none{QStringLiteral("ko"), std::nullopt};
    try {
        await(film.service->exportSubtitles(film.item, none, SubtitleFileFormat::Srt, folder + QStringLiteral("/none.srt")));
        // Reached only if the export did not throw; FAIL() also returns from the test.
        FAIL();
    } catch (const LibraryError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("没有可导出的字幕"));
    }
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/none.srt")));
}
