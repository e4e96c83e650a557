#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "process/ExternalTool.h"
#include "process/ToolStatus.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// Finds the tools' executables and probes what they are.
class ToolDiscovery {
public:
    // Searched after the PATH entries, for a PATH that lacks them.
    static const QStringList &fixedFolders();

    // A non-empty custom path (trimmed) decides alone: that file when it is executable, else
    // nothing. Otherwise the first executable named like the tool in the tools folder, then
    // the absolute entries of `pathVariable` in their order, then the fixed folders, each
    // folder once.
    static std::optional<QString> resolvePath(ExternalTool tool, const QString &customPath,
                                              const QString &toolsFolder, const QString &pathVariable);
    // The same with the real tools folder and the program's PATH.
    static std::optional<QString> resolvePath(ExternalTool tool, const QString &customPath);

    // Runs the executable for its version (and, for FFmpeg, its filter list). Never fails: a
    // failed run gives an absent version (or no burn-in support). Cancelling stops the child.
    static Task<InstalledTool> probeTool(QString path, ExternalTool tool, QString toolsFolder, CancelToken token = {});
    static Task<InstalledTool> probeTool(QString path, ExternalTool tool, CancelToken token = {});

    // "ffmpeg version 5.1.6-0+deb12u1 Copyright …" → "5.1.6-0+deb12u1"; drops a "-http…" tail.
    static QString parseFFmpegVersion(const QString &line);

    // Same folder, compared in standard form.
    static bool isInFolder(const QString &path, const QString &folder);
};

} // namespace pelko
