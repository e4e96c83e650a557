#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "async/TaskHandle.h"
#include "process/ExternalTool.h"
#include "process/ToolInstaller.h"
#include "process/ToolStatus.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pelko {

// Where the tool manager reads and stores the user's custom yt-dlp and FFmpeg paths (the
// settings "customYtDlpPath" and "customFFmpegPath"; QuickJS has none). Empty text = unset.
struct CustomToolPaths {
    std::function<QString(ExternalTool)> read;
    std::function<void(ExternalTool, const QString &)> write;
};

// The one owner of the three tools' states: detects them, hands out their executables, runs
// one install or update per tool at a time and applies the automatic rules (QuickJS installed
// once per run when yt-dlp is present, one quiet update of a managed yt-dlp per run, an old
// single-file yt-dlp replaced). Main thread only.
class ToolManager : public QObject {
    Q_OBJECT
public:
    // An install or update body: reports progress, may throw; CancelledError is no failure.
    using Operation = std::function<Task<>(ToolProgress, CancelToken)>;

    ToolManager(CustomToolPaths paths, std::shared_ptr<const ToolInstaller> installer, QObject *parent = nullptr);

    ToolStatus status(ExternalTool tool) const;
    // The installed path, else what discovery finds on disk; throws ToolMissingError.
    QString executablePath(ExternalTool tool) const;
    std::optional<QString> customPath(ExternalTool tool) const;
    // Stores the path (absent → empty) and re-detects the tool. Nothing for QuickJS.
    void setCustomPath(ExternalTool tool, const std::optional<QString> &path);
    // The tool's custom path when it is set and leads to no executable any more.
    std::optional<MissingCustomPath> missingCustomPath(ExternalTool tool) const;
    // Drops the custom path and awaits the detection of the copy found without it.
    Task<> useDetectedCopy(ExternalTool tool);

    Task<> prepareTools();
    Task<> refreshStatus(ExternalTool tool);

    // Dropped while the tool is working.
    void startOperation(ExternalTool tool, bool reportsFailure, Operation operation);
    void cancelOperation(ExternalTool tool);
    bool hasOperation(ExternalTool tool) const { return m_operations.contains(tool); }
    Task<> waitForOperation(ExternalTool tool);

    // Installs the tool unless it is working, waits, and answers whether it is usable (and,
    // when asked, able to burn in subtitles). A custom FFmpeg path is never replaced by a
    // managed download: then the answer comes from the custom copy.
    Task<bool> waitForTool(ExternalTool tool, bool needsSubtitleBurnIn);
    Task<> waitForYtDlp();
    void installOrUpdateYtDlp(bool quietly);

    Operation installLatestOperation(ExternalTool tool) const;

    bool checkedForYtDlpUpdate() const { return m_checkedForYtDlpUpdate; }
    bool triedInstallingQuickJS() const { return m_triedInstallingQuickJS; }

signals:
    void statusChanged(pelko::ExternalTool tool);
    void operationsChanged();

private:
    void setStatus(ExternalTool tool, ToolStatus status);
    Task<> runOperation(ExternalTool tool, bool reportsFailure, Operation operation, CancelToken token);
    void installQuickJSIfNeeded();
    void updateManagedQuickJS();
    ToolProgress progressReporter(ExternalTool tool);

    CustomToolPaths m_paths;
    std::shared_ptr<const ToolInstaller> m_installer;
    QHash<ExternalTool, ToolStatus> m_statuses;
    struct RunningOperation {
        quint64 id = 0;
        TaskHandle<> handle;
    };
    void removeOperation(ExternalTool tool, quint64 id);
    QString customPathText(ExternalTool tool) const;

    QHash<ExternalTool, RunningOperation> m_operations;
    // Operations replaced while they re-detect their tool; kept so they are not cancelled.
    QList<TaskHandle<>> m_retired;
    quint64 m_nextOperationId = 1;
    bool m_checkedForYtDlpUpdate = false;
    bool m_triedInstallingQuickJS = false;
};

} // namespace pelko
