/*
 * Feeds JSON texts straight into the decoders for yt-dlp's records and checks the videos found on
 * a page, the metadata of one video and the subtitle tracks chosen from its language keys. No
 * process or network is involved. A known key of the wrong type makes a decode throw, except for
 * subtitles, where it yields an empty list. The subtitle tests go from normalising a language
 * code, through choosing tracks for the original and preferred languages, to matching one language
 * against the available keys.
 */
#include "online/FoundVideo.h"
#include "online/PlatformSubtitleChoice.h"
#include "online/VideoMetadata.h"
#include "online/YtDlpDecodeError.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace pelko;

namespace {
// The address that was probed. The decoder falls back to it when a record has none, and compares
// records with it to recognise the page's own media.
const QString page = QStringLiteral("https://page.example/p");
}

TEST(FoundVideoProbe, ReadsEntriesOneLevelDeepFirstUrlWinning)
{
    // Of four entries two remain. The first takes webpage_url over url and its nested entries are
    // ignored, the third has no address, and the fourth repeats the first one's address, so the
    // earlier title "one" stays.
    const QList<FoundVideo> found = FoundVideo::decodeProbe(R"({"title":"page","entries":[
        {"webpage_url":"https://v/1","url":"ignored","title":"one","duration":12.5,"entries":[{"url":"https://deep"}]},
        {"url":"https://v/2"},
        {"title":"no url"},
        {"webpage_url":"https://v/1","title":"again"}]})", page);
    // An assertion, because the indexing below needs both elements.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0], (FoundVideo{QStringLiteral("https://v/1"), QStringLiteral("one"), 12.5, std::nullopt, std::nullopt, false}));
    EXPECT_EQ(found[1].url, QStringLiteral("https://v/2"));

    // An entries array makes the record a playlist even when it is empty, so the outer url is not
    // offered as a video.
    EXPECT_TRUE(FoundVideo::decodeProbe(R"({"title":"t","url":"https://x","entries":[]})", page).isEmpty());
}

TEST(FoundVideoProbe, ASingleRecordFallsBackToThePage)
{
    // Without any address of its own, the record stands for the probed page.
    const QList<FoundVideo> generic = FoundVideo::decodeProbe(R"({"title":"clip","extractor_key":"Generic"})", page);
    ASSERT_EQ(generic.size(), 1);
    EXPECT_EQ(generic[0].url, page);
    EXPECT_TRUE(generic[0].isGeneric);
    EXPECT_FALSE(generic[0].referer.has_value());

    // The extractor name is compared in exact case, so "generic" does not count as "Generic".
    EXPECT_FALSE(FoundVideo::decodeProbe(R"({"url":"https://u","extractor_key":"generic"})", page)[0].isGeneric);
    EXPECT_EQ(FoundVideo::decodeProbe(R"({"url":"https://u"})", page)[0].url, QStringLiteral("https://u"));
}

// Debian's yt-dlp reads a page's own <video> elements with its generic extractor: one as a
// single "HTML5MediaEmbed" record of the page, several as a "Generic" playlist whose entries
// all carry the page's address with the media's own in "url". Both are the page read
// generically, so the sniffed media take their place; entries stay one per media.
struct PageMediaCase {
    const char *what;
    const char *json;
    // Parallel to the generic list below: position i in both describes the i-th video found.
    QStringList urls;
    QList<bool> generic;
};

class FoundVideoPageMedia : public ::testing::TestWithParam<PageMediaCase> {};

TEST_P(FoundVideoPageMedia, ThePagesOwnMediaAreGenericAndOnePerMedia)
{
    const PageMediaCase &c = GetParam();
    const QList<FoundVideo> found = FoundVideo::decodeProbe(c.json, page);
    QStringList urls;
    QList<bool> generic;
    // Split into two lists so that a failure shows whether the addresses or the flags differ. A
    // wrong number of videos fails both comparisons.
    for (const FoundVideo &video : found) {
        urls << video.url;
        generic << video.isGeneric;
    }
    EXPECT_EQ(urls, c.urls) << c.what;
    EXPECT_EQ(generic, c.generic) << c.what;
}

// A single record keeps the page's address, but entries that share it take their media address, or
// the three would collapse into one as duplicates. A fragment such as "#x" is ignored when
// comparing with the page, yet stays in the result. Each entry is judged by itself: videos of
// another site inside a Generic playlist are not generic, and an entry for another page keeps that
// page's address.
INSTANTIATE_TEST_SUITE_P(Shapes, FoundVideoPageMedia, ::testing::Values(
    PageMediaCase{"one video element", R"j({"_type":"video","extractor_key":"HTML5MediaEmbed",
        "webpage_url":"https://page.example/p","url":"https://page.example/a.mp4","title":"p (1)"})j",
        {"https://page.example/p"}, {true}},
    PageMediaCase{"three video elements", R"j({"_type":"playlist","extractor_key":"Generic","webpage_url":"https://page.example/p",
        "entries":[
        {"extractor_key":"HTML5MediaEmbed","webpage_url":"https://page.example/p","url":"https://page.example/a.mp4"},
        {"extractor_key":"HTML5MediaEmbed","webpage_url":"https://page.example/p","url":"https://page.example/b.mp4"},
        {"extractor_key":"HTML5MediaEmbed","webpage_url":"https://page.example/p","url":"https://page.example/c.mp4"}]})j",
        {"https://page.example/a.mp4", "https://page.example/b.mp4", "https://page.example/c.mp4"}, {true, true, true}},
    PageMediaCase{"an entry of the page without a media address", R"j({"entries":[{"webpage_url":"https://page.example/p#x"}]})j",
        {"https://page.example/p#x"}, {true}},
    PageMediaCase{"embedded videos of a real site stay what they are", R"j({"extractor_key":"Generic","entries":[
        {"extractor_key":"Youtube","webpage_url":"https://video.example/watch?v=1","url":"https://video.example/watch?v=1"},
        {"ie_key":"Youtube","url":"https://video.example/watch?v=2"}]})j",
        {"https://video.example/watch?v=1", "https://video.example/watch?v=2"}, {false, false}},
    PageMediaCase{"another page's address is another video", R"j({"entries":[
        {"webpage_url":"https://page.example/q","url":"https://page.example/a.mp4"}]})j",
        {"https://page.example/q"}, {false}}));

