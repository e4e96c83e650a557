#include "support/FakeFilePortal.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QTimer>

namespace pelko::test {

FakeFilePortal::FakeFilePortal()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("pelko-fake-portal")))
{
    m_registered = m_bus.isConnected()
        && m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this, QDBusConnection::ExportAllSlots)
        && m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

FakeFilePortal::~FakeFilePortal()
{
    if (m_bus.isConnected()) {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("pelko-fake-portal"));
}

QDBusObjectPath FakeFilePortal::OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options,
                                         const QDBusMessage &message)
{
    calls.append({parentWindow, title, options});
    if (answer == Answer::NoChooser) {
        message.setDelayedReply(true);
        m_bus.send(message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("No such interface")));
        return {};
    }
    QString sender = message.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                             .arg(sender, options.value(QStringLiteral("handle_token")).toString());
    // The user answers after the call has returned its request object.
    const uint code = answer == Answer::Files ? 0 : 1;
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
