#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace pelko::test {

// The desktop portal's file chooser on the session bus, on a connection of its own: it
// records each OpenFile call and answers it through the caller's request object as the real
// portal does, with the files it is given (or a cancel, or an error when it has no chooser).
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
    // False without a session bus (run under dbus-run-session) or when a portal runs already.
    bool isRegistered() const { return m_registered; }

    Answer answer = Answer::Files;
    QStringList uris;
    QList<Call> calls;

public slots:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options,
                             const QDBusMessage &message);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};

} // namespace pelko::test
