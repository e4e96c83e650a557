/*
 * Derives the last onboarding step from the tools' statuses and carries out its buttons. page()
 * makes a row for each listed tool and gathers the flags and the byte sum that decide the texts,
 * the footer and the primary button. installMissing() and finish() read the statuses anew from the
 * manager instead of relying on a page built earlier. No state is kept here.
 */
#include "ComponentsStep.h"

#include "common/TextFormat.h"
#include "platform/UsageEvents.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "shell/AppNavigation.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace pelko::ComponentsStep {

namespace {
QString tr(const char *text) { return QCoreApplication::translate("Onboarding", text); }

std::int64_t pendingBytes(const StatusOf &statusOf)
{
    // With both tools missing this gives 37 + 70 = 107 million bytes; a tool that is being
    // installed or checked adds nothing.
    std::int64_t bytes = 0;
    for (ExternalTool tool : listedTools)
        if (needsDownload(statusOf(tool)))
            bytes += downloadSize(tool);
    return bytes;
}
} // namespace

std::int64_t downloadSize(ExternalTool tool)
{
    switch (tool) {
    case ExternalTool::YtDlp: return 37'000'000;
    case ExternalTool::FFmpeg: return 70'000'000;
    case ExternalTool::QuickJS: return 0;
    }
    return 0;
}

bool needsDownload(const ToolStatus &status)
{
    // Working is left out, so pressing download again does not start a running install a second
    // time.
    return status.kind() == ToolStatus::Kind::Failed || status.kind() == ToolStatus::Kind::Missing;
}

StatusLabel statusLabel(const ToolStatus &status, std::int64_t size)
{
    using Kind = StatusLabel::Kind;
    switch (status.kind()) {
    case ToolStatus::Kind::Installed: return {Kind::ready, std::nullopt, tr("已就绪")};
    case ToolStatus::Kind::Failed: return {Kind::failed, std::nullopt, {}};
    case ToolStatus::Kind::Checking: return {Kind::checking, std::nullopt, {}};
    case ToolStatus::Kind::Missing: return {Kind::size, std::nullopt, formatByteCount(size)};
    case ToolStatus::Kind::Working: break;
    }
    // Only Working gets past the switch, and the unchecked use of workingState() relies on that.
    std::optional<double> progress = status.workingState()->progress;
    // A fraction that is no number shows the spinner rather than a bar.
    if (progress && !std::isfinite(*progress))
        progress.reset();
    if (!progress)
        return {Kind::progress, std::nullopt, {}};
    const double fraction = std::clamp(*progress, 0.0, 1.0);
    // Truncating keeps "100%" for a full fraction: 0.999 shows "99%". Values outside the range are
    // clamped first, so 1.2 shows "100%".
    return {Kind::progress, fraction, QString::number(int(std::trunc(fraction * 100))) + QLatin1Char('%')};
}

Page page(const StatusOf &statusOf, bool hasStarted)
{
    Page page;
    // Starts true because the loop can only turn it false; the other flags start false and are
    // turned on.
    page.allInstalled = true;
    for (ExternalTool tool : listedTools) {
        const ToolStatus status = statusOf(tool);
        Row row;
        row.tool = tool;
        // The other branch stands for FFmpeg alone, so a third listed tool would need a branch of
        // its own.
        if (tool == ExternalTool::YtDlp) {
            row.systemImage = QStringLiteral("arrow.down.circle");
            row.title = tr("下载器 yt-dlp");
            row.caption = tr("解析和下载视频");
        } else {
            row.systemImage = QStringLiteral("film");
            row.title = QStringLiteral("FFmpeg");
            row.caption = tr("合并音视频、导出字幕视频");
        }
        row.failure = status.failureMessage();
        row.status = statusLabel(status, downloadSize(tool));
        page.rows.append(row);
        page.allInstalled = page.allInstalled && status.isInstalled();
        page.isBusy = page.isBusy || status.isWorking();
        page.isChecking = page.isChecking || status.kind() == ToolStatus::Kind::Checking;
    }
    // This asks statusOf a second time for each tool; the rows and the sum agree only if it
    // answers the same within one call.
    page.pendingDownloadBytes = pendingBytes(statusOf);
    // A listed tool with an estimate of 0 would not count as pending, even when it is missing.
    const bool pending = page.pendingDownloadBytes >= 1;
    // Once the downloads run nothing is pending any more, and hasStarted keeps the page from
    // saying that all is ready.
    page.subtitle = pending || hasStarted ? tr("以下组件需要下载一次，之后都在本机运行。") : tr("需要的组件都已就绪。");
    page.primaryDownloads = pending;
    page.primaryTitle = pending ? tr("下载（约 %1）").arg(formatByteCount(page.pendingDownloadBytes)) : tr("开始使用");
    // With yt-dlp missing and FFmpeg still being checked, the button is enabled and offers 37 MB.
    // With nothing pending, the running check disables it.
    page.primaryEnabled = pending || !page.isChecking;
    if (pending) {
        page.footer = Footer::skipLink;
        page.footerText = tr("跳过，用到时再下载");
    } else if (page.isBusy) {
        page.footer = Footer::backgroundNote;
        page.footerText = tr("下载会在后台继续，可以先开始使用。");
    }
    return page;
}

void installMissing(ToolManager &tools)
{
    for (ExternalTool tool : listedTools)
        if (needsDownload(tools.status(tool)))
            retry(tools, tool);
}

void retry(ToolManager &tools, ExternalTool tool)
{
    tools.startOperation(tool, true, tools.installLatestOperation(tool));
}

QStringList feedbackLines(ExternalTool tool, const QString &failure)
{
    // Leading blank lines are skipped; a text of nothing but blanks leaves the line empty.
    QString first;
    for (const QString &line : failure.split(QLatin1Char('\n'))) {
        first = line.trimmed();
        if (!first.isEmpty())
            break;
    }
    return {QCoreApplication::translate("Feedback", "安装 %1").arg(toolDisplayName(tool)), first};
}

bool finish(ToolManager &tools, AppNavigation &navigation, AppSettings &settings, UsageEvents &usage)
{
    // hasStarted affects only the subtitle, which is not read here, so false will do.
    const Page shown = page([&tools](ExternalTool tool) { return tools.status(tool); }, false);
    // The skip link stays usable while a tool is checked; only "开始使用" waits for the check.
    if (!shown.primaryDownloads && !shown.primaryEnabled)
        return false;
    // A tool still installing or being checked counts as present.
    const bool installedAll = shown.pendingDownloadBytes < 1;
    if (usage.isStarted())
        usage.capture(QStringLiteral("onboarding_completed"), {{QStringLiteral("installed_all"), installedAll}});
    // The library is selected before the flag is set, so whatever reacts to the flag finds the
    // selection in place.
    navigation.setSidebar(SidebarItem::library(LibraryScope::all()));
    settings.setHasCompletedOnboarding(true);
    return true;
}

} // namespace pelko::ComponentsStep
