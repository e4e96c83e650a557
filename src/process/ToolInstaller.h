#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "process/ExternalTool.h"
#include "process/ToolReleaseHosts.h"
#include "process/ToolStatus.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace pelko {

// A fraction from 0 to 1 (absent: indeterminate) and a status text ending in "…" while a step
// runs. May be called from any thread.
using ToolProgress = std::function<void(std::optional<double> fraction, const QString &message)>;

// Downloads, checks and installs the managed tools into the tools folder. Each tool lives in
// a versioned folder "<name>-<stamp>" beside a link "<name>-dist" pointing at the current
// one; the executables in the tools folder ("yt-dlp", "ffmpeg", "ffprobe", "qjs") are links
// through "<name>-dist". A new version is unpacked, checked against the release's published
// SHA-256, probed for its version, and only then made current by renaming a new
// "<name>-dist" link over the old: a failed or interrupted install leaves the old tool as it
// was, and a running copy keeps its files.
class ToolInstaller {
public:
    explicit ToolInstaller(QString toolsFolder, ToolReleaseHosts hosts = ToolReleaseHosts::fromEnvironment());

    const QString &toolsFolder() const { return m_toolsFolder; }
    const ToolReleaseHosts &hosts() const { return m_hosts; }

    // Installs the latest release; returns the installed executable's path.
    Task<QString> installLatest(ExternalTool tool, ToolProgress progress, CancelToken token = {}) const;

    // Installs only when the release's tag is newer than `installed.version` (an absent
    // version is older than any).
    Task<> updateYtDlp(InstalledTool installed, ToolProgress progress, CancelToken token = {}) const;
    Task<> updateQuickJS(InstalledTool installed, ToolProgress progress, CancelToken token = {}) const;

    // The tag of the repository's latest release, from where "/releases/latest" redirects.
    Task<QString> latestReleaseVersion(QString repository, QString name, CancelToken token = {}) const;

    // "正在下载 yt-dlp：1.2 MB / 3.4 MB", or without " / total" and fraction when unknown.
    static std::pair<std::optional<double>, QString> downloadProgressMessage(std::int64_t received, std::int64_t total,
                                                                             const QString &label);
    // Numeric ordering of digit runs: "2025.9.1" < "2025.09.26" < "2025.10.01".
    static int compareVersions(const QString &a, const QString &b);
    // SHA-256 (lower-case hex) of `assetName` in a "HASH  NAME" checksum list; empty if absent.
    static QString checksumFor(const QByteArray &checksumList, const QString &assetName);

private:
    QString m_toolsFolder;
    ToolReleaseHosts m_hosts;
};

} // namespace pelko
