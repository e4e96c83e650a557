/*
 * Tests how the state of an external tool becomes a row in the settings: its status line, colours,
 * button, menu and progress bar. Each case goes through ToolRowLook::of(), which takes the tool,
 * its status and an optional custom path and returns the finished look, so no window or real tool
 * is needed. One table covers states and origins, a second the progress values of an install, and
 * a last test the fixed symbols and menu titles.
 */
#include "ToolRowLook.h"

#include "common/Darkroom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pelko::test {
namespace {

using Action = ToolRowLook::Action;
using Item = ToolRowLook::MenuItem;

// Builds an installed status from the few facts that matter here. Subtitle burning defaults to
// true, so a case has to pass false explicitly to get the row that warns about libass.
ToolStatus installedAt(const char *path, std::optional<QString> version, bool managed, bool burnsIn = true)
{
    return ToolStatus::installed({QString::fromUtf8(path), std::move(version), managed, burnsIn});
}

// One row of input and expected look. The cases fill it by position, so a new or moved field means
// changing every entry of the table.
struct RowCase {
    const char *name;
    ExternalTool tool;
    ToolStatus status;
    // Empty means automatic detection. A path of nothing but white space must behave the same way:
    // no custom origin in the status line and no entry for going back to detection.
    std::optional<QString> customPath;
    const char *statusLine;
    QColor tint;
    // Kept apart from the tint because the two can differ: a failed install has a secondary tint
    // but an orange line, and a healthy installed tool a green tint but a secondary line.
    QColor lineColour;
    Action action;
    const char *actionTitle;
    // Order matters in the comparison: choose, restore, reveal. Choosing is offered for FFmpeg and
    // yt-dlp but not QuickJS, restoring needs a custom path that is not blank, and revealing needs
    // an installed copy. A missing QuickJS meets none of these, hence its empty menu.
    QList<Item> menu;
};

TEST(ToolRows, StateOriginActionAndMenu)
{
    const QColor orange = Darkroom::coral(), green = Darkroom::green(), accent = Darkroom::amber(),
                 secondary = Darkroom::textSecondary();
    const std::optional<QString> none;
    // The origin text follows a precedence. A custom path wins even over a managed copy; after
    // that come managed copies, /usr/local and the system's /usr/bin, and anything else shows its
    // full path. The folder must match as a whole: "/usr/binaries/ffmpeg" begins with the letters
    // "/usr/bin" but keeps its full path. Without a version the separator goes too, leaving the
    // origin alone. An FFmpeg lacking libass shows the warning in place of both.
    const RowCase cases[] = {
        {"an FFmpeg without libass offers the full build", ExternalTool::FFmpeg,
         installedAt("/usr/local/bin/ffmpeg", "6.1", false, false), none,
         "缺少 libass，无法导出带字幕视频", orange, orange, Action::installFull, "安装完整版",
         {Item::chooseExecutable, Item::reveal}},
        {"the same FFmpeg with libass: version and /usr/local, no button", ExternalTool::FFmpeg,
         installedAt("/usr/local/bin/ffmpeg", "6.1", false), none, "6.1 · /usr/local", green, secondary,
         Action::none, "", {Item::chooseExecutable, Item::reveal}},
        {"a system package", ExternalTool::FFmpeg, installedAt("/usr/bin/ffmpeg", "5.1.6-0+deb12u1", false), none,
         "5.1.6-0+deb12u1 · 系统软件包", green, secondary, Action::none, "", {Item::chooseExecutable, Item::reveal}},
        {"a managed yt-dlp can be updated", ExternalTool::YtDlp,
         installedAt("/home/u/.local/share/Pelko/bin/yt-dlp", "2025.06.30", true), none,
         "2025.06.30 · 由 Pelko 管理", green, secondary, Action::update, "更新", {Item::chooseExecutable, Item::reveal}},
        {"a custom path wins over the folder the copy is in", ExternalTool::YtDlp,
         installedAt("/usr/bin/yt-dlp", "2024.01.01", false), QString("/usr/bin/yt-dlp"), "2024.01.01 · 自定义路径",
         green, secondary, Action::update, "更新", {Item::chooseExecutable, Item::restoreDetection, Item::reveal}},
        {"a custom path set over a managed copy still reads custom", ExternalTool::FFmpeg,
         installedAt("/home/u/.local/share/Pelko/bin/ffmpeg", "7.1", true), QString("/opt/ff/ffmpeg"),
         "7.1 · 自定义路径", green, secondary, Action::none, "",
         {Item::chooseExecutable, Item::restoreDetection, Item::reveal}},
        {"a custom path of white space counts as none", ExternalTool::YtDlp,
         installedAt("/usr/bin/yt-dlp", "2024.01.01", false), QString(" \t\n "), "2024.01.01 · 系统软件包", green,
         secondary, Action::update, "更新", {Item::chooseExecutable, Item::reveal}},
        {"no version: the origin alone, here the full path", ExternalTool::FFmpeg,
         installedAt("/home/u/bin/ffmpeg", std::nullopt, false), none, "/home/u/bin/ffmpeg", green, secondary,
         Action::none, "", {Item::chooseExecutable, Item::reveal}},
        {"a path that only starts like /usr/bin is no system package", ExternalTool::FFmpeg,
         installedAt("/usr/binaries/ffmpeg", "6.0", false), none, "6.0 · /usr/binaries/ffmpeg", green, secondary,
         Action::none, "", {Item::chooseExecutable, Item::reveal}},
        {"an installed QuickJS only offers the file manager", ExternalTool::QuickJS,
         installedAt("/home/u/.local/share/Pelko/bin/qjs", "2024-01-13", true), none, "2024-01-13 · 由 Pelko 管理",
         green, secondary, Action::none, "", {Item::reveal}},
        {"a missing QuickJS has an empty menu", ExternalTool::QuickJS, ToolStatus::missing(), none,
         "未安装 · 读取 YouTube 视频格式", secondary, secondary, Action::install, "安装", {}},
        {"a missing yt-dlp", ExternalTool::YtDlp, ToolStatus::missing(), none, "未安装 · 解析与下载视频", secondary,
         secondary, Action::install, "安装", {Item::chooseExecutable}},
        {"a missing FFmpeg behind a custom path can return to detection", ExternalTool::FFmpeg,
         ToolStatus::missing(), QString("/nowhere/ffmpeg"), "未安装 · 合并音视频、提取音轨、烧录字幕", secondary,
         secondary, Action::install, "安装", {Item::chooseExecutable, Item::restoreDetection}},
        {"installing", ExternalTool::FFmpeg, ToolStatus::working(0.25, "正在下载…"), none, "安装中…", accent,
         secondary, Action::cancel, "取消", {Item::chooseExecutable}},
        {"failed", ExternalTool::YtDlp, ToolStatus::failed("网络不通\n第二行\n第三行\n第四行"), none, "安装失败",
         secondary, orange, Action::install, "安装", {Item::chooseExecutable}},
        {"checking", ExternalTool::YtDlp, ToolStatus::checking(), none, "检测中…", accent, secondary, Action::none,
         "", {Item::chooseExecutable}},
    };
    for (const RowCase &c : cases) {
        // Adds the case name to each failure below, since the line number is the same for the
        // whole table.
        SCOPED_TRACE(c.name);
        const ToolRowLook look = ToolRowLook::of(c.tool, c.status, c.customPath);
        EXPECT_EQ(look.statusLine, QString::fromUtf8(c.statusLine));
        EXPECT_EQ(look.tint, c.tint);
        EXPECT_EQ(look.statusColor, c.lineColour);
        EXPECT_EQ(look.action, c.action);
        EXPECT_EQ(look.actionTitle, QString::fromUtf8(c.actionTitle));
        // Worked out from the action instead of listed per case: just the plain install is
        // prominent, so the offer of the full FFmpeg build and the yt-dlp update stay ordinary
        // buttons.
        EXPECT_EQ(look.actionProminent, c.action == Action::install);
        EXPECT_EQ(look.menu, c.menu);
        EXPECT_EQ(look.showsProgress, c.status.isWorking());
        // The status line of a failure is a fixed short text; the detailed message travels in this
        // separate field, such as the four-line one in the table.
        EXPECT_EQ(look.failure, c.status.failureMessage());
        EXPECT_EQ(look.name, toolDisplayName(c.tool));
    }
}

// Fractions outside 0 to 1 are clamped at full opacity: 1.7 becomes 1.0 and -0.2 becomes 0.0. A
// missing fraction means progress is unknown, shown as an empty bar at opacity 0.4, which sets it
// apart from a known 0.
TEST(ToolRows, ProgressOfAnInstall)
{
    // NaN has to be treated as unknown before any clamping: comparisons with it are false, so an
    // ordinary clamp would let it through to the bar.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::optional<double> fraction;
        double progress;
        double opacity;
    } cases[] = {
        {0.25, 0.25, 1.0},
        {std::nullopt, 0.0, 0.4},
        {nan, 0.0, 0.4},
        {1.7, 1.0, 1.0},
        {-0.2, 0.0, 1.0},
    };
    for (const auto &c : cases) {
        const ToolRowLook look = ToolRowLook::of(ExternalTool::YtDlp, ToolStatus::working(c.fraction, "准备中…"), {});
        EXPECT_TRUE(look.showsProgress);
        EXPECT_DOUBLE_EQ(look.progress, c.progress);
        EXPECT_DOUBLE_EQ(look.progressOpacity, c.opacity);
        // The message given with the working status is passed on unchanged here, while the status
        // line of an installing tool keeps its own fixed text.
        EXPECT_EQ(look.workingMessage, "准备中…");
    }
}

TEST(ToolRows, SymbolsAndMenuTitles)
{
    // The status is the same in these three checks, so the differing symbols can come only from
    // the tool.
    EXPECT_EQ(ToolRowLook::of(ExternalTool::YtDlp, ToolStatus::checking(), {}).systemImage, "arrow.down.circle");
    EXPECT_EQ(ToolRowLook::of(ExternalTool::FFmpeg, ToolStatus::checking(), {}).systemImage, "film");
    EXPECT_EQ(ToolRowLook::of(ExternalTool::QuickJS, ToolStatus::checking(), {}).systemImage, "curlybraces");
    // Titles depend on the menu item alone, so they can be asked for without building a look.
    EXPECT_EQ(ToolRowLook::menuTitle(Item::chooseExecutable), "选择可执行文件…");
    EXPECT_EQ(ToolRowLook::menuTitle(Item::restoreDetection), "恢复自动检测");
    EXPECT_EQ(ToolRowLook::menuTitle(Item::reveal), "在文件管理器中显示");
}

} // namespace
} // namespace pelko::test
