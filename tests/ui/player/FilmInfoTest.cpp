/*
 * Checks the texts, facts, questions and jobs that FilmInfo derives from a film, and how
 * HighlightSpans places clips along a bar. Films are built directly, without a library, window or
 * running pipeline, and the results are compared with the exact wording users see. Rows are found
 * by their Chinese label, so changing a label breaks the lookups as well as the direct
 * comparisons. The questions are only built here, never shown, so one film can serve several
 * cases.
 */
#include "FilmInfo.h"

#include "model/MediaItem.h"
#include "pipeline/PipelineJob.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

// Makes a film titled F over a folder that exists on disk, so a test can write files into it. The
// source is its web address, or nullopt for a film without one; tests set everything else
// themselves.
MediaItem::Ptr film(std::optional<QString> source)
{
    return MediaItem::create(QUuid::createUuid(), "F", source, QUrl::fromLocalFile(test::TestEnvironment::makeFolder("film")),
                             QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC));
}

TEST(FilmInfo, HeaderLineNamesSourceUploaderAndLength)
{
    auto item = film(QString("https://www.youtube.com/watch?v=1"));
    item->setUploader(QString("Some Channel"));
    // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds, shown as 1:02:05.
    item->setDuration(3725);
    EXPECT_EQ(FilmInfo::metaLine(*item), QString::fromUtf8("YOUTUBE · SOME CHANNEL · 1:02:05"));
    // A missing uploader and a length of 0 drop out together with their separators, leaving the
    // site name alone.
    item->setUploader(std::nullopt);
    item->setDuration(0);
    EXPECT_EQ(FilmInfo::metaLine(*item), "YOUTUBE");
}

TEST(FilmInfo, LinksOnlyWebSourcesAndListsTracksOrNone)
{
    struct Source {
        const char *url;
        bool linked;
        const char *shown;
    };
    // Only http and https sources become links, shown as the bare host with an arrow. Other
    // schemes keep their full text and get an empty link, so a click cannot open them.
    for (const Source &s : {Source{"https://www.bilibili.com/video/BV1", true, "www.bilibili.com ↗"},
                            Source{"http://example.org/a", true, "example.org ↗"},
                            Source{"javascript:alert(1)", false, "javascript:alert(1)"},
                            Source{"file:///etc/passwd", false, "file:///etc/passwd"}}) {
        auto item = film(QString(s.url));
        std::optional<FilmInfo::Fact> row;
        for (const FilmInfo::Fact &fact : FilmInfo::facts(*item)) {
            if (fact.label == QString::fromUtf8("来源"))
                row = fact;
            // These films have no tracks, so the subtitle row must say there are none.
            if (fact.label == QString::fromUtf8("字幕"))
                EXPECT_EQ(fact.value, QString::fromUtf8("无"));
        }
        // Stops here if the source row is missing, since row is dereferenced below.
        ASSERT_TRUE(row) << s.url;
        EXPECT_EQ(!row->link.isEmpty(), s.linked) << s.url;
        EXPECT_EQ(row->value, QString::fromUtf8(s.shown)) << s.url;
    }
}

// What the film's file holds that its tracks do not: picture subtitles the player cannot draw,
// text streams left out; a download's site tracks are not counted against its file.
TEST(FilmInfo, SaysWhichSubtitlesOfTheFileTheFilmDoesNotShow)
{
    SubtitleTrack embedded{"en", {}, true, "video.en.srt", 3};
    embedded.origin = SubtitleOrigin::Platform;
    // The count holds the file's text streams, then its picture streams. Text streams left out are
    // the first number less the tracks already taken in: {33, 0} with one track gives 32, {1, 2}
    // with one track gives 0 and reports just the 2 pictures. The download has {2, 0} and no
    // tracks, yet gets no row because it has a web source.
    const struct {
        const char *film;
        std::optional<QString> source;
        QList<SubtitleTrack> tracks;
        FilmInfo::EmbeddedCount count;
        const char *note; // nullptr: no row
    } table[] = {
        {"all taken in", std::nullopt, {embedded}, {1, 0}, nullptr},
        {"pictures", std::nullopt, {embedded}, {1, 2}, "2 条图形字幕无法显示"},
        {"left out", std::nullopt, {embedded}, {33, 0}, "32 条文字字幕未加入"},
        {"both", std::nullopt, {}, {1, 1},
         "1 条文字字幕未加入；1 条图形字幕无法显示"},
        {"download", QString("https://videos.example/1"), {}, {2, 0}, nullptr},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.film);
        auto item = film(row.source);
        item->setSubtitleTracks(row.tracks);
        std::optional<QString> shown;
        for (const FilmInfo::Fact &fact : FilmInfo::facts(*item, row.count)) {
            if (fact.label == QString::fromUtf8("内嵌"))
                shown = fact.value;
        }
        // Compares optionals, so a row that should be absent fails the test even if its text were
        // empty.
        EXPECT_EQ(shown, row.note ? std::optional<QString>(QString::fromUtf8(row.note)) : std::nullopt);
        // Without a count the row must be left out altogether, not shown as zero.
        for (const FilmInfo::Fact &fact : FilmInfo::facts(*item))
            EXPECT_NE(fact.label, QString::fromUtf8("内嵌")) << "not counted yet";
    }
}

