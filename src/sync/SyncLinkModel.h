#pragma once

#include "sync/SyncStatus.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace pelko {

class SyncServer;


// The sync link's state for its view: the status word with its colours, recomputed every
// five seconds and whenever the sharing state changes, and whether the popover is open. A
// phone asking to pair opens it. Main thread.
class SyncLinkModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("sync/SyncServer.h")
    Q_PROPERTY(pelko::SyncServer *server READ server WRITE setServer NOTIFY serverChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QString dotColor READ dotColor NOTIFY statusChanged)
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY statusChanged)
    Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(bool isHovering READ isHovering WRITE setHovering NOTIFY highlightChanged)
    Q_PROPERTY(bool isHighlighted READ isHighlighted NOTIFY highlightChanged)

public:
    static constexpr int tickMilliseconds = 5000;

    explicit SyncLinkModel(QObject *parent = nullptr);

    SyncServer *server() const { return m_server; }
    void setServer(SyncServer *server);
    // The clock of the ticks (tests fix it).
    void setClock(std::function<QDateTime()> clock);

    static QString title();
    const SyncLinkStatus &status() const { return m_status; }
    QString statusText() const { return m_status.text(); }
    // As "#AARRGGBB" text: this headless module has no QML colour type for the views to check.
    QString dotColor() const { return m_status.dotColor().name(QColor::HexArgb); }
    QString statusColor() const { return m_status.textColor().name(QColor::HexArgb); }
    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    Q_INVOKABLE void toggle() { setOpen(!m_open); }
    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);
    bool isHighlighted() const { return m_open || m_hovering; }

    // A tick: the status at the clock's time.
    void refresh();

signals:
    void serverChanged();
    void statusChanged();
    void openChanged();
    void highlightChanged();

private:
    QPointer<SyncServer> m_server;
    std::function<QDateTime()> m_clock;
    SyncLinkStatus m_status;
    bool m_open = false;
    bool m_hovering = false;
    QTimer m_ticks;
};

} // namespace pelko
