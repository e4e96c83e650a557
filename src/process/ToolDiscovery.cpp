/*
 * Finds external tools on disk and asks them what they are. resolvePath() picks one executable
 * from a custom path or an ordered folder list, without starting anything. probeTool() then runs a
 * given path through ProcessRunner to fill an InstalledTool record. A probe that fails leaves its
 * default in the record instead of throwing, but a cancellation passes through to the caller.
 */
#include "process/ToolDiscovery.h"

#include "platform/AppDirectories.h"
#include "process/ProcessRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace pelko {
namespace {

// A link is judged by its target, so a dangling link or one to a folder is refused.
bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path); // follows links
    return info.exists() && info.isFile() && info.isExecutable();
}

// The output's first non-empty line, or nothing when the run failed or printed nothing.
Task<std::optional<QString>> firstOutputLine(QString path, QStringList arguments, CancelToken token)
{
    std::optional<QString> line;
    try {
        ProcessOptions options;
        options.arguments = std::move(arguments);
        options.collectStandardOutput = true;
        const ProcessResult result = co_await ProcessRunner::run(path, std::move(options), token);
        const QStringList lines = result.standardOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A line of spaces survives the split and is trimmed to an empty string, which still
        // counts as a line.
        if (!lines.isEmpty())
            line = lines.first().trimmed();
    } catch (...) {
        // Must stay inside the handler, where the current exception is still known. Any other
        // failure ends here and leaves line empty.
        rethrowIfCancelled();
    }
    co_return line;
}

Task<bool> hasSubtitlesFilter(QString path, CancelToken token)
{
    bool found = false;
    try {
        ProcessOptions options;
        options.arguments = {QStringLiteral("-hide_banner"), QStringLiteral("-filters")};
        options.collectStandardOutput = true;
        const ProcessResult result = co_await ProcessRunner::run(path, std::move(options), token);
        // The spaces on both sides match the whole word in the listing, so a longer name that
        // merely contains it does not count. A failed run reads as no filter.
        found = result.standardOutput.contains(QStringLiteral(" subtitles "));
    } catch (...) {
        rethrowIfCancelled();
    }
    co_return found;
}

} // namespace

// The same five folders in the same order as ProcessEnvironment::standardFolders(), but a separate
// list that a change there does not reach.
const QStringList &ToolDiscovery::fixedFolders()
{
    static const QStringList folders{QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"),
                                     QStringLiteral("/bin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
    return folders;
}

std::optional<QString> ToolDiscovery::resolvePath(ExternalTool tool, const QString &customPath,
                                                  const QString &toolsFolder, const QString &pathVariable)
{
    const QString custom = customPath.trimmed();
    // A custom path is final: when it is not executable the result is absent, with no fallback to
    // the folders. For QuickJS it is ignored and the search goes on.
    if (!custom.isEmpty() && tool != ExternalTool::QuickJS) {
        if (isExecutableFile(custom))
            return custom;
        return std::nullopt;
    }
    // First in the list, so a copy in the tools folder wins over one on PATH.
    QStringList folders{toolsFolder};
    const auto add = [&folders](const QString &folder) {
        if (!folders.contains(folder))
            folders.append(folder);
    };
    // PATH in its order, as a shell looks: the user's own newer copy (~/.local/bin from pipx or
    // pip --user) comes before the system's packaged one. The fixed folders only fill in for
    // a PATH that lacks them, as one a desktop launcher hands down may.
    for (const QString &folder : pathVariable.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Cleaning makes "/usr/bin/" and "/usr/bin" one entry, searched at its first position.
        // Relative entries are skipped, since they would depend on the working folder.
        if (folder.startsWith(QLatin1Char('/')))
            add(QDir::cleanPath(folder));
    }
    for (const QString &folder : fixedFolders())
        add(folder);
    const QString name = toolExecutableName(tool);
    for (const QString &folder : folders) {
        const QString candidate = folder + QLatin1Char('/') + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> ToolDiscovery::resolvePath(ExternalTool tool, const QString &customPath)
{
    return resolvePath(tool, customPath, AppDirectories::toolsFolder(),
                       QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH")));
}

bool ToolDiscovery::isInFolder(const QString &path, const QString &folder)
{
    // Compares the direct parent as text, without resolving links: a link inside the folder counts
    // as in it, a file in a subfolder does not.
    const QString parent = QDir::cleanPath(QFileInfo(path).absolutePath());
    return parent == QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString ToolDiscovery::parseFFmpegVersion(const QString &line)
{
    QString rest = line;
    rest.replace(QStringLiteral("ffmpeg version "), QString());
    const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString first = words.isEmpty() ? rest : words.first();
    const QStringList pieces = first.split(QStringLiteral("-http"), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? first : pieces.first();
}

Task<InstalledTool> ToolDiscovery::probeTool(QString path, ExternalTool tool, QString toolsFolder, CancelToken token)
{
    InstalledTool record;
    record.path = path;
    record.isManaged = isInFolder(path, toolsFolder);
    const std::optional<QString> line = co_await firstOutputLine(path, toolVersionArguments(tool), token);
    if (line)
        record.version = tool == ExternalTool::FFmpeg ? parseFFmpegVersion(*line) : *line;
    // Tools other than FFmpeg keep true without a probe; for FFmpeg a second run decides.
    record.supportsSubtitleBurnIn = true;
    if (tool == ExternalTool::FFmpeg)
        record.supportsSubtitleBurnIn = co_await hasSubtitlesFilter(path, token);
    co_return record;
}

Task<InstalledTool> ToolDiscovery::probeTool(QString path, ExternalTool tool, CancelToken token)
{
    return probeTool(std::move(path), tool, AppDirectories::toolsFolder(), std::move(token));
}

} // namespace pelko
