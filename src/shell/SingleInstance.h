#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace pelko {

// One running instance per user. The first launch listens on a local socket in the user's
// runtime folder; a later launch hands its requests (the links and files it was started with) to
// it and exits. The socket is open to the same user only, and the running instance accepts
// only "pelko:", "http(s):" and "file:" URLs from it. A lock beside the socket is held from
// the hand-off to the listen, so of launches made at once exactly one becomes the instance.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString socketName = defaultSocketName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // "$XDG_RUNTIME_DIR/pelko-<uid>.socket", else in the temporary folder.
    static QString defaultSocketName();
    // The "pelko:" URLs among a launch's arguments.
    static QStringList schemeURLs(const QStringList &arguments);
    // The lines a running instance takes from a later launch: "pelko:", "http:", "https:" and
    // "file:" URLs.
    static bool isDeliverable(const QString &line);
    // The lock file beside the socket.
    QString lockPath() const { return m_socketName + QStringLiteral(".lock"); }

    enum class Role { HandedOff, Running, Failed };
    // Under the launch lock: hands the requests to a running instance (HandedOff), or else
    // becomes it (Running). Failed when neither worked; the program then runs alone.
    Role claim(const QStringList &requests, int timeoutMs = 1000);

    // Sends the URLs to a running instance; true when one took them.
    bool handOff(const QStringList &urls, int timeoutMs = 1500) const;
    // Becomes the running instance; false when the socket cannot be claimed.
    bool listen();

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
