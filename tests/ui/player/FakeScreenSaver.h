#pragma once

#include <QObject>
#include <QStringList>

namespace pelko::test {

// A stand-in for the desktop's screen saver on the test's private session bus.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        calls << "Inhibit " + reason;
        Q_UNUSED(application)
        return 7;
    }
    void UnInhibit(uint cookie) { calls << "UnInhibit " + QString::number(cookie); }
};

} // namespace pelko::test
