#pragma once

#include <QString>

namespace pelko {

// The folders the program owns. Support folders live under "$XDG_DATA_HOME/Pelko" and are
// created on every call (a failure to create one is ignored; the path is returned anyway).
// Callable from any thread.
class AppDirectories {
public:
    // "$XDG_DATA_HOME/Pelko"
    static QString supportRoot();
    // supportRoot() + "/" + name, created with its parents.
    static QString supportFolder(const QString &name);

    static QString toolsFolder();            // "bin": managed yt-dlp, ffmpeg, ffprobe, qjs
    static QString modelsFolder();           // "models": speech models
    static QString partialDownloadsFolder(); // "Partial Downloads": staging for network volumes
    static QString filterListsFolder();      // "FilterLists"
    // "kv": the key-value stores' folder. Created once per process, on first use.
    static QString keyValueStoreFolder();

    // "$XDG_CACHE_HOME/Pelko", created with its parents.
    static QString cacheFolder();

    // A new private folder (mode 0700, made by mkdtemp) inside the user's temporary folder,
    // named "Pelko-" + random letters. The caller removes it (TemporaryWorkFolder does);
    // whatever is left when the process exits is removed then, and what a process that died
    // left at the next start (LeftoverJournal). Throws FileSystemError.
    static QString makeTemporaryWorkFolder();
    // Removes a folder makeTemporaryWorkFolder() made, with everything in it.
    static void removeTemporaryWorkFolder(const QString &folder);
    // Removes every work folder of this process that is still there; at quitting, while
    // work may still be suspended in them.
    static void removeLeftoverWorkFolders();

    // Creates `path` with its parents; returns `path` whether or not that worked.
    static QString createDirectory(const QString &path);

    // The folder proposed for what the user saves or creates: the user's videos folder where
    // it exists, else the home folder (a panel must list the folder it names).
    static QString proposedVideosFolder();
};

} // namespace pelko
