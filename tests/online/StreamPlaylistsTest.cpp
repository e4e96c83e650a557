#include "online/PlaylistLoader.h"
#include "online/SegmentIndex.h"
#include "online/StreamPlaylists.h"

#include "support/LoopbackServer.h"
#include "support/TestTask.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

QByteArray be(quint64 value, int width)
{
    QByteArray bytes(width, 0);
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xff);
    return bytes;
}

QByteArray box(const char *type, const QByteArray &payload, bool largeSize = false)
{
    if (largeSize)
        return be(1, 4) + type + be(16 + payload.size(), 8) + payload;
    return be(8 + payload.size(), 4) + type + payload;
}

struct Reference {
    quint32 length;
    quint32 ticks;
    bool hierarchical = false;
};

QByteArray sidx(int version, quint32 timescale, quint64 firstOffset, const QList<Reference> &refs, int declared = -1)
{
    QByteArray payload = be(version, 1) + be(0, 3) + be(1, 4) + be(timescale, 4);
    payload += version == 0 ? be(0, 4) + be(firstOffset, 4) : be(0, 8) + be(firstOffset, 8);
    payload += be(0, 2) + be(declared < 0 ? refs.size() : declared, 2);
    for (const Reference &r : refs)
        payload += be(r.length | (r.hierarchical ? 0x80000000u : 0), 4) + be(r.ticks, 4) + be(0x90000000u, 4);
    return box("sidx", payload);
}

const QByteArray ftyp = box("ftyp", QByteArray("isom\0\0\0\0", 8));
const QByteArray moov = box("moov", QByteArray(1234 - 16 - 8, 'm'));

TEST(SegmentIndex, ReadsTheInitSectionAndTheReferences)
{
    const QByteArray file = ftyp + moov + sidx(0, 1000, 10, {{500, 2000}, {700, 1500}});
    const SegmentIndex index = SegmentIndex::parse(file);
    EXPECT_EQ(index.initLength, 1234);
    const qint64 first = file.size() + 10;
    EXPECT_EQ(index.segments, (QList<SegmentIndex::Segment>{{first, 500, 2.0}, {first + 500, 700, 1.5}}));

    // 64-bit box sizes and a version 1 index read the same way.
    const QByteArray wide = ftyp + box("moov", QByteArray(100, 'm'), true) + sidx(1, 90000, 0, {{42, 180000}});
    const SegmentIndex v1 = SegmentIndex::parse(wide);
    EXPECT_EQ(v1.initLength, ftyp.size() + 116);
    EXPECT_EQ(v1.segments, (QList<SegmentIndex::Segment>{{wide.size(), 42, 2.0}}));

    // More references declared than the box holds: only the whole ones.
    const QByteArray shortBox = ftyp + moov + sidx(0, 1000, 0, {{500, 2000}}, 5);
    EXPECT_EQ(SegmentIndex::parse(shortBox).segments.size(), 1);
}

TEST(SegmentIndex, RefusesEveryFileWithoutAUsableIndex)
{
    QByteArray claimsMore = ftyp + moov + sidx(0, 1000, 0, {{500, 2000}});
    claimsMore += QByteArray(24, 'x'); // bytes after the box must not be read as references
    QByteArray overlong = claimsMore;
    overlong.replace(ftyp.size() + moov.size(), 4, be(8 + 24, 4)); // the sidx box says it is too short
    const QList<std::pair<const char *, QByteArray>> cases{
        {"too short", QByteArray(7, 0)},
        {"size below eight", be(4, 4) + "moov"},
        {"sidx before moov", ftyp + sidx(0, 1000, 0, {{1, 1}}) + moov},
        {"no sidx", ftyp + moov},
        {"sidx past the bytes", (ftyp + moov + sidx(0, 1000, 0, {{1, 1}})).chopped(4)},
        {"timescale zero", ftyp + moov + sidx(0, 0, 0, {{1, 1}})},
        {"no references", ftyp + moov + sidx(0, 1000, 0, {})},
        {"hierarchical reference", ftyp + moov + sidx(0, 1000, 0, {{1, 1, true}})},
        {"fields beyond the box's own size", overlong},
        {"offset overflow", ftyp + moov + sidx(1, 1000, quint64(1) << 63, {{1, 1}})},
    };
    for (const auto &[name, bytes] : cases)
        EXPECT_THROW(SegmentIndex::parse(bytes), StreamError) << name;
}

TEST(StreamPlaylists, MediaPlaylistAddressesTheRemoteFileByByteRange)
{
    const SegmentIndex index{1234, {{2000, 500, 2.0}, {2500, 700, 5.005}}};
    EXPECT_EQ(StreamPlaylists::mediaPlaylist(QUrl("https://cdn.example/v id.mp4?sig=a b"), index),
              "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-INDEPENDENT-SEGMENTS\n"
              "#EXT-X-TARGETDURATION:6\n"
              "#EXT-X-MAP:URI=\"https://cdn.example/v%20id.mp4?sig=a%20b\",BYTERANGE=\"1234@0\"\n"
              "#EXTINF:2.000,\n#EXT-X-BYTERANGE:500@2000\nhttps://cdn.example/v%20id.mp4?sig=a%20b\n"
              "#EXTINF:5.005,\n#EXT-X-BYTERANGE:700@2500\nhttps://cdn.example/v%20id.mp4?sig=a%20b\n"
              "#EXT-X-ENDLIST\n");
    EXPECT_TRUE(StreamPlaylists::mediaPlaylist(QUrl("https://c/v"), {1, {{0, 1, 5.0}}}).contains("#EXT-X-TARGETDURATION:5\n"));
    // Quotes and line breaks never reach a playlist line.
    for (const char *hostile : {"https://c/a\"b", "https://c/a\nb", "https://c/a%0Ab"})
        EXPECT_FALSE(StreamPlaylists::playlistURL(QUrl(hostile)).contains(QRegularExpression("[\"\\n\\r]"))) << hostile;
}

