#include "online/StreamSource.h"
#include "online/YtDlpDecodeError.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace pelko;

namespace {
const QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());
QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()); }
} // namespace

TEST(StreamSource, ASingleRecordIsTheVideoWithItsOwnSound)
{
    const StreamSource source = StreamSource::fromInfoJSON(R"({"url":"https://cdn/v.mp4","vcodec":"avc1.64001F",
        "acodec":"mp4a.40.2","width":1280,"height":720.5,"tbr":1234.5,"http_headers":{"User-Agent":"UA"}})", now);
    EXPECT_EQ(source.video.url, QUrl(QStringLiteral("https://cdn/v.mp4")));
    EXPECT_EQ(source.video.codec, QStringLiteral("avc1.64001F"));
    EXPECT_EQ(source.video.bitrate, 1234500);
    EXPECT_FALSE(source.audio.has_value());
    EXPECT_EQ(source.width, 1280);
    EXPECT_FALSE(source.height.has_value());
    EXPECT_EQ(source.headers.value(QStringLiteral("User-Agent")), QStringLiteral("UA"));
    EXPECT_EQ(source.expires, now.addSecs(3600));
}

TEST(StreamSource, RequestedFormatsGiveVideoAndAudio)
{
    const StreamSource source = StreamSource::fromInfoJSON(R"({"width":1,"height":2,
        "http_headers":{"Referer":"r"},
        "requested_formats":[
          {"url":"https://cdn/v?expire=1700000100","vcodec":"avc1","vbr":800,"width":1920,"height":1080,
           "http_headers":{"Referer":"r","X":5}},
          {"url":"https://cdn/a?deadline=1700000050","vcodec":"none","acodec":"mp4a.40.2","abr":128}]})", now);
    EXPECT_EQ(source.video.bitrate, 800000);
    ASSERT_TRUE(source.audio.has_value());
    EXPECT_EQ(source.audio->bitrate, 128000);
    EXPECT_EQ(source.width, 1920);
    EXPECT_EQ(source.height, 1080);
    EXPECT_EQ(source.headers, (QMap<QString, QString>{{QStringLiteral("Referer"), QStringLiteral("r")}}));
    EXPECT_EQ(source.expires, at(1700000050));
}

TEST(StreamSource, FailuresNameWhatIsWrong)
{
    const auto kindOf = [](const char *json) {
        try {
            StreamSource::fromInfoJSON(json, now);
        } catch (const StreamError &error) {
            return int(error.kind());
        }
        return -1;
    };
    EXPECT_EQ(kindOf("[1,2]"), int(StreamError::Kind::Unreadable));
    EXPECT_EQ(kindOf(R"({"requested_formats":[]})"), int(StreamError::Kind::NoPlayableFormat));
    EXPECT_EQ(kindOf(R"({"vcodec":"none","url":"https://a"})"), int(StreamError::Kind::NoPlayableFormat));
    EXPECT_EQ(kindOf(R"({"requested_formats":[{"vcodec":"avc1"},{"vcodec":"avc1","url":"https://b"}]})"),
              int(StreamError::Kind::NoPlayableFormat));
    EXPECT_THROW(StreamSource::fromInfoJSON("{", now), YtDlpDecodeError);

    const StreamSource noAudio = StreamSource::fromInfoJSON(
        R"({"requested_formats":[{"vcodec":"avc1","url":"https://v"},{"vcodec":"none","url":"https://a"}]})", now);
    EXPECT_FALSE(noAudio.audio.has_value());

    EXPECT_EQ(StreamError::http(403).userMessage(), QStringLiteral("HTTP 403"));
    EXPECT_EQ(StreamError::noIndex().userMessage(), QStringLiteral("这个视频不能分段播放"));
}

struct ExpiryCase {
    const char *url;
    std::optional<qint64> seconds;
};
class UrlExpiry : public ::testing::TestWithParam<ExpiryCase> {};

TEST_P(UrlExpiry, ReadsTheFirstExpiryItem)
{
    const std::optional<QDateTime> expiry = urlExpiry(QUrl(QString::fromUtf8(GetParam().url)));
    ASSERT_EQ(expiry.has_value(), GetParam().seconds.has_value()) << GetParam().url;
    if (expiry)
        EXPECT_EQ(*expiry, at(*GetParam().seconds));
}

INSTANTIATE_TEST_SUITE_P(Queries, UrlExpiry, ::testing::Values(
    ExpiryCase{"https://c/v?a=1&expire=1700000000", 1700000000},
    ExpiryCase{"https://c/v?deadline=1700000000.0", 1700000000},
    ExpiryCase{"https://c/v?expire=soon&deadline=1700000000", std::nullopt},
    ExpiryCase{"https://c/v?expire=inf", std::nullopt},
    ExpiryCase{"https://c/v?expire=nan", std::nullopt},
    ExpiryCase{"https://c/v?expire=%201700000000", std::nullopt},
    ExpiryCase{"https://c/v?expire", std::nullopt},
    ExpiryCase{"https://c/v", std::nullopt}));

TEST(StreamSource, SelectorLimitsTheHeightTwice)
{
    EXPECT_EQ(StreamSource::formatSelector(720),
              QStringLiteral("bv*[vcodec^=avc1][height<=?720][protocol=https]+ba[ext=m4a][protocol=https]/"
                             "b[vcodec^=avc1][height<=?720][protocol=https][acodec!=none]"));
}
