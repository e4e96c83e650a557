/*
 * Gives the library tests a real library in a temporary folder, with helpers to read and write
 * files around it. Constructing OpenLibrary creates, opens and scans it; after a change, call
 * flush before reading the disk.
 */
#pragma once

#include "library/DiskQueue.h"
#include "common/AppError.h"
#include "library/LibraryService.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace pelko::test {

// A missing file reads as empty, just like an empty one.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes missing parent folders, replaces an existing file and throws on a short write.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write fixture file");
}

// A fresh library folder, opened, with its first rescan done.
struct OpenLibrary {
    QString root;
    std::unique_ptr<LibraryService> service = std::make_unique<LibraryService>();

    explicit OpenLibrary(const QString &name = QStringLiteral("Films"))
    {
        // `root` takes the returned path, which has the extension added.
        root = LibraryService::create(TestEnvironment::makeFolder(name + QStringLiteral("-parent")) + QLatin1Char('/') + name);
        service->open(root);
        await(service->waitForReload());
    }

    void rescan()
    {
        // reload only starts the scan; the wait finishes it.
        service->reload();
        await(service->waitForReload());
    }

    MediaItemRecord recordOnDisk(const MediaItem::Ptr &item) const
    {
        return MediaItemRecord::decode(readFile(item->folderPath() + QStringLiteral("/item.json")));
    }

    // Waits until every queued record write has landed.
    void flush() const { DiskQueue::library().barrier(); }
};

} // namespace pelko::test
