#pragma once

#include "process/ExternalTool.h"
#include "process/ToolStatus.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// What one tool row of the components settings shows, derived from the tool's status and its
// custom-path setting alone, and which actions and menu items it offers.
struct ToolRowLook {
    enum class Action { none, install, installFull, update, cancel };
    enum class MenuItem { chooseExecutable, restoreDetection, reveal };

    ExternalTool tool = ExternalTool::YtDlp;
    QString name;
    QString systemImage;
    QColor tint;
    QString statusLine;
    QColor statusColor;
    Action action = Action::none;
    QString actionTitle;
    bool actionProminent = false; // "安装" is the row's primary action
    bool showsProgress = false;   // while working
    double progress = 0;          // 0…1; 0 when indeterminate
    double progressOpacity = 1;   // 0.4 when indeterminate
    QString workingMessage;
    QString failure;              // the failure message while failed, else empty
    QList<MenuItem> menu;

    static ToolRowLook of(ExternalTool tool, const ToolStatus &status, const std::optional<QString> &customPath);

    // "自定义路径", "由 Pelko 管理", "系统软件包" (/usr/bin), "/usr/local", else the path itself.
    static QString origin(const InstalledTool &installed, const std::optional<QString> &customPath);
    // The version and origin joined by " · "; the origin alone when the version is unknown.
    static QString installedLine(const InstalledTool &installed, const std::optional<QString> &customPath);
    static bool hasCustomPath(const std::optional<QString> &customPath);
    static QString menuTitle(MenuItem item);
    static QString symbolOf(ExternalTool tool);
};

} // namespace pelko
