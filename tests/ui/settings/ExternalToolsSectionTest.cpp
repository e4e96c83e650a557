#include "ExternalToolsSectionModel.h"
#include "ToolsFixture.h"

#include "feedback/FeedbackCenter.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

constexpr int ytDlp = static_cast<int>(ExternalTool::YtDlp);
constexpr int ffmpeg = static_cast<int>(ExternalTool::FFmpeg);
constexpr int quickJS = static_cast<int>(ExternalTool::QuickJS);

QVariantMap rowOf(const ExternalToolsSectionModel &model, int tool) { return model.rows().value(tool).toMap(); }

QList<int> menuOf(const QVariantMap &row)
{
    QList<int> items;
    for (const QVariant &entry : row.value("menu").toList())
        items << entry.toMap().value("item").toInt();
    return items;
}

// The rows over the real tool manager: they follow every status change, whoever caused it.
TEST(ExternalToolsSection, RowsFollowTheToolManager)
{
    ToolsFixture fixture;
    ExternalToolsSectionModel model;
    model.setTools(&fixture.tools);
    ASSERT_EQ(model.rows().size(), 3);
    EXPECT_EQ(rowOf(model, ytDlp).value("name"), "yt-dlp");
    EXPECT_EQ(rowOf(model, ffmpeg).value("name"), "FFmpeg");
    EXPECT_EQ(rowOf(model, quickJS).value("name"), "QuickJS");

    fixture.makeStandIn(ExternalTool::FFmpeg, "ffmpeg version 6.1-standin Copyright (c) the authors", " ... scale V->V Scale");
    EXPECT_EQ(rowOf(model, ffmpeg).value("statusLine"), "缺少 libass，无法导出带字幕视频");
    EXPECT_EQ(rowOf(model, ffmpeg).value("action"), "installFull");
    fixture.makeStandIn(ExternalTool::FFmpeg, "ffmpeg version 6.1-standin Copyright (c) the authors",
                        " ... subtitles V->V Render text subtitles");
    EXPECT_EQ(rowOf(model, ffmpeg).value("statusLine"), "6.1-standin · 自定义路径");
    EXPECT_EQ(rowOf(model, ffmpeg).value("action"), "");

    fixture.makeStandIn(ExternalTool::YtDlp, "2025.06.30");
    EXPECT_EQ(rowOf(model, ytDlp).value("statusLine"), "2025.06.30 · 自定义路径");
    EXPECT_EQ(rowOf(model, ytDlp).value("action"), "update");

    QSignalSpy changes(&model, &ExternalToolsSectionModel::rowsChanged);
    fixture.makeWorking(ExternalTool::QuickJS, std::nullopt, "正在下载 QuickJS…");
    EXPECT_GE(changes.size(), 1);
    EXPECT_EQ(rowOf(model, quickJS).value("workingMessage"), "准备中…");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(model, quickJS).value("workingMessage") == "正在下载 QuickJS…"; }));
    const QVariantMap working = rowOf(model, quickJS);
    EXPECT_EQ(working.value("statusLine"), "安装中…");
    EXPECT_TRUE(working.value("showsProgress").toBool());
    EXPECT_DOUBLE_EQ(working.value("progressOpacity").toDouble(), 0.4);
    EXPECT_EQ(working.value("workingMessage"), "正在下载 QuickJS…");
    EXPECT_TRUE(menuOf(working).isEmpty()) << "QuickJS has no custom path";

    // 取消 ends the install; pressing an action of a state the row no longer has does nothing.
    model.act(quickJS);
    await(fixture.tools.waitForOperation(ExternalTool::QuickJS));
    EXPECT_FALSE(fixture.tools.status(ExternalTool::QuickJS).isWorking());
    EXPECT_FALSE(rowOf(model, quickJS).value("showsProgress").toBool());
    model.act(ffmpeg);
    EXPECT_FALSE(fixture.tools.hasOperation(ExternalTool::FFmpeg));
}

TEST(ExternalToolsSection, MenuItemsAndFeedback)
{
    ToolsFixture fixture;
    ExternalToolsSectionModel model;
    model.setTools(&fixture.tools);
    fixture.makeFailed(ExternalTool::YtDlp, "\n  下载失败：网络不通  \n第二行\n第三行\n第四行");
    QVariantMap failed = rowOf(model, ytDlp);
    EXPECT_EQ(failed.value("statusLine"), "安装失败");
    EXPECT_EQ(failed.value("failure"), "\n  下载失败：网络不通  \n第二行\n第三行\n第四行");
    EXPECT_EQ(failed.value("actionTitle"), "安装");
    EXPECT_TRUE(failed.value("actionProminent").toBool());
    const int choose = static_cast<int>(ToolRowLook::MenuItem::chooseExecutable);
    const int restore = static_cast<int>(ToolRowLook::MenuItem::restoreDetection);
    const int reveal = static_cast<int>(ToolRowLook::MenuItem::reveal);
    EXPECT_EQ(menuOf(failed), (QList<int>{choose, restore}));

    // 反馈 hands the sheet the tool and the failure's first line.
    FeedbackCenter &center = FeedbackCenter::shared();
    while (center.hasPending())
        center.dismiss();
    model.reportFailure(ytDlp);
    ASSERT_TRUE(center.hasPending());
    EXPECT_EQ(center.pending()->lines, (QStringList{"安装 yt-dlp", "下载失败：网络不通"}));
    EXPECT_EQ(center.pending()->source, FeedbackContext::Source::ComponentFailed);
    center.dismiss();
    // Only a failed row reports.
    model.reportFailure(ffmpeg);
    EXPECT_FALSE(center.hasPending());

    // An item the row does not offer is ignored; 恢复自动检测 clears the path and re-detects.
    model.choose(ytDlp, reveal);
    EXPECT_EQ(fixture.customPaths.value(ExternalTool::YtDlp), "/nonexistent/ytDlp");
    model.choose(ytDlp, restore);
    EXPECT_EQ(fixture.customPaths.value(ExternalTool::YtDlp), "");
    await(fixture.tools.refreshStatus(ExternalTool::YtDlp));
    EXPECT_FALSE(menuOf(rowOf(model, ytDlp)).contains(restore));
    // Without file panels the chooser does nothing.
    model.choose(ffmpeg, choose);
    EXPECT_FALSE(fixture.tools.hasOperation(ExternalTool::FFmpeg));
}

} // namespace
} // namespace pelko::test
