/*
 * Keeps a cached SyncLinkStatus in step with a SyncServer and announces it only when it differs.
 * Signals from the server and its paired devices, the timer and a new clock all lead to refresh(),
 * which takes a fresh snapshot and compares. Open and hover are separate view state; either one is
 * enough for the highlight.
 */
#include "sync/SyncLinkModel.h"

#include "sync/PairedDevices.h"
#include "sync/SyncServer.h"

#include <QCoreApplication>

namespace pelko {

SyncLinkModel::SyncLinkModel(QObject *parent) : QObject(parent), m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    m_ticks.setInterval(tickMilliseconds);
    connect(&m_ticks, &QTimer::timeout, this, &SyncLinkModel::refresh);
}

void SyncLinkModel::setServer(SyncServer *server)
{
    if (m_server == server)
        return;
    if (m_server) {
        m_server->disconnect(this);
        m_server->devices().disconnect(this);
    }
    m_server = server;
    if (server) {
        for (auto signal : {&SyncServer::isEnabledChanged, &SyncServer::isBlockedChanged, &SyncServer::lastVideoRequestChanged})
            connect(server, signal, this, &SyncLinkModel::refresh);
        connect(&server->devices(), &PairedDevices::devicesChanged, this, &SyncLinkModel::refresh);
        // A request that arrives opens the popover; one that goes leaves it as it is.
        connect(server, &SyncServer::pairingRequestChanged, this, [this] {
            if (m_server && m_server->hasPairingRequest())
                setOpen(true);
        });
        m_ticks.start();
    } else {
        m_ticks.stop();
    }
    refresh();
    emit serverChanged();
}

void SyncLinkModel::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    refresh();
}

QString SyncLinkModel::title() { return QCoreApplication::translate("Sync", "iPhone 同步"); }

void SyncLinkModel::setOpen(bool open)
{
    if (m_open == open)
        return;
    // Taken before the change: opening while hovered leaves the highlight true, so only
    // openChanged goes out.
    const bool highlighted = isHighlighted();
    m_open = open;
    emit openChanged();
    if (highlighted != isHighlighted())
        emit highlightChanged();
}

void SyncLinkModel::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    // Also the notify signal of isHovering, so it goes out even when an open popover keeps the
    // highlight as it was.
    emit highlightChanged();
}

void SyncLinkModel::refresh()
{
    // The QPointer turns null when the server is destroyed; the next refresh then falls back to a
    // default status.
    const SyncLinkStatus status = m_server ? SyncLinkStatus::of(SyncSnapshot::of(*m_server), m_clock()) : SyncLinkStatus{};
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

} // namespace pelko
