#pragma once

// What may stand in place of one of the blocker's stored files after a backup, a sync tool or a
// curious user: each is put at a path, replacing what was there.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace pelko::test {

struct NotAFile {
    const char *name;
    std::function<bool(const QString &path)> put;
};

inline bool replaceWith(const QString &path, const std::function<bool(const QByteArray &)> &make)
{
    QFile::remove(path);
    return make(QFile::encodeName(path));
}

inline const NotAFile notAFileKinds[] = {
    {"a named pipe", [](const QString &path) { return replaceWith(path, [](const QByteArray &p) { return ::mkfifo(p.constData(), 0600) == 0; }); }},
    {"a link to /dev/zero", [](const QString &path) { return replaceWith(path, [](const QByteArray &p) { return ::symlink("/dev/zero", p.constData()) == 0; }); }},
    {"a folder", [](const QString &path) { return replaceWith(path, [](const QByteArray &p) { return QDir().mkpath(QFile::decodeName(p) + QStringLiteral("/inside")); }); }},
};

} // namespace pelko::test
