/*
 * Checks the path from a page's media report to what the browser offers the user. Reports are
 * first decoded into sightings, either from a map or from a prefixed console line, and malformed
 * ones are refused. Sightings are then reduced to a list of videos, and that list is finally
 * merged with the result of a separate probe into one detection state.
 */
#include "browser/BrowserDetection.h"
#include "browser/MediaSniffer.h"

#include <gtest/gtest.h>

using namespace pelko;
using Sighting = MediaSniffer::Sighting;
using Kind = Sighting::Kind;

namespace {

TEST(MediaSnifferDecode, TakesOnlyWellFormedWebReports)
{
    const QString frame = "https://page.test/f";
    // An invalid kind or url leaves its key out, but an invalid frame falls back to the normal
    // one. That is why the case with no frame builds its map by hand.
    const auto body = [&](QVariant kind, QVariant url, QVariant frameValue = QVariant()) {
        QVariantMap map;
        if (kind.isValid())
            map.insert("kind", kind);
        if (url.isValid())
            map.insert("url", url);
        map.insert("frame", frameValue.isValid() ? frameValue : QVariant(frame));
        return QVariant(map);
    };
    EXPECT_EQ(MediaSniffer::decode(body("hlsMaster", "https://cdn.test/m.m3u8?t=1")),
              (Sighting{Kind::HlsMaster, "https://cdn.test/m.m3u8?t=1", frame}));
    EXPECT_EQ(MediaSniffer::decode(body("drm", "")), (Sighting{Kind::Drm, "", frame}));
    // The address sent with a DRM report is dropped, so it yields the same sighting as an empty
    // one.
    EXPECT_EQ(MediaSniffer::decode(body("drm", "https://x.test/")), (Sighting{Kind::Drm, "", frame}));
    EXPECT_FALSE(MediaSniffer::decode(body("file", QVariant()))) << "a media report needs its address";
    // Kinds must match exactly: an unknown word, another letter case and a number are each
    // refused.
    EXPECT_FALSE(MediaSniffer::decode(body("video", "https://cdn.test/v.mp4")));
    EXPECT_FALSE(MediaSniffer::decode(body("HLS", "https://cdn.test/v.m3u8")));
    EXPECT_FALSE(MediaSniffer::decode(body(3, "https://cdn.test/v.m3u8")));
    EXPECT_FALSE(MediaSniffer::decode(body("file", "https://cdn.test/v.mp4", 7)));
    EXPECT_FALSE(MediaSniffer::decode(QVariant(QVariantMap{{"kind", "file"}, {"url", "https://cdn.test/v.mp4"}})))
        << "no frame";
    // Each address is tried as the media url and again as the frame, since both must pass the same
    // checks. The last one is the 17-character prefix plus maxAddressBytes letters, so it exceeds
    // the limit by 17.
    for (const QString &bad : {QString("blob:https://cdn.test/1"), QString("data:video/mp4;base64,AA"),
                               QString("file:///etc/passwd"), QString("pelko://import"), QString("/relative.mp4"),
                               QString("https://cdn.test/a\nb.mp4"), QString("https://cdn.test/a\x01.mp4"),
                               QString("https://cdn.test/") + QString(MediaSniffer::maxAddressBytes, 'a')}) {
        EXPECT_FALSE(MediaSniffer::decode(body("file", bad))) << qPrintable(bad.left(60));
        EXPECT_FALSE(MediaSniffer::decode(body("file", "https://cdn.test/v.mp4", bad))) << qPrintable(bad.left(60));
    }
    // JSON text is not parsed here; decode() wants a map, and text goes through
    // decodeConsoleMessage().
    EXPECT_FALSE(MediaSniffer::decode(QVariant("{\"kind\":\"file\"}")));
    EXPECT_FALSE(MediaSniffer::decode(QVariant(QVariantList{})));
}

TEST(MediaSnifferDecode, ConsoleReportsNeedTheShimsPrefix)
{
    const QString json = R"({"kind":"file","url":"https://cdn.test/v.mp4","frame":"https://page.test/"})";
    EXPECT_EQ(MediaSniffer::decodeConsoleMessage(QString::fromLatin1(MediaSniffer::consolePrefix) + json),
              (Sighting{Kind::File, "https://cdn.test/v.mp4", "https://page.test/"}));
    // The same JSON that passed above is refused without the prefix, so a page's ordinary console
    // output is not taken for a report.
    EXPECT_FALSE(MediaSniffer::decodeConsoleMessage(json));
    // With the prefix in place the rest must still be a JSON object: first a valid array, then
    // broken text.
    EXPECT_FALSE(MediaSniffer::decodeConsoleMessage(QString::fromLatin1(MediaSniffer::consolePrefix) + "[1,2]"));
    EXPECT_FALSE(MediaSniffer::decodeConsoleMessage(QString::fromLatin1(MediaSniffer::consolePrefix) + "{nope"));
}

struct VideosCase {
    const char *name;
    QList<Sighting> sightings;
    // Addresses in the exact order they should be offered.
    QStringList offered;
};

// The fixed frame address is what the test below expects back as each video's referer.
Sighting seen(Kind kind, const char *url) { return {kind, QString::fromLatin1(url), "https://page.test/"}; }

class MediaSnifferVideos : public ::testing::TestWithParam<VideosCase> {};

TEST_P(MediaSnifferVideos, OfferPlaylistsBeforeFilesAndMastersBeforeMediaPlaylists)
{
    const VideosCase &c = GetParam();
    QStringList offered;
    for (const FoundVideo &video : MediaSniffer::videos(c.sightings)) {
        offered.append(video.url);
        EXPECT_EQ(video.referer, QString("https://page.test/")) << c.name;
        EXPECT_FALSE(video.isGeneric);
    }
    // Compares order as well as content, and is the only check that counts when nothing is
    // offered, as the loop above then never runs.
    EXPECT_EQ(offered, c.offered) << c.name;
}

// In the first case files A and D vanish because playlists B and C exist. In the second, master M
// hides HLS playlist B but not the DASH one, giving M, C. An address seen both as a playlist and
// as a master is offered once.
INSTANTIATE_TEST_SUITE_P(Sightings, MediaSnifferVideos, ::testing::Values(
    VideosCase{"files give way to playlists", {seen(Kind::File, "A"), seen(Kind::Hls, "B"), seen(Kind::Dash, "C"), seen(Kind::File, "D")}, {"B", "C"}},
    VideosCase{"a master hides media playlists", {seen(Kind::Hls, "B"), seen(Kind::HlsMaster, "M"), seen(Kind::Dash, "C")}, {"M", "C"}},
    VideosCase{"the same master seen twice", {seen(Kind::Hls, "M"), seen(Kind::HlsMaster, "M")}, {"M"}},
    VideosCase{"one file once", {seen(Kind::File, "A"), seen(Kind::File, "A")}, {"A"}},
    VideosCase{"a DRM request alone", {seen(Kind::Drm, "")}, {}},
    VideosCase{"nothing", {}, {}}));

TEST(BrowserDetectionMerge, ProbedFirstGenericOnlyWithoutSniffedMedia)
{
    FoundVideo generic;
    generic.url = "https://page.test/";
    generic.isGeneric = true;
    FoundVideo named;
    named.url = "https://cdn.test/m.m3u8";
    named.title = "片";
    const QList<Sighting> master{seen(Kind::HlsMaster, "https://cdn.test/m.m3u8"), seen(Kind::Dash, "https://cdn.test/d.mpd")};

    // No probe result means the probe is still running, whereas an empty list means it ended
    // without a find. With nothing sniffed, the first gives Searching and the second None.
    EXPECT_EQ(BrowserDetection::merge(std::nullopt, {}).kind, BrowserDetection::Kind::Searching);
    EXPECT_EQ(BrowserDetection::merge(QList<FoundVideo>{}, {}).kind, BrowserDetection::Kind::None);
    EXPECT_EQ(BrowserDetection::merge(QList<FoundVideo>{}, {seen(Kind::Drm, "")}).kind, BrowserDetection::Kind::Protected);
    EXPECT_EQ(BrowserDetection::merge(QList<FoundVideo>{generic}, {seen(Kind::Drm, "")}).videos, QList<FoundVideo>{generic})
        << "a found video wins over DRM";
    // Four entries go in and two come out: the generic one gives way to sniffed media, and the
    // sniffed master shares its address with the probed video, which stays first. Only the DASH
    // address is added after it.
    const BrowserDetection merged = BrowserDetection::merge(QList<FoundVideo>{generic, named}, master);
    ASSERT_EQ(merged.kind, BrowserDetection::Kind::Found);
    // Stops the test on a wrong size, before the indexing below could read past the end.
    ASSERT_EQ(merged.videos.size(), 2);
    EXPECT_EQ(merged.videos[0], named);
    EXPECT_EQ(merged.videos[1].url, "https://cdn.test/d.mpd");
}

} // namespace
