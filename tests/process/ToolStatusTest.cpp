/*
 * Pins down how tool identities, tool states and tool errors behave as plain values. The raw
 * strings and their listing order are fixed exactly, two states are equal only when their payloads
 * agree as well as their kind, and two user-facing texts are compared word for word. The values
 * are built directly in each test, so no tool is started.
 */
#include "process/ExternalTool.h"
#include "process/ToolErrors.h"
#include "process/ToolStatus.h"

#include <gtest/gtest.h>

using namespace pelko;

TEST(ExternalTool, RawValuesAreExact)
{
    EXPECT_EQ(parseRaw<ExternalTool>(QStringLiteral("ffmpeg")), ExternalTool::FFmpeg);
    // Matching is case-sensitive, and an unknown spelling gives nullopt instead of some default
    // tool.
    EXPECT_EQ(parseRaw<ExternalTool>(QStringLiteral("FFmpeg")), std::nullopt);
    EXPECT_EQ(parseRaw<ExternalTool>(QStringLiteral("ytDlp")), ExternalTool::YtDlp);
    EXPECT_EQ(parseRaw<ExternalTool>(QStringLiteral("quickJS")), ExternalTool::QuickJS);
    for (ExternalTool tool : allCases<ExternalTool>())
        EXPECT_EQ(parseRaw<ExternalTool>(rawValue(tool)), tool);
    EXPECT_EQ(allCases<ExternalTool>(), (QList<ExternalTool>{ExternalTool::YtDlp, ExternalTool::FFmpeg, ExternalTool::QuickJS}));
}

TEST(ToolStatus, WorkingCompareProgressAndMessage)
{
    // Progress that is not known must stay distinct from progress of zero.
    EXPECT_NE(ToolStatus::working(std::nullopt, QStringLiteral("m")), ToolStatus::working(0.0, QStringLiteral("m")));
    EXPECT_EQ(ToolStatus::working(0.5, QStringLiteral("m")), ToolStatus::working(0.5, QStringLiteral("m")));
    EXPECT_NE(ToolStatus::working(0.5, QStringLiteral("m")), ToolStatus::working(0.5, QStringLiteral("n")));
    EXPECT_EQ(ToolStatus(), ToolStatus::checking());
    EXPECT_NE(ToolStatus::checking(), ToolStatus::missing());
    InstalledTool a{QStringLiteral("/x"), QStringLiteral("1"), true, true};
    InstalledTool b = a;
    // A single differing capability flag makes two installed states unequal.
    b.supportsSubtitleBurnIn = false;
    EXPECT_NE(ToolStatus::installed(a), ToolStatus::installed(b));
    EXPECT_EQ(ToolStatus::failed(QStringLiteral("e")).failureMessage(), QStringLiteral("e"));
}

TEST(ToolErrors, TextsNameTheTool)
{
    EXPECT_EQ(ToolMissingError(ExternalTool::QuickJS).userMessage(),
              QStringLiteral("未找到 QuickJS，请在「设置 › 组件」中安装或指定路径。"));
    EXPECT_EQ(ToolInstallFailedError(ExternalTool::YtDlp).userMessage(), QStringLiteral("yt-dlp 安装失败"));
}
