#include "FailureText.h"
#include "common/SecretMasking.h"
#include "TrackRemoval.h"

#include <gtest/gtest.h>

using namespace pelko;

TEST(FailureText, KeysAndTokensAreMaskedWhereverTheyStand)
{
    struct Case {
        QString text;
        QString masked;
    };
    const Case cases[] = {
        {"HTTP 401: Authorization: Bearer abc.DEF-123_xyz", "HTTP 401: Authorization: Bearer ••••"},
        {"Incorrect API key provided: sk-proj-AbCdEf0123456789xyz.", "Incorrect API key provided: sk-proj-••••."},
        {"anthropic: invalid x-api-key sk-ant-api03-QWERTYUIOP", "anthropic: invalid x-api-key sk-ant-••••"},
        {"GET https://host/v1beta/models?key=AIzaSyA1b2C3d4E5f6G7h8 failed", "GET https://host/v1beta/models?key=•••• failed"},
        {R"({"api_key": "my-private-value", "model": "m"})", R"({"api_key": "••••", "model": "m"})"},
        {"token=abcd1234&lang=en", "token=••••&lang=en"},
        {"服务返回 429：请求过于频繁", "服务返回 429：请求过于频繁"},
        {"model gpt-4o-mini not found; task-list 12", "model gpt-4o-mini not found; task-list 12"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(maskSecrets(c.text), c.masked) << c.text.toStdString();
}

TEST(FailureText, ClipboardAndFeedbackCarryTheMaskedFailure)
{
    EXPECT_EQ(failureClipboardText("翻译失败", ""), QStringLiteral("翻译失败\n"));
    EXPECT_EQ(failureClipboardText("翻译失败", "翻译失败"), QStringLiteral("翻译失败\n翻译失败"));
    EXPECT_EQ(failureClipboardText("翻译失败", "401 Bearer sk-abcdefghijkl"), QStringLiteral("翻译失败\n401 Bearer ••••"));

    EXPECT_EQ(failureFeedbackLines(true, "识别失败", ""), QStringList{QStringLiteral("识别字幕 · 识别失败")});
    EXPECT_EQ(failureFeedbackLines(false, "翻译失败", "\n  \n  key=supersecret123 rejected  \nsecond line"),
              (QStringList{QStringLiteral("翻译 · 翻译失败"), QStringLiteral("key=•••• rejected")}));
}

TEST(TrackRemoval, OnlyPlainNamesInsideTheFolderAreRevealed)
{
    auto item = std::make_shared<MediaItem>(QUuid::createUuid(), QStringLiteral("片子"), std::nullopt,
                                            QUrl::fromLocalFile(QStringLiteral("/lib/Films/a")), QDateTime::currentDateTimeUtc());
    const std::pair<QString, bool> names[] = {
        {"video.en.srt", true}, {"video.zh-Hans.openai-gpt.srt", true}, {"", false}, {".", false}, {"..", false},
        {"../other/video.srt", false}, {"/etc/passwd", false}, {"sub/video.srt", false}, {"..\\video.srt", false},
    };
    for (const auto &[name, allowed] : names) {
        SubtitleTrack track;
        track.languageCode = QStringLiteral("en");
        track.fileName = name;
        const std::optional<QString> path = revealableTrackFile(*item, track);
        EXPECT_EQ(path.has_value(), allowed) << name.toStdString();
        if (path)
            EXPECT_EQ(*path, item->folderPath() + QLatin1Char('/') + name);
    }
}

TEST(TrackRemoval, EveryLineNamingARemovedTrackIsCleared)
{
    SubtitleTrack original;
    original.languageCode = QStringLiteral("en");
    original.isOriginal = true;
    SubtitleTrack chinese;
    chinese.languageCode = QStringLiteral("zh-Hans");
    SubtitleTrack japanese;
    japanese.languageCode = QStringLiteral("ja");
    japanese.variant = QStringLiteral("v2");
    struct Case {
        const char *what;
        SubtitleSelection before;
        QList<SubtitleTrack> removed;
        SubtitleSelection after;
    };
    const Case cases[] = {
        {"the first line goes: both clear", {"zh-Hans", "original"}, {chinese}, {}},
        {"the original beneath goes", {"zh-Hans", "original"}, {original}, {"zh-Hans", std::nullopt}},
        {"the original under its own id", {"en", std::nullopt}, {original, chinese}, {}},
        {"a variant by its full id", {"ja#v2", "original"}, {japanese}, {}},
        {"another track goes", {"zh-Hans", "original"}, {japanese}, {"zh-Hans", "original"}},
        {"nothing shown", {}, {original}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(selectionWithout(c.before, c.removed), c.after) << c.what;
}
