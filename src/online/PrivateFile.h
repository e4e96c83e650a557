#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace pelko {

// Writes `bytes` to `path` through a fresh temporary name made with mode 0600 beside it and
// renamed over `path`: the file is never readable by others, not even for a moment, and a
// reader sees the old or the new contents, never a mix. False on any failure (nothing left).
bool writePrivateFile(const QString &path, const QByteArray &bytes);

// A private work folder (mode 0700, made by mkdtemp in the temporary folder) that is removed
// with everything in it when the last owner lets go, whether the run succeeded, failed or was
// cancelled. Holds secrets such as the cookie file of one yt-dlp run.
class PrivateWorkFolder {
public:
    // Throws FileSystemError.
    static std::shared_ptr<PrivateWorkFolder> create();
    ~PrivateWorkFolder();
    PrivateWorkFolder(const PrivateWorkFolder &) = delete;
    PrivateWorkFolder &operator=(const PrivateWorkFolder &) = delete;

    const QString &path() const { return m_path; }

private:
    explicit PrivateWorkFolder(QString path) : m_path(std::move(path)) {}
    QString m_path;
};

} // namespace pelko
