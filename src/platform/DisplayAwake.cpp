/*
 * Holds a screen saver inhibition over D-Bus without waiting for the service. begin() sends
 * Inhibit and returns; the cookie comes in a later reply, and end() sends it back with UnInhibit.
 * m_held records what the caller wants, and the reply handler checks it on arrival to keep the
 * cookie or release it at once.
 */
#include "platform/DisplayAwake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

namespace pelko {
namespace {

Q_LOGGING_CATEGORY(lcDisplayAwake, "pelko.platform.displayawake")

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

// The Inhibit reply arrives later; an end() before it releases the cookie on arrival.
class ScreenSaverInhibit : public QObject, public DisplayAwake {
public:
    ~ScreenSaverInhibit() override { end(); }

    void begin(const QString &reason) override
    {
        if (m_held)
            return;
        m_held = true;
        const quint64 generation = ++m_generation;
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Inhibit"));
        call << QCoreApplication::applicationName() << reason;
        auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
            watcher->deleteLater();
            const QDBusPendingReply<quint32> reply = *watcher;
            if (reply.isError()) {
                qCDebug(lcDisplayAwake) << "no screen saver service:" << reply.error().message();
                return;
            }
            // With begin, end, begin before any reply, the first reply carries generation 1 while
            // the current one is 2, so its cookie is released and the second is kept. Testing
            // m_held alone would store the first and then overwrite it, leaving that inhibition
            // unreleased.
            if (m_held && generation == m_generation)
                m_cookie = reply.value();
            else
                release(reply.value());
        });
    }

    void end() override
    {
        if (!m_held)
            return;
        m_held = false;
        if (m_cookie)
            release(*std::exchange(m_cookie, std::nullopt));
    }

    // True from begin() on, even while the reply is pending or after the service answered with an
    // error.
    bool isHeld() const override { return m_held; }

private:
    static void release(quint32 cookie)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("UnInhibit"));
        call << cookie;
        QDBusConnection::sessionBus().send(call);
    }

    bool m_held = false;
    quint64 m_generation = 0;
    std::optional<quint32> m_cookie;
};

} // namespace

std::unique_ptr<DisplayAwake> DisplayAwake::screenSaver()
{
    return std::make_unique<ScreenSaverInhibit>();
}

} // namespace pelko
