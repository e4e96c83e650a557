#pragma once

#include "process/ExternalTool.h"
#include "process/ToolStatus.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace pelko {

class AppNavigation;
class AppSettings;
class ToolManager;
class UsageEvents;

// The last onboarding step: the rows of yt-dlp and FFmpeg, the page's texts and buttons, all
// derived from the tool manager's statuses, and the actions of its buttons. QuickJS is not
// listed: the tool manager installs it by itself once yt-dlp is present. Main thread only.
namespace ComponentsStep {

inline constexpr std::array listedTools{ExternalTool::YtDlp, ExternalTool::FFmpeg};

// Estimated download size shown to the user; 0 for a tool without an estimate.
std::int64_t downloadSize(ExternalTool tool);
// Failed or missing: the download button offers it.
bool needsDownload(const ToolStatus &status);

// The right-hand status of a row.
struct StatusLabel {
    enum class Kind { size, progress, failed, ready, checking };
    Kind kind = Kind::checking;
    std::optional<double> progress; // progress only; absent shows a spinner
    QString text;                   // "37 MB", "99%", "已就绪", else empty
    bool operator==(const StatusLabel &) const = default;
};
StatusLabel statusLabel(const ToolStatus &status, std::int64_t size);

struct Row {
    ExternalTool tool = ExternalTool::YtDlp;
    QString systemImage;
    QString title;
    QString caption;
    QString failure; // empty unless the install failed; replaces the caption and is its tooltip
    StatusLabel status;
    bool operator==(const Row &) const = default;
};

enum class Footer { none, skipLink, backgroundNote };

struct Page {
    QList<Row> rows;
    std::int64_t pendingDownloadBytes = 0;
    bool allInstalled = false;
    bool isBusy = false;     // a listed tool is installing
    bool isChecking = false; // a listed tool's status is still being detected
    QString subtitle;
    // "下载（约 107 MB）" starts the downloads; "开始使用" finishes the onboarding.
    QString primaryTitle;
    bool primaryDownloads = false;
    // "开始使用" waits for the tool check: finishing earlier would record tools as present
    // that may turn out to be missing.
    bool primaryEnabled = true;
    Footer footer = Footer::none;
    QString footerText;
    bool operator==(const Page &) const = default;
};

using StatusOf = std::function<ToolStatus(ExternalTool)>;
// hasStarted: the download button was pressed since the step was shown.
Page page(const StatusOf &statusOf, bool hasStarted);

// Starts the managed install of every listed tool that is failed or missing, and no other.
void installMissing(ToolManager &tools);
void retry(ToolManager &tools, ExternalTool tool);

// What the feedback report of a failed install says: "安装 yt-dlp" and the failure's first line.
QStringList feedbackLines(ExternalTool tool, const QString &failure);

// Records "onboarding_completed", selects the whole library and marks the onboarding done.
// Refused (false) while "开始使用" waits for the tool check; the skip link is always taken.
bool finish(ToolManager &tools, AppNavigation &navigation, AppSettings &settings, UsageEvents &usage);

} // namespace ComponentsStep
} // namespace pelko