TEST(FilmInfo, ShowsTheFileSizeAndRevealsTheVideoWhileItCanPlay)
{
    auto item = film(std::nullopt);
    // With no video file set, the folder is what gets revealed.
    EXPECT_EQ(FilmInfo::revealTarget(*item), item->folderPath());
    QFile video(item->folderPath() + "/video.mp4");
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    video.write(QByteArray(2048, 'v'));
    video.close();
    // The file is written before its name is set, so the film never points at a video that is not
    // there.
    item->setVideoFileName(QString("video.mp4"));
    EXPECT_EQ(FilmInfo::revealTarget(*item), item->folderPath() + "/video.mp4");
    const QList<FilmInfo::Fact> facts = FilmInfo::facts(*item);
    ASSERT_FALSE(facts.isEmpty());
    // Size leads the list and location closes it; the rows between them are not fixed here.
    EXPECT_EQ(facts.first().label, QString::fromUtf8("大小"));
    EXPECT_EQ(facts.last().label, QString::fromUtf8("位置"));
}

} // namespace

#include "HighlightSpans.h"

namespace {

TEST(HighlightSpans, PlacesHighlightsAlongTheBarClippedToTheFilm)
{
    // The last two numbers are start and end in seconds. Of a 100-second film, 10 to 30 gives
    // start 0.1 and width 0.2, and 90 to 120 is cut at 100, giving width 0.1. The third ends
    // before it starts, so it is dropped and two spans remain.
    const QList<ClipSuggestion> highlights{{QUuid::createUuid(), 1, "a", "", 10, 30},
                                           {QUuid::createUuid(), 2, "b", "", 90, 120},
                                           {QUuid::createUuid(), 3, "c", "", 50, 40}};
    const QList<HighlightSpans::Span> spans = HighlightSpans::layout(highlights, 100);
    ASSERT_EQ(spans.size(), 2);
    EXPECT_DOUBLE_EQ(spans[0].start, 0.1);
    EXPECT_DOUBLE_EQ(spans[0].width, 0.2);
    EXPECT_NEAR(spans[1].width, 0.1, 1e-12); // clipped at the end
    EXPECT_EQ(spans[1].number, 2);
    // A length of 0 or NaN gives nothing to measure against, so no spans come back instead of
    // infinite or NaN positions.
    EXPECT_TRUE(HighlightSpans::layout(highlights, 0).isEmpty());
    EXPECT_TRUE(HighlightSpans::layout(highlights, NAN).isEmpty());
}

} // namespace

TEST(FilmInfo, DeletingTracksAsksFirstAndNamesEveryTrackThatGoes)
{
    auto item = film(QString("https://www.youtube.com/watch?v=1"));
    const SubtitleTrack original{"en", std::nullopt, true, "en.srt", 10, SubtitleOrigin::Recognized};
    const SubtitleTrack translation{"zh", std::nullopt, false, "zh.srt", 10, SubtitleOrigin::Translated};
    const SubtitleTrack platform{"ja", std::nullopt, false, "ja.srt", 10, SubtitleOrigin::Platform};
    // Stored with the original last, while the message must still name English before Chinese.
    item->editSubtitleTracks([&](QList<SubtitleTrack> &tracks) { tracks = {platform, translation, original}; });
    struct Case {
        SubtitleTrack chosen;
        const char *label;
        const char *title;
        const char *message;
    };
    // Deleting the original takes its translation along, so the title counts 2 tracks and the
    // message names both. A translation or a platform track goes alone: the title names it, and
    // the message only says that it cannot be undone.
    for (const Case &c : {Case{original, "English（连同翻译）", "删除 2 条字幕？", "将删除：English、中文。删除后无法恢复。"},
                          Case{translation, "中文", "删除字幕“中文”？", "删除后无法恢复。"},
                          Case{platform, "日本語", "删除字幕“日本語”？", "删除后无法恢复。"}}) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FilmInfo::deleteTrackLabel(c.chosen), QString::fromUtf8(c.label));
        const Alert question = FilmInfo::deleteTracksQuestion(*item, c.chosen);
        EXPECT_EQ(question.title, QString::fromUtf8(c.title));
        EXPECT_EQ(question.message, QString::fromUtf8(c.message));
        // Checked before buttons[0] is read below.
        ASSERT_EQ(question.buttons.size(), 2);
        EXPECT_EQ(question.buttons[0].role, AlertButton::Role::Destructive);
        EXPECT_EQ(AlertPresenter::cancelId(question), "cancel");
    }
}