TEST(FoundVideoProbe, MalformedKeysFailTheWholeDecode)
{
    // Covers wrong types, a thumbnail without url, a fractional width, a top level that is not an
    // object, and truncated JSON. The last case shows that one bad entry is not skipped but
    // discards all the others with it.
    for (const char *json : {R"({"duration":"12"})", R"({"entries":{}})", R"({"thumbnails":[{"width":3}]})",
                             R"({"thumbnails":[{"url":"u","width":3.5}]})", R"([1])", R"({"title":)",
                             R"({"entries":[{"title":1}]})"}) {
        EXPECT_THROW(FoundVideo::decodeProbe(json, page), YtDlpDecodeError) << json;
    }
    // An explicit null is treated like a missing key, not like a wrong type.
    EXPECT_NO_THROW(FoundVideo::decodeProbe(R"({"duration":null,"title":null,"entries":null})", page));
}

TEST(FoundVideoThumbnail, PrefersTheFirstAtLeast320Wide)
{
    const auto best = [](const char *json) { return FoundVideo::bestThumbnail(parseYtDlpObject(json)); };
    // The first is meant by width, not by place in the list: 320 is taken although 480 is listed
    // before it.
    EXPECT_EQ(best(R"({"thumbnails":[{"url":"a","width":120},{"url":"b","width":480},{"url":"c","width":320}]})"),
              QStringLiteral("c"));
    // When nothing reaches 320, the 240 wide one is still better than none.
    EXPECT_EQ(best(R"({"thumbnails":[{"url":"a","width":120},{"url":"b","width":240}]})"), QStringLiteral("b"));
    // Without widths to compare, the single thumbnail key goes before the list; if that is missing
    // too, the last of the list is used.
    EXPECT_EQ(best(R"({"thumbnail":"t","thumbnails":[{"url":"a"},{"url":"b"}]})"), QStringLiteral("t"));
    EXPECT_EQ(best(R"({"thumbnails":[{"url":"a"},{"url":"b"}]})"), QStringLiteral("b"));
    EXPECT_EQ(best(R"({})"), std::nullopt);
}

TEST(VideoMetadataDecode, FillsDefaultsAndFallbacks)
{
    // Subtitles given as an array instead of an object are tolerated and read as no subtitles.
    const VideoMetadata bare = VideoMetadata::decode(R"({"uploader":null,"channel":"chan","subtitles":["en"]})");
    // A record without an id gets a generated UUID, in upper case. Parsing it back gives a null
    // UUID if the text is malformed.
    EXPECT_FALSE(QUuid::fromString(bare.id).isNull());
    EXPECT_EQ(bare.id, bare.id.toUpper());
    EXPECT_EQ(bare.title, QStringLiteral("未命名视频"));
    EXPECT_EQ(bare.uploader, QStringLiteral("chan"));
    EXPECT_TRUE(bare.subtitleKeys.isEmpty());

    const VideoMetadata full = VideoMetadata::decode(R"({"id":"abc","title":"T","uploader":"up","channel":"c",
        "duration":61.5,"thumbnail":"th","webpage_url":"https://w","language":"en","extractor_key":"Youtube",
        "subtitles":{"zh-Hans":[{"ext":"vtt"}],"en":[],"de":[1,"x"]}})");
    EXPECT_EQ(full.id, QStringLiteral("abc"));
    EXPECT_EQ(full.uploader, QStringLiteral("up"));
    EXPECT_EQ(full.duration, 61.5);
    // The keys come out sorted, not in the order of the JSON. What a key holds is not examined, so
    // the empty "en" and the odd "de" are both listed.
    EXPECT_EQ(full.subtitleKeys, QStringList({QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("zh-Hans")}));
    EXPECT_EQ(VideoMetadata::decode(R"({"subtitles":"none"})").subtitleKeys, QStringList());

    // A wrong type is an error here; it is not replaced by a generated id as a missing one is.
    EXPECT_THROW(VideoMetadata::decode(R"({"id":5})"), YtDlpDecodeError);
    EXPECT_THROW(VideoMetadata::decode("not json"), YtDlpDecodeError);
}

