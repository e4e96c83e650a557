#pragma once

#include <QString>

namespace pelko {

// A private work folder (mode 0700, made by mkdtemp inside the user's temporary folder, named
// "Pelko-" + random letters), removed with everything in it when its owner lets go, whether
// the work succeeded, failed, threw or was cancelled. Hold it in a std::shared_ptr where
// several owners share one folder (the cookie file of a yt-dlp run).
class TemporaryWorkFolder {
public:
    // Throws FileSystemError when the folder cannot be made.
    TemporaryWorkFolder();
    ~TemporaryWorkFolder();
    TemporaryWorkFolder(const TemporaryWorkFolder &) = delete;
    TemporaryWorkFolder &operator=(const TemporaryWorkFolder &) = delete;

    const QString &path() const { return m_path; }
    // The path of an entry named `name` inside the folder.
    QString file(const QString &name) const { return m_path + QLatin1Char('/') + name; }

private:
    QString m_path;
};

} // namespace pelko
