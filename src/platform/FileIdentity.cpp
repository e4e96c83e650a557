/*
 * Remembers a regular file by device and inode number together with its path, size and
 * modification time, and finds it again after a move. of() fills the values from stat, and
 * toBookmark() and fromBookmark() turn them into compact JSON and back. resolve() tries the
 * recorded path first and then lists nearby folders, one level deep each. It compares device,
 * inode and file type, so a file edited in place still matches although its size and time have
 * changed.
 */
#include "platform/FileIdentity.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>

#include <sys/stat.h>

namespace pelko {
namespace {

const QString kind = QStringLiteral("pelko-file-identity");
constexpr int searchBudget = 20000;

// stat follows symbolic links, so a link yields the identity of the file it points to.
std::optional<struct stat> statOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

bool matches(const struct stat &info, const FileIdentity &identity)
{
    return quint64(info.st_dev) == identity.device && quint64(info.st_ino) == identity.inode && S_ISREG(info.st_mode);
}

// Looks through `folder` (one level) for the file; spends at most `budget` entries.
std::optional<QString> findIn(const QString &folder, const FileIdentity &identity, int &budget)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    // The budget belongs to the caller and keeps shrinking from folder to folder, so one huge
    // folder can use up the whole search.
    while (budget > 0 && it.hasNext()) {
        const QString candidate = it.next();
        --budget;
        if (auto info = statOf(candidate); info && matches(*info, identity))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    const auto info = statOf(path);
    if (!info || !S_ISREG(info->st_mode))
        return std::nullopt;
    return FileIdentity{QFileInfo(path).absoluteFilePath(), quint64(info->st_dev), quint64(info->st_ino),
                        qint64(info->st_size), qint64(info->st_mtim.tv_sec)};
}

QByteArray FileIdentity::toBookmark() const
{
    // The 64-bit numbers are written as decimal strings because a JSON number read as a double is
    // exact only up to 2^53.
    QJsonObject object{{QStringLiteral("kind"), kind},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("device"), QString::number(device)},
                       {QStringLiteral("inode"), QString::number(inode)},
                       {QStringLiteral("size"), QString::number(size)},
                       {QStringLiteral("modified"), QString::number(modifiedSeconds)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<FileIdentity> FileIdentity::fromBookmark(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonObject object = document.object();
    if (!document.isObject() || object.value(QStringLiteral("kind")).toString() != kind)
        return std::nullopt;
    bool ok[4] = {};
    FileIdentity identity;
    identity.path = object.value(QStringLiteral("path")).toString();
    identity.device = object.value(QStringLiteral("device")).toString().toULongLong(&ok[0]);
    identity.inode = object.value(QStringLiteral("inode")).toString().toULongLong(&ok[1]);
    identity.size = object.value(QStringLiteral("size")).toString().toLongLong(&ok[2]);
    identity.modifiedSeconds = object.value(QStringLiteral("modified")).toString().toLongLong(&ok[3]);
    // A missing key reads as an empty string, which fails the number conversion, so an incomplete
    // bookmark is rejected here instead of resolving with zeros.
    if (identity.path.isEmpty() || !ok[0] || !ok[1] || !ok[2] || !ok[3])
        return std::nullopt;
    return identity;
}

std::optional<FileIdentity::Resolved> FileIdentity::resolve(const QByteArray &bookmark)
{
    const auto identity = fromBookmark(bookmark);
    if (!identity)
        return std::nullopt;
    // Another file now standing at the old path has a different inode, so it is not returned and
    // the search below starts.
    if (auto info = statOf(identity->path); info && matches(*info, *identity))
        return Resolved{identity->path, false};

    const QString oldFolder = QFileInfo(identity->path).absolutePath();
    QStringList folders{oldFolder};
    const QString parent = QFileInfo(oldFolder).absolutePath();
    QDirIterator siblings(parent, QDir::Dirs | QDir::NoDotAndDotDot);
    // The limit counts the old folder already in the list, so at most 199 entries come from the
    // parent. For /v/films/a.mkv these are the folders directly in /v, including /v/films again,
    // which `seen` skips later.
    while (siblings.hasNext() && folders.size() < 200)
        folders << siblings.next();
    folders << parent;
    for (auto location : {QStandardPaths::MoviesLocation, QStandardPaths::DownloadLocation,
                          QStandardPaths::DesktopLocation, QStandardPaths::HomeLocation})
        folders << QStandardPaths::writableLocation(location);

    QSet<QString> seen;
    int budget = searchBudget;
    for (const QString &folder : std::as_const(folders)) {
        const QString clean = QDir::cleanPath(folder);
        // Cleaned paths make repeated folders compare equal, so none spends the budget twice.
        if (clean.isEmpty() || seen.contains(clean))
            continue;
        seen.insert(clean);
        // Only folders on the file's own device can hold it under the same inode.
        if (auto info = statOf(clean); !info || quint64(info->st_dev) != identity->device)
            continue;
        if (auto found = findIn(clean, *identity, budget))
            return Resolved{*found, true};
        if (budget <= 0)
            break;
    }
    return std::nullopt;
}

} // namespace pelko