TEST(FilmInfo, DeletingTheFilmAsksWhetherToTrashOrDeleteForGood)
{
    struct Case {
        std::optional<QString> linkedPath;
        const char *message;
    };
    // With a linked video the message lists only cover and subtitles as the folder's contents and
    // adds that the original file is not touched; otherwise the video is listed too.
    for (const Case &c : {Case{std::nullopt, "影片文件夹（视频、封面和字幕）会移到回收站，需要时可从回收站放回资料库。永久删除则无法恢复。"},
                          Case{QString("/srv/videos/a.mp4"), "影片文件夹（封面和字幕）会移到回收站，链接的原视频文件不受影响。永久删除则无法恢复。"}}) {
        auto item = film(std::nullopt);
        item->setTitle("夜航");
        item->setLinkedVideoPath(c.linkedPath);
        const Alert question = FilmInfo::deleteFilmQuestion(*item);
        EXPECT_EQ(question.title, QString::fromUtf8("将「夜航」移到回收站？"));
        EXPECT_EQ(question.message, QString::fromUtf8(c.message));
        QStringList buttons;
        // Joins id and text so that one comparison covers the order, the ids the answer is matched
        // by, and the wording.
        for (const AlertButton &button : question.buttons)
            buttons << button.id + "=" + button.text;
        EXPECT_EQ(buttons, QStringList({"trash=移到回收站", "permanent=永久删除", "cancel=取消"}));
        EXPECT_EQ(AlertPresenter::cancelId(question), "cancel");
        EXPECT_EQ(AlertPresenter::defaultId(question), "trash"); // Return, as on the wall
    }
}

namespace pelko {
namespace {

TEST(FilmInfoMore, TheOriginalsItemAndTheRegenerationJobFollowTheFilm)
{
    // No file is created at this path or at the linked one below, so the expected actions follow
    // from the film's fields and not from the disk.
    const MediaItem::Ptr film = MediaItem::create(QUuid::createUuid(), QStringLiteral("讲座"), std::nullopt,
                                                  QUrl::fromLocalFile(QDir::tempPath() + "/lecture"), QDateTime());
    // A film without a linked video offers no action; a working link offers copying into the
    // library, and a link marked broken offers finding the file again.
    EXPECT_EQ(FilmInfo::originalAction(*film), FilmInfo::OriginalAction::None);
    film->setLinkedVideoPath(QStringLiteral("/media/films/lecture.mp4"));
    EXPECT_EQ(FilmInfo::originalAction(*film), FilmInfo::OriginalAction::Copy);
    film->setIsLinkBroken(true);
    EXPECT_EQ(FilmInfo::originalAction(*film), FilmInfo::OriginalAction::Relocate);
    // The flag says whether a copy is under way, which changes the wording to a progress text.
    EXPECT_EQ(FilmInfo::copyIntoLibraryText(false), QString::fromUtf8("拷贝到资料库"));
    EXPECT_EQ(FilmInfo::copyIntoLibraryText(true), QString::fromUtf8("正在拷贝到资料库…"));

    struct Case {
        std::optional<QString> remote;
        std::optional<QUrl> expected;
    };
    // Text that does not parse as a URL must give no thumbnail address at all, the same as a film
    // without one, and not an invalid QUrl.
    for (const Case &c : {Case{QString("https://i.example.com/c.jpg"), QUrl("https://i.example.com/c.jpg")},
                          Case{QString("not a url at all %%"), std::nullopt}, Case{std::nullopt, std::nullopt}}) {
        film->setRemoteThumbnailURL(c.remote);
        const std::shared_ptr<PipelineJob> job = FilmInfo::regenerationJob(*film, QStringLiteral("ja"));
        EXPECT_EQ(job->title(), QStringLiteral("讲座"));
        EXPECT_EQ(job->mediaID(), film->id());
        // The job is one transcription in the language passed in, with the step's two other
        // settings left empty and no translation step after it.
        EXPECT_EQ(job->steps(), (QList<PipelineStep>{steps::Transcribe{"ja", std::nullopt, std::nullopt}}));
        EXPECT_EQ(job->thumbnailURL(), film->thumbnailURL());
        EXPECT_EQ(job->remoteThumbnailURL(), c.expected) << c.remote.value_or("none").toStdString();
    }
}

} // namespace
} // namespace pelko
