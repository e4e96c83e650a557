/*
 * Checks how an exception becomes a short code for reports and a title with advice for the user.
 * Errors of a known type, such as those of the translation service, are classified by that type
 * and their HTTP status; other errors are searched for known phrases, and what matches nothing
 * falls back to an "other" code. The chosen cookie browser changes the advice for sign-in and
 * cookie problems. For downloads, the same errors also decide whether a partial file is kept.
 */
#include "pipeline/FailureReasons.h"

#include "pipeline/PipelineError.h"
#include "process/DownloadErrors.h"
#include "process/ProcessError.h"
#include "process/ToolErrors.h"
#include "translation/LLMClientError.h"
#include "translation/TranslationResponseParser.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::FailureReasons;

TEST(FailureReasons, TypedErrorsComeFirst)
{
    EXPECT_EQ(errorCode(LLMClientError::http(403, "")), "llm_auth");
    // The body says "network", which as plain text could suggest another code; the type and status
    // win over it.
    EXPECT_EQ(errorCode(LLMClientError::http(401, "network")), "llm_auth");
    // Statuses without a name of their own keep their number in the code, while 500 and 503 share
    // "llm_server".
    EXPECT_EQ(errorCode(LLMClientError::http(402, "")), "llm_http_402");
    EXPECT_EQ(errorCode(LLMClientError::http(499, "")), "llm_http_499");
    EXPECT_EQ(errorCode(LLMClientError::http(404, "")), "llm_not_found");
    EXPECT_EQ(errorCode(LLMClientError::http(429, "")), "llm_rate_limit");
    EXPECT_EQ(errorCode(LLMClientError::http(500, "")), "llm_server");
    EXPECT_EQ(errorCode(LLMClientError::http(503, "")), "llm_server");
    EXPECT_EQ(errorCode(LLMClientError::http(200, "")), "llm_http_200");
    EXPECT_EQ(errorCode(LLMClientError::invalidBaseURL()), "llm_invalid_base_url");
    EXPECT_EQ(errorCode(LLMClientError::emptyResponse()), "llm_empty_response");
    EXPECT_EQ(errorCode(TranslationResponseParser::Failure::invalidFormat()), "llm_invalid_json");
    EXPECT_EQ(errorCode(TranslationResponseParser::Failure::incomplete(3)), "llm_incomplete");
    EXPECT_EQ(errorCode(ToolInstallFailedError(ExternalTool::FFmpeg)), "tool_install_failed");
    EXPECT_EQ(failureHint(ToolInstallFailedError(ExternalTool::FFmpeg), CookieBrowser::None, false),
              (Hint{"FFmpeg 安装失败", "检查网络或代理后重试"}));
}