struct NormalizeCase {
    const char *code;
    const char *normalized;
};
class NormalizeLanguage : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeLanguage, GivesTheFiledCode)
{
    EXPECT_EQ(normalizeSubtitleLanguage(QString::fromUtf8(GetParam().code)), QString::fromUtf8(GetParam().normalized));
}

// A region is dropped, except for Chinese, where it decides the script: CN gives zh-Hans, HK and
// TW give zh-Hant. A bare zh says nothing about the script and stays as it is. Case does not
// matter, empty parts before the language are skipped ("-EN" gives "en"), and a code made only of
// dashes comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Codes, NormalizeLanguage, ::testing::Values(
    NormalizeCase{"en-US", "en"}, NormalizeCase{"pt-BR", "pt"}, NormalizeCase{"yue", "yue"},
    NormalizeCase{"zh-CN", "zh-Hans"}, NormalizeCase{"zh-Hans-CN", "zh-Hans"}, NormalizeCase{"ZH-hk", "zh-Hant"},
    NormalizeCase{"zh-Hant-TW", "zh-Hant"}, NormalizeCase{"zh", "zh"}, NormalizeCase{"--", "--"},
    NormalizeCase{"", ""}, NormalizeCase{"-EN", "en"}));

struct ChoiceCase {
    std::vector<const char *> keys;
    const char *original; // nullptr: absent
    const char *preferred;
    // Order matters: the original language comes before the preferred one.
    std::vector<PlatformSubtitleChoice> expected;
};
class ChooseSubtitles : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseSubtitles, PicksOriginalThenPreferred)
{
    const ChoiceCase &c = GetParam();
    QStringList keys;
    for (const char *key : c.keys)
        keys << QString::fromUtf8(key);
    const auto original = c.original ? std::optional<QString>(QString::fromUtf8(c.original)) : std::nullopt;
    const QList<PlatformSubtitleChoice> chosen = PlatformSubtitleChoice::choose(keys, original, QString::fromUtf8(c.preferred));
    // Copied into a vector because the expected choices are held in one, and the comparison needs
    // the same type on both sides.
    EXPECT_EQ(std::vector<PlatformSubtitleChoice>(chosen.begin(), chosen.end()), c.expected);
}

// The key is the site's own name for a track and the language is the code it is filed under; a
// "zh" track may be filed as zh-Hans.
const auto choice = [](const char *key, const char *language, bool original) {
    return PlatformSubtitleChoice{QString::fromUtf8(key), QString::fromUtf8(language), original};
};

// When original and preferred language normalise to the same code, one choice remains and is
// marked original. A plain "zh" track can serve twice: with original zh-TW and preferred zh-Hans
// it is chosen once as zh-Hant and once as zh-Hans. The live_chat key is not a subtitle track, so
// it gives no choice even when it is the only key.
INSTANTIATE_TEST_SUITE_P(Keys, ChooseSubtitles, ::testing::Values(
    ChoiceCase{{"en", "live_chat"}, nullptr, "en", {choice("en", "en", false)}},
    ChoiceCase{{"en"}, "en-US", "en", {choice("en", "en", true)}},
    ChoiceCase{{"zh"}, "zh-CN", "zh-Hans", {choice("zh", "zh-Hans", true)}},
    ChoiceCase{{"ja", "zh-Hans", "zh-Hant"}, "ja", "zh-Hans", {choice("ja", "ja", true), choice("zh-Hans", "zh-Hans", false)}},
    ChoiceCase{{"zh"}, "zh-TW", "zh-Hans", {choice("zh", "zh-Hant", true), choice("zh", "zh-Hans", false)}},
    ChoiceCase{{"live_chat"}, "en", "en", {}}));

TEST(BestSubtitleKey, PrefersExactThenShortest)
{
    // Neither key is exact and both are equally long, so the first one is taken.
    EXPECT_EQ(bestSubtitleKey(QStringLiteral("en"), {QStringLiteral("en-GB"), QStringLiteral("en-US")}), QStringLiteral("en-GB"));
    // An exact match ignores case, and the key is returned in its own spelling because it is used
    // to look up the track.
    EXPECT_EQ(bestSubtitleKey(QStringLiteral("en"), {QStringLiteral("en-orig"), QStringLiteral("EN")}), QStringLiteral("EN"));
    EXPECT_EQ(bestSubtitleKey(QStringLiteral("fr"), {QStringLiteral("en")}), std::nullopt);
}
