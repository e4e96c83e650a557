#include "platform/AppDirectories.h"

#include "common/FileSystemError.h"
#include "platform/LeftoverJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdlib.h>

namespace pelko {

QString AppDirectories::createDirectory(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

QString AppDirectories::supportRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Pelko");
}

QString AppDirectories::supportFolder(const QString &name)
{
    createDirectory(supportRoot());
    return createDirectory(supportRoot() + QLatin1Char('/') + name);
}

QString AppDirectories::toolsFolder() { return supportFolder(QStringLiteral("bin")); }
QString AppDirectories::modelsFolder() { return supportFolder(QStringLiteral("models")); }
QString AppDirectories::partialDownloadsFolder() { return supportFolder(QStringLiteral("Partial Downloads")); }
QString AppDirectories::filterListsFolder() { return supportFolder(QStringLiteral("FilterLists")); }

QString AppDirectories::keyValueStoreFolder()
{
    // The folder is made once per process; later calls only name it.
    static std::once_flag once;
    std::call_once(once, [] { supportFolder(QStringLiteral("kv")); });
    return supportRoot() + QStringLiteral("/kv");
}

QString AppDirectories::cacheFolder()
{
    return createDirectory(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/Pelko"));
}

namespace {

// Every work folder this process made. A folder belongs to the coroutine that made it, which
// removes it when it ends; one still suspended when the program quits (a tool installing in
// the background) never ends, so what is left goes at exit.
struct WorkFolderRegistry {
    std::mutex mutex;
    QStringList folders;

    static WorkFolderRegistry &instance()
    {
        static auto *registry = [] {
            auto *made = new WorkFolderRegistry; // never destroyed: the exit handler reads it
            std::atexit([] { instance().removeAll(); });
            return made;
        }();
        return *registry;
    }

    void add(const QString &folder)
    {
        std::lock_guard lock(mutex);
        if (folders.size() >= 64) // forget those their owners removed
            folders.removeIf([](const QString &path) { return !QFileInfo::exists(path); });
        folders << folder;
    }

    void removeAll()
    {
        std::lock_guard lock(mutex);
        for (const QString &folder : std::as_const(folders))
            AppDirectories::removeTemporaryWorkFolder(folder);
        folders.clear();
    }
};

} // namespace

QString AppDirectories::makeTemporaryWorkFolder()
{
    const QString folder = LeftoverJournal::createFolder(QDir::tempPath() + QStringLiteral("/Pelko-XXXXXX"));
    WorkFolderRegistry::instance().add(folder);
    return folder;
}

void AppDirectories::removeTemporaryWorkFolder(const QString &folder)
{
    QDir(folder).removeRecursively();
    if (!QFileInfo::exists(folder))
        LeftoverJournal::forget(folder);
}

void AppDirectories::removeLeftoverWorkFolders()
{
    WorkFolderRegistry::instance().removeAll();
}

} // namespace pelko

namespace pelko {

QString AppDirectories::proposedVideosFolder()
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return !videos.isEmpty() && QFileInfo(videos).isDir() ? videos : QDir::homePath();
}

} // namespace pelko
