#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pelko {

// What stands in for a file bookmark: the path with the file's device, inode, size and
// modification time, kept as opaque bytes beside the path. Bookmark bytes written by another
// system do not parse and never resolve. Safe on any thread.
struct FileIdentity {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;

    bool operator==(const FileIdentity &) const = default;

    // Absent when the file cannot be examined.
    static std::optional<FileIdentity> of(const QString &path);

    QByteArray toBookmark() const;
    static std::optional<FileIdentity> fromBookmark(const QByteArray &bytes);

    struct Resolved {
        QString path;
        bool isStale = false; // the file is no longer where the bookmark says
    };

    // Finds the file the bookmark names: at its recorded path when device and inode still
    // match, else by device and inode among the neighbours of the old folder (its folder, the
    // folders beside it and the user's common folders, a bounded number of entries), so a file
    // moved within its file system is found again cheaply. Absent when not found.
    static std::optional<Resolved> resolve(const QByteArray &bookmark);
};

} // namespace pelko
