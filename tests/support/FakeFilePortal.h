#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

namespace pelko::test {

// The desktop portal's file chooser on a private session bus of its own (a dbus-daemon it
// starts and ends), so that tests running beside it never meet it: it records each OpenFile
// call and answers it through the caller's request object as the real portal does, with the
// files it is given (or a cancel, or an error when it has no chooser). `clientBus()` is the
// connection the code under test asks through.
class FakeFilePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    enum class Answer { Files, Cancel, NoChooser };
    struct Call {
        QString parentWindow;
        QString title;
        QVariantMap options;
    };

    FakeFilePortal();
    ~FakeFilePortal() override;
    // False when the private bus could not be started.
    bool isRegistered() const { return m_registered; }
    QDBusConnection clientBus() const { return m_client; }

    Answer answer = Answer::Files;
    QStringList uris;
    QList<Call> calls;

public slots:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options,
                             const QDBusMessage &message);

private:
    QProcess m_daemon;
    QDBusConnection m_bus;
    QDBusConnection m_client;
    bool m_registered = false;
};

} // namespace pelko::test
