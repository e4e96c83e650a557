#include "FailureDetailsModel.h"
#include "PanelCardStyle.h"
#include "FailureText.h"
#include "common/Darkroom.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

TEST(FailureTextMasking, MasksKeysAndTokensInTheirUsualShapesAndNothingElse)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Authorization: Bearer sk-abcdefghijklmnop1234", "Authorization: Bearer ••••"},
        {"\"Authorization\": \"Basic dXNlcjpwYXNzd29yZA==\"", "\"Authorization\": \"Basic ••••\""},
        {"bearer eyJhbGciOiJIUzI1NiJ9.e30.abc", "bearer ••••"},
        {"x-api-key: sk-ant-api03-AbCdEfGhIjKlMnOp", "x-api-key: ••••"},
        {"x-goog-api-key=AIzaSyA1b2C3d4E5f6G7h8I9j0", "x-goog-api-key=••••"},
        {"POST https://host/v1beta/models:generate?key=AIzaSyA1b2C3d4E5f6G7h8I9j0&alt=sse",
         "POST https://host/v1beta/models:generate?key=••••&alt=sse"},
        {"{\"api_key\": \"abcdef123456\"}", "{\"api_key\": \"••••\"}"},
        {"Incorrect API key provided: sk-proj-AbCdEfGhIjKl1234.", "Incorrect API key provided: sk-proj-••••."},
        {"密钥 gsk_0123456789abcdefXYZ 无效", "密钥 gsk_•••• 无效"},
        {"xai-AbCdEfGhIjKlMnOpQr", "xai-••••"},
        {"password=hunter2-pw", "password=••••"},
        // A link's user and password, whatever their length; the host stays.
        {"ERROR: Unable to connect to proxy http://pelko:s3cret-pw@127.0.0.1:8080 (caused by ProxyError)",
         "ERROR: Unable to connect to proxy http://••••@127.0.0.1:8080 (caused by ProxyError)"},
        {"ProxyError('socks5h://u:p@s:s@proxy.lan:1080/')", "ProxyError('socks5h://••••@proxy.lan:1080/')"},
        {"https://ghp_token@github.com/a.git, ftp://x:y@z", "https://••••@github.com/a.git, ftp://••••@z"},
        {"HTTPS_PROXY=http://token:abcdefgh@proxy:3128", "HTTPS_PROXY=http://••••@proxy:3128"},
        // Nothing secret: prose about keys, short values, ordinary words and numbers.
        {"API key not valid. Please pass a valid API key.", "API key not valid. Please pass a valid API key."},
        {"max_tokens=4096, token: 42", "max_tokens=4096, token: 42"},
        {"接口返回 401：未授权", "接口返回 401：未授权"},
        {"task-1234567890abcdef finished", "task-1234567890abcdef finished"},
        // An "@" of a link's path or query, or of a mail address, is not a user.
        {"https://video.example/@kanal/v?from=a@b.cn 写信给 pelko@example.com",
         "https://video.example/@kanal/v?from=a@b.cn 写信给 pelko@example.com"},
    };
    for (const auto &[input, expected] : cases) {
        EXPECT_EQ(maskSecrets(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
        // Masking twice changes nothing more.
        EXPECT_EQ(maskSecrets(maskSecrets(QString::fromUtf8(input))), QString::fromUtf8(expected)) << input;
    }
}

struct FailureCase {
    const char *name;
    bool isOriginal;
    const char *title;
    const char *detail;
    bool showsDetail;
    const char *clipboard;
    QStringList feedback;
    const char *source;
};

class FailureDetailsTexts : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureDetailsTexts, ShowCopyAndHandOnTheFailure)
{
    const FailureCase &c = GetParam();
    FailureDetailsModel model;
    model.setIsOriginal(c.isOriginal);
    model.setTitle(QString::fromUtf8(c.title));
    model.setDetail(QString::fromUtf8(c.detail));
    EXPECT_EQ(model.showsDetail(), c.showsDetail);
    EXPECT_EQ(model.clipboardText(), QString::fromUtf8(c.clipboard));
    EXPECT_EQ(model.feedbackLines(), c.feedback);
    EXPECT_EQ(model.feedbackSource(), QString::fromUtf8(c.source));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureDetailsTexts,
    ::testing::Values(
        FailureCase{"detailRepeatsTitle", true, "识别失败", "识别失败", false, "识别失败\n识别失败",
                    {QStringLiteral("识别字幕 · 识别失败"), QStringLiteral("识别失败")}, "transcribeFailed"},
        FailureCase{"emptyDetail", false, "翻译失败", "", false, "翻译失败\n", {QStringLiteral("翻译 · 翻译失败")},
                    "translateFailed"},
        FailureCase{"severalLines", false, "翻译失败", "\n   \n  接口返回 500  \n第二行\n第三行", true,
                    "翻译失败\n\n   \n  接口返回 500  \n第二行\n第三行",
                    {QStringLiteral("翻译 · 翻译失败"), QStringLiteral("接口返回 500")}, "translateFailed"},
        FailureCase{"keyInDetail", false, "翻译失败", "401 Unauthorized\nAuthorization: Bearer sk-abcdefghijklmnopqrst", true,
                    "翻译失败\n401 Unauthorized\nAuthorization: Bearer ••••",
                    {QStringLiteral("翻译 · 翻译失败"), QStringLiteral("401 Unauthorized")}, "translateFailed"},
        FailureCase{"keyOnFirstLine", true, "识别失败", "  key=AIzaSyA1b2C3d4E5f6G7h8I9j0 refused", true,
                    "识别失败\n  key=•••• refused",
                    {QStringLiteral("识别字幕 · 识别失败"), QStringLiteral("key=•••• refused")}, "transcribeFailed"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FailureDetails, ShowsTheDetailMaskedAndCopiesItWithTheTitle)
{
    FailureDetailsModel model;
    model.setTitle(QStringLiteral("翻译失败"));
    model.setDetail(QStringLiteral("x-api-key: sk-ant-api03-AbCdEfGhIjKlMnOp"));
    EXPECT_EQ(model.shownDetail(), QStringLiteral("x-api-key: ••••"));
    QGuiApplication::clipboard()->setText(QStringLiteral("旧内容"));
    model.copyError();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("翻译失败\nx-api-key: ••••"));
    EXPECT_EQ(model.feedbackTitle(), QStringLiteral("反馈"));
    EXPECT_EQ(model.copyTitle(), QStringLiteral("拷贝错误信息"));
}

TEST(PanelCardStyle, RingIsAmberForPanelsAndCoralForFailures)
{
    PanelCardStyle style;
    EXPECT_EQ(style.ringColor(), colorFromHex(Darkroom::amberRgb, 0.35));
    style.setTone(PanelCardStyle::Tone::Failure);
    EXPECT_EQ(style.ringColor(), colorFromHex(Darkroom::coralRgb, 0.35));
    EXPECT_EQ(style.titleColor(), Darkroom::coral());
}

} // namespace
