#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace pelko {

// One running instance per user. The first launch listens on a local socket in a folder of the
// user's own (InstanceFolder); a later launch hands its requests (the links and files it was
// started with) to it and exits. Both ends check that the other runs as the same user before
// anything passes, and the running instance accepts only "pelko:", "http(s):" and "file:" URLs.
// A lock beside the socket is held from the hand-off to the listen, so of launches made at once
// exactly one becomes the instance; a launch waits for it a bounded time.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString socketName = defaultSocketName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // "pelko-<uid>.socket" in InstanceFolder::forCurrentUser(); empty when the user has no
    // private folder for it.
    static QString defaultSocketName();
    // The "pelko:" URLs among a launch's arguments.
    static QStringList schemeURLs(const QStringList &arguments);
    // The lines a running instance takes from a later launch: "pelko:", "http:", "https:" and
    // "file:" URLs.
    static bool isDeliverable(const QString &line);
    // The lock file beside the socket.
    QString lockPath() const { return m_socketName + QStringLiteral(".lock"); }

    enum class Role { HandedOff, Running, Failed, Busy };
    // Under the launch lock: hands the requests to a running instance (HandedOff), or else
    // becomes it (Running). Failed when neither worked; the program then runs alone. Busy when
    // another launch kept the lock for `lockPatienceMs`: nothing was handed off or claimed.
    Role claim(const QStringList &requests, int timeoutMs = 1000, int lockPatienceMs = 15000);

    // Sends the URLs to a running instance of the same user; true when one took them.
    bool handOff(const QStringList &urls, int timeoutMs = 1500) const;
    // Becomes the running instance; false when the socket cannot be claimed. Connections from
    // another user are closed unread.
    bool listen();

    // The user the process at the other end of a connected local socket runs as; -1 when the
    // kernel does not say.
    static qint64 peerUser(qintptr socketDescriptor);

signals:
    void urlsReceived(const QStringList &urls);
    // Another launch holds the lock; the claim waits for it to hand off or listen. Emitted on
    // the claiming thread.
    void waitingForAnotherLaunch();

private:
    void acceptConnection();

    QString m_socketName;
    QLocalServer *m_server = nullptr;
};

} // namespace pelko