// A translation service's failure is titled with its reason in Chinese and the service's own
// words; the hint says where to fix it.
TEST(FailureReasons, TranslationServiceFailuresNameTheReason)
{
    const auto hintOf = [](const std::exception &error) { return failureHint(error, CookieBrowser::None, false); };
    // The hint is worked out when the list is built, so errors of different types fit into one
    // table.
    struct Case {
        Hint hint;
        const char *title;
        const char *advice;
    };
    // The service's words come from error.message, or from error itself when that is a string.
    // "slow down" is not JSON, so its title ends after the status.
    const QList<Case> cases = {
        {hintOf(LLMClientError::http(500, R"({"error":{"message":"scripted failure"}})")),
         "服务暂时出错（HTTP 500）：scripted failure", "稍后重试"},
        {hintOf(LLMClientError::http(401, R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})")),
         "API Key 无效或没有权限（HTTP 401）：invalid x-api-key", "在 设置 › AI 服务 中检查 API Key"},
        {hintOf(LLMClientError::http(404, R"({"error":"model not found"})")),
         "找不到接口或模型（HTTP 404）：model not found", "在 设置 › AI 服务 中检查接口地址和模型名称"},
        {hintOf(LLMClientError::http(429, "slow down")), "请求太频繁或额度已用完（HTTP 429）", "稍后重试"},
        {hintOf(LLMClientError::http(402, "")), "接口拒绝了请求（HTTP 402）", "检查 AI 服务的设置后重试"},
        {hintOf(LLMClientError::emptyResponse()), "接口没有返回内容", "检查 AI 服务的设置后重试"},
        {hintOf(TranslationResponseParser::Failure::invalidFormat()), "模型返回的内容不是有效的 JSON",
         "重试，或在 设置 › AI 服务 中换一个模型"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.hint, (Hint{QString::fromUtf8(c.title), QString::fromUtf8(c.advice)}));
}

// A null title means that the row checks the code alone.
struct TextCase {
    const char *text;
    const char *code;
    const char *title;
    const char *hint;
};

TEST(FailureReasons, TextsByPhrase)
{
    // Phrases match in any letter case, as the first row shows. Some need company: "keyring
    // unavailable" does not count as a cookie problem. Where two fit, one has priority: the 403
    // row also says "unable to download webpage", yet it is forbidden and not network. Unmatched
    // text shows its first line that is not empty, so "\nsecond line\nthird" gives "second line".
    const TextCase cases[] = {
        {"ERROR: Sign In To Confirm you're not a bot", "login_required", "需要登录", "在 设置 › 通用 中选择已登录该网站的浏览器"},
        {"could not copy Chrome cookie database", "cookie_read", nullptr, nullptr},
        {"keyring unavailable", "other: Pelko 0", "失败", "keyring unavailable"},
        {"ERROR: Unsupported URL: https://x", "unsupported_url", "不支持的链接", "确认链接是否为视频页面"},
        {"ERROR: Private video", "video_unavailable", "视频不可用", "视频可能已删除或设为私密"},
        {"HTTP Error 403 and unable to download webpage", "forbidden", "访问被拒绝", "在 设置 › 组件 中更新 yt-dlp 后重试"},
        {"Requested format is not available", "format_unavailable", "找不到视频格式", "组件已是最新，稍后再试"},
        {"Read timed out", "network", "网络错误", "检查网络或代理后重试"},
        {"", "other: Pelko 0", "失败", ""},
        {"\nsecond line\nthird", "other: Pelko 0", "失败", "second line"},
    };
    for (const TextCase &c : cases) {
        const AppError error{QString::fromUtf8(c.text)};
        EXPECT_EQ(errorCode(error), QString::fromUtf8(c.code)) << c.text;
        if (c.title) {
            const Hint hint = failureHint(error, CookieBrowser::None, false);
            EXPECT_EQ(hint.title, QString::fromUtf8(c.title)) << c.text;
            EXPECT_EQ(hint.detail, QString::fromUtf8(c.hint)) << c.text;
        }
    }
}

TEST(FailureReasons, BrowserChoiceShapesTheHint)
{
    // Without a browser this wording means "sign in" (see TextsByPhrase). With Chrome chosen, the
    // site still asks although cookies were available, so the title changes and the advice names
    // the browser.
    const AppError login{"sign in to confirm your age"};
    const Hint chrome = failureHint(login, CookieBrowser::Chrome, false);
    EXPECT_EQ(chrome.title, "网站要求验证身份");
    EXPECT_TRUE(chrome.detail.contains("Chrome"));
    const AppError cookies{"failed to decrypt cookie"};
    EXPECT_TRUE(failureHint(cookies, CookieBrowser::Firefox, true).title.contains("Firefox"));
    // A decryption failure counts as a cookie problem only if the text also mentions cookies.
    EXPECT_FALSE(isCookieAccessError("failed to decrypt"));
    EXPECT_TRUE(isCookieAccessError("could not find chrome cookies database"));
}

TEST(FailureReasons, PipelineErrors)
{
    // The type gives the code when the text matches no known phrase, and the message becomes the
    // detail as it stands.
    EXPECT_EQ(errorCode(PipelineError("影片已被删除")), "pipeline");
    EXPECT_EQ(failureHint(PipelineError("影片已被删除"), CookieBrowser::None, false), (Hint{"无法继续", "影片已被删除"}));
    // Here a phrase wins over the type, the reverse of the translation service's errors above.
    EXPECT_EQ(errorCode(PipelineError("connection timed out")), "network");
}

// yt-dlp's failures as a download meets them: the disk's cause is told in Chinese as FFmpeg's
// are, the others keep yt-dlp's words for their hints; only the network's keep the partial.
TEST(FailureReasons, AYtDlpFailureIsToldByTheDisksCauseAndOnlyTheNetworksKeepsThePartial)
{
    struct Case {
        const char *tail;
        const char *message;
        const char *code;
        bool keepsPartial;
    };
    // "No space left" and "Read-only file system" are disk causes and replace yt-dlp's line in the
    // message. "Connection refused" also carries an Errno but is no disk cause, so its line stays
    // and the phrase search can still find the network in it.
    const Case cases[] = {
        {"ERROR: unable to write data: [Errno 28] No space left on device",
         "yt-dlp 执行失败（退出码 1）：磁盘空间不足", "other: process_failed 0", false},
        {"ERROR: unable to open for writing: [Errno 30] Read-only file system: 'video.mp4.part'",
         "yt-dlp 执行失败（退出码 1）：磁盘是只读的", "other: process_failed 0", false},
        {"ERROR: Unable to download webpage: <urlopen error timed out>",
         "yt-dlp 执行失败（退出码 1）：ERROR: Unable to download webpage: <urlopen error timed out>", "network", true},
        {"ERROR: [generic] Unable to download webpage: <urlopen error [Errno 111] Connection refused>",
         "yt-dlp 执行失败（退出码 1）：ERROR: [generic] Unable to download webpage: <urlopen error [Errno 111] Connection refused>",
         "network", true},
        {"ERROR: Unsupported URL: https://example.com/", "yt-dlp 执行失败（退出码 1）：ERROR: Unsupported URL: https://example.com/",
         "unsupported_url", false},
    };
    for (const Case &c : cases) {
        const ProcessError error = ProcessError("yt-dlp", 1, QString::fromUtf8(c.tail)).toldByDiskCause();
        EXPECT_EQ(error.userMessage(), QString::fromUtf8(c.message)) << c.tail;
        // Telling the cause changes the message alone; yt-dlp's own line remains available as the
        // detail.
        EXPECT_EQ(error.detail(), QString::fromUtf8(c.tail));
        EXPECT_EQ(errorCode(error), QString::fromUtf8(c.code)) << c.tail;
        EXPECT_EQ(keepsPartialDownload(error), c.keepsPartial) << c.tail;
    }
    // A typed network error keeps the partial as well, without any yt-dlp text to search.
    EXPECT_TRUE(keepsPartialDownload(NetworkError(NetworkError::Kind::ConnectionLost, QUrl("https://example.com/v"))));
}
