#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace pelko {

// One running instance per user. The first launch listens on a local socket in the user's
// runtime folder; a later launch hands its "pelko:" URLs to it and exits. The socket is open to
// the same user only, and the running instance accepts only "pelko:" URLs from it.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString socketName = defaultSocketName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // "$XDG_RUNTIME_DIR/pelko-<uid>.socket", else in the temporary folder.
    static QString defaultSocketName();
    // The "pelko:" URLs among a launch's arguments.
    static QStringList schemeURLs(const QStringList &arguments);

    // Sends the URLs to a running instance; true when one took them.
    bool handOff(const QStringList &urls, int timeoutMs = 1500) const;
    // Becomes the running instance; false when the socket cannot be claimed.
    bool listen();

signals:
    void urlsReceived(const QStringList &urls);

private:
    void acceptConnection();

    QString m_socketName;
    QLocalServer *m_server = nullptr;
};

} // namespace pelko
