/*
 * Holds the sharing switch, the open pairing prompt with its waiter and each phone's latest video
 * request, and signals their changes. A waiter handed to presentPairingRequest() gets its answer
 * from answerPairing(), or a refusal when sharing stops or a newer prompt displaces it.
 */
#include "sync/SyncServer.h"

#include "settings/UserDefaults.h"
#include "sync/PairedDevices.h"

namespace pelko {

SyncServer::SyncServer(LibraryService &library, PairedDevices &devices, UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_library(library), m_devices(devices), m_defaults(defaults)
{
}

SyncServer::~SyncServer() = default;

void SyncServer::setEnabled(bool on)
{
    if (m_isEnabled != on) {
        m_isEnabled = on;
        emit isEnabledChanged();
    }
    // Written even when the switch already had this value; stop() likewise runs on each call with
    // false.
    m_defaults.setValue(QString::fromLatin1(enabledKey), on);
    if (!on)
        stop();
}

void SyncServer::stop()
{
    m_pendingPairings.clear();
    if (m_port) {
        m_port.reset();
        emit portChanged();
    }
    answerPairing(false);
}

void SyncServer::answerPairing(bool accept)
{
    if (m_pairingRequest) {
        m_pairingRequest.reset();
        emit pairingRequestChanged();
    }
    // Taken out first: the waiter is resumed exactly once, even if it answers again.
    if (auto decision = std::exchange(m_decision, nullptr))
        decision(accept);
}

void SyncServer::forgetDevice(const QUuid &id)
{
    m_devices.remove(id);
    m_lastVideoRequest.remove(id);
    emit lastVideoRequestChanged();
}

void SyncServer::presentPairingRequest(PairingRequest request, std::function<void(bool)> decision)
{
    // The earlier waiter is refused before its place is taken, so it is not left without an
    // answer.
    if (auto earlier = std::exchange(m_decision, nullptr))
        earlier(false);
    m_decision = std::move(decision);
    // An equal request changes nothing on screen and sends no signal, but its new waiter has
    // already been stored.
    if (m_pairingRequest != request) {
        m_pairingRequest = std::move(request);
        emit pairingRequestChanged();
    }
}

void SyncServer::noteVideoRequest(const QUuid &deviceID, VideoActivity activity)
{
    // value() gives a default VideoActivity for an unknown phone; contains() tells that from a
    // stored one that happens to be equal.
    if (m_lastVideoRequest.value(deviceID) == activity && m_lastVideoRequest.contains(deviceID))
        return;
    m_lastVideoRequest.insert(deviceID, activity);
    emit lastVideoRequestChanged();
}

} // namespace pelko
