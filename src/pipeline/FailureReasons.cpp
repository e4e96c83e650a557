/*
 * Sorts a caught exception two ways: errorCode gives a short reason code, and failureHint gives a
 * title with advice. Both test the exception's type first, then look for known phrases in its
 * masked, lowercased text, and the first match wins. The phrase lists are tried in the same order
 * in both functions, from cookies down to network, so a list added to one belongs at the same
 * place in the other. What matches none of these ends in a general fallback built from the error's
 * own code or text.
 */
#include "pipeline/FailureReasons.h"

#include "common/SecretMasking.h"
#include "pipeline/PipelineError.h"
#include "process/DownloadErrors.h"
#include "process/ToolErrors.h"
#include "translation/LLMClientError.h"
#include "translation/TranslationResponseParser.h"

#include <QCoreApplication>
#include <QStringList>

#include <typeinfo>

namespace pelko::FailureReasons {
namespace {

QString tr(const char *text) { return QCoreApplication::translate("Downloads", text); }

// Some of these phrases, such as "could not find", are too general alone, so isCookieAccessError
// also requires the word "cookie".
const QStringList cookieAccessPhrases = {"cookies database", "failed to decrypt", "could not find", "safe storage",
                                         "keyring", "cookie file", "could not copy"};
// Phrases in these lists must be lower case: they are compared with lowercased text, so an entry
// with a capital letter would never match.
const QStringList loginRequiredPhrases = {"sign in to confirm", "not a bot", "login required", "log in to",
                                          "members-only", QStringLiteral("需要登录")};
const QStringList unsupportedPhrases = {"unsupported url"};
const QStringList unavailablePhrases = {"video unavailable", "video is unavailable", "private video",
                                        "has been removed", "may be deleted"};
const QStringList forbiddenPhrases = {"http error 403", "forbidden"};
const QStringList formatPhrases = {"requested format is not available"};
// These words are broad, so this list is tried last: a 403 message that also mentions a proxy
// counts as forbidden, not as a network failure.
const QStringList networkPhrases = {"timed out", "unable to download webpage", "network", "connection", "proxy"};

// Plain case-sensitive substring search, so the caller must pass text that is already lowercased.
bool containsAny(const QString &lowered, const QStringList &phrases)
{
    for (const QString &phrase : phrases) {
        if (lowered.contains(phrase))
            return true;
    }
    return false;
}

// The pointer form of dynamic_cast gives null for another type instead of throwing. This finds
// network errors whose text holds none of the network phrases.
bool isNetworkError(const std::exception &error)
{
    return dynamic_cast<const NetworkError *>(&error) || dynamic_cast<const LLMNetworkError *>(&error);
}

} // namespace

// Masking happens here, so the phrase tests and the fallback title built from this text work on
// the masked form.
QString errorText(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppError *>(&error))
        return maskSecrets(app->userMessage());
    return maskSecrets(QString::fromUtf8(error.what()));
}

bool isCookieAccessError(const QString &text)
{
    const QString lowered = text.toLower();
    // "Could not find ffmpeg" holds a listed phrase but no "cookie" and gives false; "could not
    // find chrome cookies database" gives true.
    return containsAny(lowered, cookieAccessPhrases) && lowered.contains(QLatin1String("cookie"));
}

bool isLoginRequiredError(const QString &text) { return containsAny(text.toLower(), loginRequiredPhrases); }

QString errorCode(const std::exception &error)
{
    // The LLM client's errors and the reply parser's failures carry their own codes
    // ("llm_auth", "llm_http_402", "llm_invalid_json" …), and come before every text test.
    if (dynamic_cast<const LLMClientError *>(&error) || dynamic_cast<const TranslationResponseParser::Failure *>(&error))
        return static_cast<const AppError &>(error).reasonCode();
    // Tested by type before the text, because an install failure that mentions a connection would
    // otherwise be coded as "network" and make keepsPartialDownload return true.
    if (dynamic_cast<const ToolInstallFailedError *>(&error))
        return QStringLiteral("tool_install_failed");

    // From here the order decides: "HTTP Error 403: Forbidden (proxy)" matches both the forbidden
    // and the network phrases and comes out as "forbidden".
    const QString text = errorText(error);
    const QString lowered = text.toLower();
    if (isCookieAccessError(text))
        return QStringLiteral("cookie_read");
    if (isLoginRequiredError(text))
        return QStringLiteral("login_required");
    if (containsAny(lowered, unsupportedPhrases))
        return QStringLiteral("unsupported_url");
    if (containsAny(lowered, unavailablePhrases))
        return QStringLiteral("video_unavailable");
    if (containsAny(lowered, forbiddenPhrases))
        return QStringLiteral("forbidden");
    if (containsAny(lowered, formatPhrases))
        return QStringLiteral("format_unavailable");
    if (containsAny(lowered, networkPhrases))
        return QStringLiteral("network");
    // Reached only when no phrase matched, so a network error type whose text says "forbidden"
    // keeps that more exact code.
    if (isNetworkError(error))
        return QStringLiteral("network");
    if (dynamic_cast<const PipelineError *>(&error))
        return QStringLiteral("pipeline");
    // Our errors have no bridged domain and code: the error's own reason code stands in.
    const auto *app = dynamic_cast<const AppError *>(&error);
    // An AppError with the reason code "disk_full" gives "other: disk_full 0"; an error without a
    // code gives "other: Pelko 0".
    const QString domain = app && !app->reasonCode().isEmpty() ? app->reasonCode() : QStringLiteral("Pelko");
    return QStringLiteral("other: %1 0").arg(domain);
}

