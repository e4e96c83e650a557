/*
 * Turns a tool's status and custom-path setting into the texts, colours, button and menu of its
 * settings row. The function of() fills in the parts that all states share, then one case per
 * status kind sets the status line and, where there is something to do, the action; the menu is
 * added last, whatever the kind. Nothing is stored between calls, so a changed status or path
 * needs a fresh call.
 */
#include "ToolRowLook.h"

#include "common/Darkroom.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace pelko {

namespace {
QString tr(const char *text) { return QCoreApplication::translate("Settings", text); }
} // namespace

// A path of only white space counts as unset, so "  " neither changes the origin text nor offers a
// reset in the menu.
bool ToolRowLook::hasCustomPath(const std::optional<QString> &customPath)
{
    return customPath && !customPath->trimmed().isEmpty();
}

QString ToolRowLook::symbolOf(ExternalTool tool)
{
    switch (tool) {
    case ExternalTool::YtDlp: return QStringLiteral("arrow.down.circle");
    case ExternalTool::FFmpeg: return QStringLiteral("film");
    case ExternalTool::QuickJS: return QStringLiteral("curlybraces");
    }
    return {};
}

// The first match wins, so a custom path hides even a managed install. The prefixes end in a slash
// to match whole folder names: /usr/local/bin/ffmpeg gives /usr/local, while /usr/bin2/ffmpeg
// falls through to its full path.
QString ToolRowLook::origin(const InstalledTool &installed, const std::optional<QString> &customPath)
{
    if (hasCustomPath(customPath))
        return tr("自定义路径");
    if (installed.isManaged)
        return tr("由 Pelko 管理");
    if (installed.path.startsWith(QLatin1String("/usr/bin/")))
        return tr("系统软件包");
    if (installed.path.startsWith(QLatin1String("/usr/local/")))
        return QStringLiteral("/usr/local");
    return installed.path;
}

QString ToolRowLook::installedLine(const InstalledTool &installed, const std::optional<QString> &customPath)
{
    QStringList parts;
    if (installed.version && !installed.version->isEmpty())
        parts << *installed.version;
    parts << origin(installed, customPath);
    return parts.join(QStringLiteral(" · "));
}

QString ToolRowLook::menuTitle(MenuItem item)
{
    switch (item) {
    case MenuItem::chooseExecutable: return tr("选择可执行文件…");
    case MenuItem::restoreDetection: return tr("恢复自动检测");
    case MenuItem::reveal: return tr("在文件管理器中显示");
    }
    return {};
}

ToolRowLook ToolRowLook::of(ExternalTool tool, const ToolStatus &status, const std::optional<QString> &customPath)
{
    ToolRowLook look;
    look.tool = tool;
    look.name = toolDisplayName(tool);
    look.systemImage = symbolOf(tool);
    look.statusColor = Darkroom::textSecondary();
    // Sets action and title together so that a button can't appear without its text; a state that
    // doesn't call this, such as Checking, keeps Action::none.
    const auto offer = [&look](Action action, const QString &title) {
        look.action = action;
        look.actionTitle = title;
    };

    switch (status.kind()) {
    case ToolStatus::Kind::Installed: {
        const InstalledTool &installed = *status.installedTool();
        look.tint = installed.supportsSubtitleBurnIn ? Darkroom::green() : Darkroom::coral();
        if (tool == ExternalTool::FFmpeg && !installed.supportsSubtitleBurnIn) {
            look.statusLine = tr("缺少 libass，无法导出带字幕视频");
            look.statusColor = Darkroom::coral();
            offer(Action::installFull, tr("安装完整版"));
        } else {
            look.statusLine = installedLine(installed, customPath);
            if (tool == ExternalTool::YtDlp)
                offer(Action::update, tr("更新"));
        }
        break;
    }
    case ToolStatus::Kind::Working: {
        const ToolStatus::Working &working = *status.workingState();
        look.tint = Darkroom::amber();
        look.statusLine = tr("安装中…");
        offer(Action::cancel, tr("取消"));
        look.showsProgress = true;
        // A missing, NaN or infinite progress counts as unknown and gives a 0.0 bar at 0.4
        // opacity. The finite test has to come before the clamp, which would pass NaN through; a
        // reported 1.2 becomes 1.0.
        const bool known = working.progress && std::isfinite(*working.progress);
        look.progress = known ? std::clamp(*working.progress, 0.0, 1.0) : 0.0;
        look.progressOpacity = known ? 1.0 : 0.4;
        look.workingMessage = working.message;
        break;
    }
    case ToolStatus::Kind::Failed:
        look.tint = Darkroom::textSecondary();
        look.statusLine = tr("安装失败");
        look.statusColor = Darkroom::coral();
        look.failure = status.failureMessage();
        offer(Action::install, tr("安装"));
        look.actionProminent = true;
        break;
    case ToolStatus::Kind::Checking:
        look.tint = Darkroom::amber();
        look.statusLine = tr("检测中…");
        break;
    case ToolStatus::Kind::Missing:
        look.tint = Darkroom::textSecondary();
        look.statusLine = tr("未安装 · %1").arg(toolPurpose(tool));
        offer(Action::install, tr("安装"));
        look.actionProminent = true;
        break;
    }

    // An installed FFmpeg with a custom path gets all three items in this order; a missing QuickJS
    // without one gets an empty menu.
    if (tool != ExternalTool::QuickJS)
        look.menu << MenuItem::chooseExecutable;
    if (hasCustomPath(customPath))
        look.menu << MenuItem::restoreDetection;
    if (status.isInstalled())
        look.menu << MenuItem::reveal;
    return look;
}

} // namespace pelko
