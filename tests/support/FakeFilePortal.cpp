/*
 * Runs a private message bus and answers file chooser calls on it. The constructor starts the
 * daemon, reads its address and opens two connections to it: one exports this object under the
 * portal's name, the other is handed to the code under test. OpenFile records the call, returns a
 * request path and sends the Response signal from the event loop, so the test must let events run
 * to receive it.
 */
#include "support/FakeFilePortal.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QTimer>

namespace pelko::test {

namespace {
// QtDBus keeps connections by name within the process, so the two ends need different names to be
// separate peers.
constexpr const char *serviceConnection = "pelko-fake-portal";
constexpr const char *clientConnection = "pelko-fake-portal-client";

// Staying in the foreground keeps the daemon a child that the destructor can end. The wait stops
// at the first whole line, or when five seconds pass without output; the empty string then
// returned leaves the portal unregistered.
QString startDaemon(QProcess &daemon)
{
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(5000))
        return {};
    while (!daemon.canReadLine() && daemon.waitForReadyRead(5000)) {
    }
    return QString::fromUtf8(daemon.readLine()).trimmed();
}
} // namespace

FakeFilePortal::FakeFilePortal()
    : m_bus(QString()), m_client(QString())
{
    const QString address = startDaemon(m_daemon);
    if (address.isEmpty())
        return;
    m_bus = QDBusConnection::connectToBus(address, QLatin1String(serviceConnection));
    m_client = QDBusConnection::connectToBus(address, QLatin1String(clientConnection));
    // The object is exported before the name is taken, so a caller that sees the name finds the
    // object behind it.
    m_registered = m_bus.isConnected() && m_client.isConnected()
        && m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this, QDBusConnection::ExportAllSlots)
        && m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

FakeFilePortal::~FakeFilePortal()
{
    QDBusConnection::disconnectFromBus(QLatin1String(clientConnection));
    QDBusConnection::disconnectFromBus(QLatin1String(serviceConnection));
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }
}

QDBusObjectPath FakeFilePortal::OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options,
                                         const QDBusMessage &message)
{
    calls.append({parentWindow, title, options});
    if (answer == Answer::NoChooser) {
        // Turns off the automatic reply, so the error is the only answer and the empty path
        // returned here is not sent.
        message.setDelayedReply(true);
        m_bus.send(message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("No such interface")));
        return {};
    }
    // The request path holds the caller's unique name without its colon and with dots replaced:
    // ":1.42" becomes "1_42".
    QString sender = message.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                             .arg(sender, options.value(QStringLiteral("handle_token")).toString());
    // The user answers after the call has returned its request object.
    const uint code = answer == Answer::Files ? 0 : 1;
    // Code and files are fixed now, so changing the public fields before the timer fires does not
    // alter this answer.
    const QVariantMap results{{QStringLiteral("uris"), uris}};
    QTimer::singleShot(0, this, [this, path, code, results] {
        QDBusMessage response = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Response"));
        response << code << results;
        m_bus.send(response);
    });
    return QDBusObjectPath(path);
}

} // namespace pelko::test