TEST(StreamPlaylists, MasterPlaylistNamesTheAudioGroupOnlyWithAnAudioTrack)
{
    StreamSource source;
    source.video = {QUrl("https://c/v.mp4"), "avc1.64001F", std::nullopt};
    source.width = 1280;
    EXPECT_EQ(StreamPlaylists::masterPlaylist(source),
              "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-INDEPENDENT-SEGMENTS\n"
              "#EXT-X-STREAM-INF:BANDWIDTH=4000000,CODECS=\"avc1.64001F\"\nvideo.m3u8\n");
    source.height = 720;
    source.video.bitrate = 1000000;
    source.audio = StreamSource::Track{QUrl("https://c/a.m4a"), "mp4a.40.2", 128000};
    EXPECT_EQ(StreamPlaylists::masterPlaylist(source),
              "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-INDEPENDENT-SEGMENTS\n"
              "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"sound\",NAME=\"sound\",DEFAULT=YES,AUTOSELECT=YES,URI=\"audio.m3u8\"\n"
              "#EXT-X-STREAM-INF:BANDWIDTH=1128000,AUDIO=\"sound\",CODECS=\"avc1.64001F,mp4a.40.2\",RESOLUTION=1280x720\n"
              "video.m3u8\n");
}

TEST(StreamPlaylists, FetchesTheIndexWithTheSitesHeadersAndReportsHttpFailures)
{
    test::LoopbackServer server;
    const QByteArray file = ftyp + moov + sidx(0, 1000, 0, {{100, 1000}}) + QByteArray(100, 'd');
    server.route("/v.mp4", test::HttpResponse::file(file).withHeader("Accept-Ranges", "bytes"));
    server.route("/gone.mp4", test::HttpResponse::text(403, "no"));

    StreamSource source;
    source.video = {server.url("/v.mp4"), "avc1", std::nullopt};
    source.headers = {{"Referer", "https://site.example/"}, {"Range", "bytes=5-6"}};
    const StreamPlaylists::PlaylistSet set = test::await(StreamPlaylists::write(source, {}));
    EXPECT_EQ(set.keys(), (QStringList{"master.m3u8", "video.m3u8"}));
    EXPECT_TRUE(set["video.m3u8"].contains("#EXT-X-BYTERANGE:100@" + QString::number(file.size() - 100)));
    const QList<test::HttpRequest> requests = server.requestsTo("/v.mp4");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("range"), "bytes=0-262143");
    EXPECT_EQ(requests[0].header("referer"), "https://site.example/");

    source.audio = StreamSource::Track{server.url("/gone.mp4"), "mp4a", std::nullopt};
    try {
        test::await(StreamPlaylists::write(source, {}));
        ADD_FAILURE() << "a 403 must fail";
    } catch (const StreamError &error) {
        EXPECT_EQ(error.kind(), StreamError::Kind::Http);
        EXPECT_EQ(error.httpStatus(), 403);
    }
}

TEST(StreamPlaylists, ReadsOnlyTheStartFromAServerThatIgnoresTheRange)
{
    // The whole "file" again and again, without end: only its start may be read.
    test::LoopbackServer server;
    const QByteArray file = ftyp + moov + sidx(0, 1000, 0, {{100, 1000}}) + QByteArray(100, 'd');
    test::HttpResponse endless = test::HttpResponse::file(file);
    endless.generatedBodyBytes = 1LL << 40;
    endless.chunked = true;
    endless.bytesPerSecond = 32 * 1024 * 1024;
    server.route("/v.mp4", endless);

    StreamSource source;
    source.video = {server.url("/v.mp4"), "avc1", std::nullopt};
    CancelSource watchdog;
    QTimer::singleShot(5000, [&] { watchdog.cancel(); });
    try {
        const StreamPlaylists::PlaylistSet set = test::await(StreamPlaylists::write(source, watchdog.token()));
        EXPECT_TRUE(set["video.m3u8"].contains("#EXT-X-BYTERANGE:100@" + QString::number(file.size() - 100)));
    } catch (const std::exception &error) {
        ADD_FAILURE() << "the index was not read from the start: " << error.what();
    }
}

TEST(PlaylistLoader, ServesItsPlaylistsOnlyUnderItsToken)
{
    PlaylistLoader loader({{"master.m3u8", "#EXTM3U\nmaster\n"}, {"video.m3u8", "#EXTM3U\nvideo\n"}});
    QNetworkAccessManager network;
    auto fetch = [&](const QUrl &url, QByteArray range = {}) {
        QNetworkRequest request(url);
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        EXPECT_TRUE(done.wait(5000));
        return std::pair{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    };
    EXPECT_EQ(loader.masterURL().host(), "127.0.0.1");
    EXPECT_EQ(fetch(loader.masterURL()), (std::pair{200, QByteArray("#EXTM3U\nmaster\n")}));
    EXPECT_EQ(fetch(loader.url("video.m3u8"), "bytes=100-199"), (std::pair{200, QByteArray("#EXTM3U\nvideo\n")}));
    QUrl wrongToken = loader.masterURL();
    wrongToken.setPath("/0123456789abcdef0123456789abcdef/master.m3u8");
    EXPECT_EQ(fetch(wrongToken).first, 404);
    EXPECT_EQ(fetch(loader.url("audio.m3u8")).first, 404);
    QUrl bare = loader.masterURL();
    bare.setPath("/master.m3u8");
    EXPECT_EQ(fetch(bare).first, 404);
}

} // namespace
