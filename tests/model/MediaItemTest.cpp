/*
 * Checks the live media item: which setters emit signals, how it converts to and from its record,
 * and what it derives from its fields, such as the video's location, resume state and track
 * lookups. Most tests change one item step by step, so later checks build on earlier assignments.
 * The last test covers ownership across threads, where the item must be destroyed on the thread it
 * lives on.
 */
#include "model/MediaItem.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>

using namespace pelko;

namespace {

// The file name is built from code and variant, so "ja" with "v" gives "video.ja.v.srt".
SubtitleTrack track(const char *code, bool original, std::optional<QString> variant = {})
{
    return {code, variant, original, SubtitleTrack::makeFileName(code, variant), 1, {}, {}, {}, {}, {}};
}

// The folder is just a path for comparing URLs; it is not created.
std::unique_ptr<MediaItem> film()
{
    return std::make_unique<MediaItem>(QUuid::createUuid(), "Film", std::nullopt, QUrl::fromLocalFile("/lib/Film"),
                                       QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
}

} // namespace

TEST(MediaItem, NotifiesOnlyRealChanges)
{
    auto item = film();
    QSignalSpy title(item.get(), &MediaItem::titleChanged);
    QSignalSpy duration(item.get(), &MediaItem::durationChanged);
    QSignalSpy tracks(item.get(), &MediaItem::subtitleTracksChanged);
    QSignalSpy missing(item.get(), &MediaItem::isVideoMissingChanged);

    item->setTitle("Film");
    EXPECT_EQ(title.count(), 0);
    item->setTitle("Other");
    EXPECT_EQ(title.count(), 1);
    // NaN is not equal to itself, so the second assignment is seen as a change as well.
    item->setDuration(std::numeric_limits<double>::quiet_NaN());
    item->setDuration(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(duration.count(), 2) << "NaN always counts as a change";

    item->editSubtitleTracks([](QList<SubtitleTrack> &list) { list.append(track("en", true)); });
    // An edit always notifies, even if the callback touches nothing, because the list is not
    // compared afterwards. setSubtitleTracks() below does compare and stays quiet for an equal
    // list.
    item->editSubtitleTracks([](QList<SubtitleTrack> &) {});
    EXPECT_EQ(tracks.count(), 2);
    item->setSubtitleTracks(item->subtitleTracks());
    EXPECT_EQ(tracks.count(), 2);

    item->setIsVideoMissing(true);
    // The name was already absent, yet assigning it clears the missing flag. That is the second
    // signal, after the one for setting it; the repeat below finds the flag clear and emits
    // nothing.
    item->setVideoFileName(std::nullopt);
    EXPECT_FALSE(item->isVideoMissing()) << "assigning a video name, even the same, clears the flag";
    EXPECT_EQ(missing.count(), 2);
    item->setVideoFileName(std::nullopt);
    EXPECT_EQ(missing.count(), 2);
}

TEST(MediaItem, RecordRoundTripAndApplyingItsOwnRecordIsQuiet)
{
    MediaItemRecord record;
    record.id = QUuid::createUuid();
    record.title = "T";
    record.sourceURL = "https://youtu.be/x";
    record.video = "video.mp4";
    record.subtitles = {track("en", true)};
    record.clips = {Clip{QUuid::createUuid(), "c", 1, 2, 0.5}};
    record.playbackPosition = 30;
    record.createdAt = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    MediaItem item(record, QUrl::fromLocalFile("/lib/T"));
    EXPECT_EQ(item.record(), record);
    EXPECT_EQ(item.source(), MediaSource::YouTube);
    EXPECT_FALSE(item.record().suggestions) << "no suggestions leaves the key absent";

    // Set before the spy is attached, so the single signal counted below is apply() clearing the
    // flag. The fields themselves are equal and must stay quiet.
    item.setIsVideoMissing(true);
    int changes = 0;
    // The signals can share one list because their member pointers have the same type; a signal
    // with other parameters would not fit in here.
    for (const auto signal : {&MediaItem::titleChanged, &MediaItem::subtitleTracksChanged, &MediaItem::clipsChanged,
                              &MediaItem::playbackPositionChanged, &MediaItem::videoFileNameChanged,
                              &MediaItem::durationChanged, &MediaItem::sourceURLChanged, &MediaItem::clipSuggestionsChanged})
        QObject::connect(&item, signal, &item, [&changes] { ++changes; });
    QSignalSpy missing(&item, &MediaItem::isVideoMissingChanged);
    item.apply(record);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(missing.count(), 1);

    // The record has no suggestions, and apply() takes that as an empty list instead of keeping
    // the ones the item has.
    item.setClipSuggestions({ClipSuggestion{}});
    item.apply(record);
    EXPECT_TRUE(item.clipSuggestions().isEmpty());
}

TEST(MediaItem, WhereTheVideoIsAndWhetherItPlays)
{
    auto item = film();
    EXPECT_FALSE(item->videoURL());
    EXPECT_FALSE(item->hasPlayableVideo());
    EXPECT_FALSE(item->isAudioOnly());

    item->setVideoFileName(QString("video.mp4"));
    EXPECT_EQ(item->videoURL(), QUrl::fromLocalFile("/lib/Film/video.mp4"));
    EXPECT_FALSE(item->isAudioOnly());
    item->setLinkedVideoPath(QString("/media/a.m4a"));
    // The missing flag concerns the file in the item's folder. The linked path takes precedence
    // over "video.mp4", so the item still plays until the link itself is broken.
    item->setIsVideoMissing(true);
    EXPECT_EQ(item->videoURL(), QUrl::fromLocalFile("/media/a.m4a"));
    EXPECT_TRUE(item->hasPlayableVideo()) << "a linked film only cares about its link";
    EXPECT_TRUE(item->isAudioOnly());
    item->setIsLinkBroken(true);
    EXPECT_FALSE(item->hasPlayableVideo());

    for (const char *name : {"a.mp3", "b.m4a", "c.flac", "d.wav"}) {
        item->setLinkedVideoPath(QString(name).prepend("/m/"));
        EXPECT_TRUE(item->isAudioOnly()) << name;
    }
    // Anything not recognized as audio counts as video, including names with an unknown extension
    // or none.
    for (const char *name : {"a.mp4", "b.webm", "c.mkv", "d.mov", "e.ts", "noextension", "f.unknownext"}) {
        item->setLinkedVideoPath(QString(name).prepend("/m/"));
        EXPECT_FALSE(item->isAudioOnly()) << name;
    }
    item->setThumbnailFileName(QString("cover.jpg"));
    EXPECT_EQ(item->thumbnailURL(), QUrl::fromLocalFile("/lib/Film/cover.jpg"));
    EXPECT_EQ(item->folderPath(), "/lib/Film");
}

TEST(MediaItem, ResumeAndProgress)
{
    auto item = film();
    // The position must be past 5 s, and with a known duration more than 5 s must remain: 94.9 of
    // 100 leaves 5.1 and resumes, 95 does not. A duration of 0 means unknown, so only the first
    // rule applies and progress is 0. A position beyond the end gives progress 1 and nothing
    // remaining.
    const struct { double duration, position; bool resumable; double progress, remaining; } cases[] = {
        {0, 6, true, 0, 0}, {0, 5, false, 0, 0}, {100, 94.9, true, 0.949, 5.1}, {100, 95, false, 0.95, 5},
        {100, 120, false, 1, 0}};
    for (const auto &c : cases) {
        item->setDuration(c.duration);
        item->setPlaybackPosition(c.position);
        EXPECT_EQ(item->isResumable(), c.resumable) << c.duration << " " << c.position;
        EXPECT_NEAR(item->progress(), c.progress, 1e-9);
        EXPECT_NEAR(item->remainingTime(), c.remaining, 1e-9);
    }
}

TEST(MediaItem, TrackLookups)
{
    auto item = film();
    // Awkward on purpose of the lookups: a track whose code is the word "original", the same id
    // twice, and two tracks flagged as original.
    item->setSubtitleTracks({track("original", false), track("ja", false, QString("v")), track("en", true),
                             track("ja", false, QString("v")), track("fr", true)});
    // The word "original" leads to the first track flagged as such, even though another track has
    // it as its code.
    EXPECT_EQ(item->track("original")->languageCode, "en");
    EXPECT_EQ(item->track("ja#v")->fileName, "video.ja.v.srt");
    // An id includes the variant, so plain "ja" does not find "ja#v".
    EXPECT_FALSE(item->track("ja"));
    // The original comes first here although it is third in the item's list.
    EXPECT_EQ(item->orderedTracks().first().languageCode, "en");
    EXPECT_EQ(item->orderedTracks().size(), 4);
    EXPECT_EQ(item->nonOriginalTracks().size(), 3);
    EXPECT_EQ(item->subtitleFileURL(track("en", true)), QUrl::fromLocalFile("/lib/Film/video.en.srt"));
}

TEST(MediaItem, HasSubtitles)
{
    auto item = film();
    item->setSubtitleTracks({track("en", true)});
    EXPECT_TRUE(item->hasSubtitles("en"));
    // The original "en" also covers the regional "en-US". This does not extend to scripts:
    // "zh-Hans" does not cover "zh-Hant".
    EXPECT_TRUE(item->hasSubtitles("en-US"));
    EXPECT_FALSE(item->hasSubtitles("fr"));
    item->setSubtitleTracks({track("zh-Hans", true)});
    EXPECT_TRUE(item->hasSubtitles("zh-Hans"));
    EXPECT_FALSE(item->hasSubtitles("zh-Hant"));
    // The variant does not matter for this question, so "ja#openai-x" counts as "ja".
    item->setSubtitleTracks({track("ja", false, QString("openai-x"))});
    EXPECT_TRUE(item->hasSubtitles("ja"));
    EXPECT_FALSE(item->hasSubtitles("ja-JP")) << "without an original track only exact codes count";
}

TEST(MediaItem, ReleasedOnAnotherThreadIsDeletedOnItsOwn)
{
    MediaItem::Ptr item = MediaItem::create(QUuid::createUuid(), "x", std::nullopt, QUrl(), QDateTime());
    QPointer<MediaItem> watch(item.get());
    // The lambda takes over the only reference, so reset() releases the item on the worker thread.
    // It has to be mutable because reset() changes the captured pointer.
    std::unique_ptr<QThread> thread(QThread::create([held = std::move(item)]() mutable { held.reset(); }));
    thread->start();
    thread->wait();
    EXPECT_TRUE(watch) << "not torn down on the releasing thread";
    // The deletion was only posted to the item's own thread. No event loop runs in this test, so
    // the event is delivered by hand; the QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watch);
}
