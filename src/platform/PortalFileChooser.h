#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace pelko {

// The desktop portal's file chooser (org.freedesktop.portal.FileChooser on the session bus):
// the desktop's own panel, which picks several files at once whatever toolkit draws it. A
// request is the method call plus the Response signal of its request object, which is
// listened for before the call so that no answer is missed. Main thread.
class PortalFileChooser {
public:
    struct Request {
        QString parentWindow; // "x11:<hex window id>", or empty
        QString title;
        QString filterName;   // one filter of glob patterns; none when empty
        QStringList patterns; // "*.mp4", …
        QString folder;       // where the panel starts; empty: the portal's choice
        bool multiple = false;
    };
    enum class Outcome { Chosen, Cancelled, Unavailable };
    using Done = std::function<void(Outcome, const QList<QUrl> &)>;

    explicit PortalFileChooser(QDBusConnection bus = QDBusConnection::sessionBus()) : m_bus(std::move(bus)) {}

    // Whether a portal runs on the bus or can be started by it; asks only the bus itself.
    bool isAvailable() const;
    // Opens the portal's panel; `done` runs once, later, from the event loop. Unavailable
    // when the portal has no file chooser or could not show one.
    void openFiles(const Request &request, Done done) const;

    static constexpr const char *service = "org.freedesktop.portal.Desktop";
    static constexpr const char *objectPath = "/org/freedesktop/portal/desktop";

private:
    QDBusConnection m_bus;
};

} // namespace pelko
