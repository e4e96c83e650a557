/*
 * Decides whether this launch becomes the running instance or passes its requests to one. claim()
 * tries handOff() first and calls listen() only when that fails, with the launch lock around both.
 * In the running instance acceptConnection() gathers the bytes of each connection until the sender
 * disconnects, because the end of the connection is the end of the message, and then emits the
 * lines that pass isDeliverable().
 */
#include "shell/SingleInstance.h"

#include "shell/InstanceFolder.h"
#include "shell/LaunchLock.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <algorithm>

#include <sys/socket.h>
#include <unistd.h>

namespace pelko {
namespace {

// The limit for one connection. Passing it aborts the socket, and the disconnect handler tests it
// again, so an oversized message is dropped whole.
constexpr qint64 maximumMessageBytes = 64 * 1024;

bool isSameUser(const QLocalSocket &socket)
{
    // Compared as 64-bit numbers, so the -1 of an unknown peer cannot equal a real user id.
    return SingleInstance::peerUser(socket.socketDescriptor()) == qint64(::geteuid());
}

} // namespace

SingleInstance::SingleInstance(QString socketName, QObject *parent)
    : QObject(parent), m_socketName(std::move(socketName))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketName()
{
    const QString name = QStringLiteral("pelko-") + QString::number(::geteuid()) + QStringLiteral(".socket");
    const QString folder = InstanceFolder::forCurrentUser(name);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

qint64 SingleInstance::peerUser(qintptr socketDescriptor)
{
    // The kernel fills this in; nothing the peer writes can change it.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (socketDescriptor < 0 || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return credentials.uid;
}

QStringList SingleInstance::schemeURLs(const QStringList &arguments)
{
    QStringList urls;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("pelko:"), Qt::CaseInsensitive))
            urls.append(argument);
    }
    return urls;
}

bool SingleInstance::isDeliverable(const QString &line)
{
    static const QLatin1String schemes[] = {QLatin1String("pelko:"), QLatin1String("http://"), QLatin1String("https://"),
                                            QLatin1String("file:")};
    return std::ranges::any_of(schemes, [&line](QLatin1String scheme) { return line.startsWith(scheme, Qt::CaseInsensitive); });
}

SingleInstance::Role SingleInstance::claim(const QStringList &requests, int timeoutMs, int lockPatienceMs)
{
    // Comes before the lock, as lockPath() would otherwise be a bare ".lock" in the current
    // folder.
    if (m_socketName.isEmpty())
        return Role::Failed;
    // Held from the hand-off to the listen: a launch that finds nobody to hand off to listens
    // before the next launch looks, so of two launches at once the second always hands off.
    const LaunchLock lock(lockPath(), std::chrono::milliseconds(lockPatienceMs), [this] { emit waitingForAnotherLaunch(); });
    // Only a timeout ends the claim here; when the lock file cannot be opened, the launch goes on
    // without it.
    if (lock.timedOut())
        return Role::Busy;
    if (handOff(requests, timeoutMs))
        return Role::HandedOff;
    return listen() ? Role::Running : Role::Failed;
}

bool SingleInstance::handOff(const QStringList &urls, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!isSameUser(socket)) {
        qWarning("pelko: the single-instance socket %s is another user's; nothing was handed to it", qPrintable(m_socketName));
        socket.abort();
        return false;
    }
    // The closing newline gives a launch without requests one byte to send, so the write can still
    // succeed; the receiver skips empty lines.
    socket.write((urls.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The receiver acts only once the connection closes.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    if (m_socketName.isEmpty())
        return false;
    auto *server = new QLocalServer(this);
    // Has to be set before listen(), which creates the socket with these permissions.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketName)) {
        // A socket left by a crashed instance: nobody answers on it, so it can be replaced.
        QLocalSocket probe;
        probe.connectToServer(m_socketName);
        if (probe.waitForConnected(300)) {
            delete server;
            return false;
        }
        QLocalServer::removeServer(m_socketName);
        if (!server->listen(m_socketName)) {
            delete server;
            return false;
        }
    }
    // Set only after listening has worked, so a failed call can be repeated.
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

void SingleInstance::acceptConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!isSameUser(*socket)) {
            qWarning("pelko: a connection from another user to the single-instance socket was closed");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        // The socket belongs to the server, a child of this object, and may still disconnect
        // during destruction; the pointer is null by then.
        QPointer<SingleInstance> self(this);
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > maximumMessageBytes)
                socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, socket, [socket, buffer, self] {
            // Takes bytes that arrived together with the close.
            buffer->append(socket->readAll());
            socket->deleteLater();
            if (!self || buffer->size() > maximumMessageBytes)
                return;
            // Decoded only when complete, since a read can end in the middle of a UTF-8 character.
            QStringList urls = QString::fromUtf8(*buffer).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            urls.removeIf([](const QString &line) { return !isDeliverable(line); });
            if (!urls.isEmpty())
                emit self->urlsReceived(urls);
        });
    }
}

} // namespace pelko
