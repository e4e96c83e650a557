#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace pelko {

// Where the single instance keeps its lock and socket: a folder that only this user can enter,
// so that no other account can hold the lock or listen in the program's place. The runtime
// folder (Qt's runtime location) when it is such a folder and takes new files; else a private
// "instance" folder in the program's cache folder. Every launch of the same user under the
// same environment picks the same folder, so a read-only runtime folder never splits them.
class InstanceFolder {
public:
    // What a candidate folder is, as lstat and access find it.
    struct Facts {
        bool exists = false;
        bool isDirectory = false; // a real directory, not a link to one
        uid_t owner = 0;
        mode_t mode = 0;          // the permission bits
        bool writable = false;    // a file can be made in it
    };

    // The rule: a real directory of `user`'s own that nobody else may enter or list, and that
    // takes new files.
    static bool isPrivate(const Facts &facts, uid_t user);
    // The first private folder of `candidates` whose socket path fits a local socket's address;
    // empty when none is.
    static QString choose(const QStringList &candidates, uid_t user, const QString &socketFileName);

    // The folders tried, in order: the runtime location, then the cache fallback (made with
    // mode 0700 when it is missing).
    static QStringList candidates();
    // The folder chosen among candidates() for the calling user; empty when none is private.
    static QString forCurrentUser(const QString &socketFileName);

    static Facts factsOf(const QString &folder);
};

} // namespace pelko