bool keepsPartialDownload(const std::exception &error)
{
    // Relies on the order of tests in errorCode: a text with both "video unavailable" and
    // "connection" is not a network failure here, and the partial files are not kept.
    return errorCode(error) == QLatin1String("network");
}

Hint failureHint(const std::exception &error, CookieBrowser browser, bool needsFullDiskAccess)
{
    if (const auto *install = dynamic_cast<const ToolInstallFailedError *>(&error))
        return {toolDisplayName(install->tool()) + tr(" 安装失败"), tr("检查网络或代理后重试")};
    // The translation service's answer names the reason, with the service's own words.
    if (const auto *llm = dynamic_cast<const LLMClientError *>(&error)) {
        // Status 401 or 403 points to the key and 404 to the address and model. An Http error with
        // 429 or 503 keeps the advice to retry later, since settings would not cure it; a 400, or
        // an error of another kind, points to the settings.
        const int status = llm->status();
        QString advice = tr("稍后重试");
        if (status == 401 || status == 403)
            advice = tr("在 设置 › AI 服务 中检查 API Key");
        else if (status == 404)
            advice = tr("在 设置 › AI 服务 中检查接口地址和模型名称");
        else if (llm->kind() != LLMClientError::Kind::Http || (status < 500 && status != 429))
            advice = tr("检查 AI 服务的设置后重试");
        return {maskSecrets(llm->failureTitle()), advice};
    }
    if (const auto *reply = dynamic_cast<const TranslationResponseParser::Failure *>(&error))
        return {reply->userMessage(), tr("重试，或在 设置 › AI 服务 中换一个模型")};
    // The network's and the reply's own causes, already said in Chinese.
    if (const auto *network = dynamic_cast<const LLMNetworkError *>(&error))
        return {network->userMessage(), tr("检查网络或代理后重试")};
    if (const auto *reply = dynamic_cast<const LLMReplyError *>(&error))
        return {reply->userMessage(), reply->isWebPage() ? tr("在 设置 › AI 服务 中检查 Base URL")
                                                         : tr("检查 AI 服务的设置后重试")};

    const QString text = errorText(error);
    const QString lowered = text.toLower();
    const QString browserName = cookieBrowserDisplayName(browser);
    if (isCookieAccessError(text)) {
        // Without a chosen browser there is no name to put in the title, so this case comes before
        // those that use browserName.
        if (browser == CookieBrowser::None)
            return {tr("读取浏览器登录信息失败"), tr("检查网络或代理后重试")};
        if (needsFullDiskAccess)
            return {tr("无权读取 %1 数据").arg(browserName), tr("在 设置 › 通用 中授予读取浏览器数据的权限")};
        return {tr("读取 %1 登录信息失败").arg(browserName), tr("关闭 %1 后重试；系统询问钥匙环时选择「允许」").arg(browserName)};
    }
    if (isLoginRequiredError(text)) {
        if (browser == CookieBrowser::None)
            return {tr("需要登录"), tr("在 设置 › 通用 中选择已登录该网站的浏览器")};
        return {tr("网站要求验证身份"), tr("在 %1 中打开该视频确认已登录，再重试").arg(browserName)};
    }
    if (containsAny(lowered, unsupportedPhrases))
        return {tr("不支持的链接"), tr("确认链接是否为视频页面")};
    if (containsAny(lowered, unavailablePhrases))
        return {tr("视频不可用"), tr("视频可能已删除或设为私密")};
    if (containsAny(lowered, forbiddenPhrases))
        return {tr("访问被拒绝"), tr("在 设置 › 组件 中更新 yt-dlp 后重试")};
    if (containsAny(lowered, formatPhrases))
        return {tr("找不到视频格式"), tr("组件已是最新，稍后再试")};
    if (containsAny(lowered, networkPhrases))
        return {tr("网络错误"), tr("检查网络或代理后重试")};
    if (const auto *pipeline = dynamic_cast<const PipelineError *>(&error))
        return {tr("无法继续"), pipeline->message()};
    // The title's detail is the first non-empty line: "\nERROR: x\ntrace" gives "ERROR: x". Empty
    // text has no such line, so the detail stays empty.
    QString firstLine = text;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        firstLine = line;
        break;
    }
    return {tr("失败"), firstLine};
}

} // namespace pelko::FailureReasons
