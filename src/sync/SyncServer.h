#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace pelko {

class LibraryService;
class PairedDevices;
class UserDefaults;

// The program's side of sharing with the phone app: the user's switch, the paired phones, an
// open pairing prompt and the phones' latest video activity. No service runs behind it: the
// switch records the choice, stop() clears what a service would leave, and sharing stays off.
// Main thread.
class SyncServer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(bool isBlocked READ isBlocked NOTIFY isBlockedChanged)
    Q_PROPERTY(bool hasPairingRequest READ hasPairingRequest NOTIFY pairingRequestChanged)

public:
    struct PairingRequest {
        QUuid id;
        QString deviceName;
        QString code;
        bool operator==(const PairingRequest &) const = default;
    };
    struct VideoActivity {
        QDateTime at;
        bool isStreaming = false;
        bool operator==(const VideoActivity &) const = default;
    };
    struct PendingPairing {
        QUuid deviceID;
        QString deviceName;
        QByteArray commitment;
        QByteArray macNonce;
    };

    static constexpr const char *enabledKey = "syncServerEnabled";

    // `defaults` receives the switch's choice (written, never read back).
    SyncServer(LibraryService &library, PairedDevices &devices, UserDefaults &defaults, QObject *parent = nullptr);
    ~SyncServer() override;

    const std::optional<PairingRequest> &pairingRequest() const { return m_pairingRequest; }
    bool hasPairingRequest() const { return m_pairingRequest.has_value(); }
    std::optional<int> port() const { return m_port; }
    bool isEnabled() const { return m_isEnabled; }
    bool isBlocked() const { return false; } // the desktop never denies the local network
    const QHash<QUuid, VideoActivity> &lastVideoRequest() const { return m_lastVideoRequest; }
    PairedDevices &devices() const { return m_devices; }
    LibraryService &library() const { return m_library; }

    Q_INVOKABLE void setEnabled(bool on);
    void stop();
    Q_INVOKABLE void answerPairing(bool accept);
    void forgetDevice(const QUuid &id);

    // For a sharing service: shows a pairing prompt and waits for the answer, which comes once
    // (the user's, or false from stop()).
    void presentPairingRequest(PairingRequest request, std::function<void(bool)> decision);
    // For a sharing service: a phone asked for a video.
    void noteVideoRequest(const QUuid &deviceID, VideoActivity activity);

signals:
    void pairingRequestChanged();
    void portChanged();
    void isEnabledChanged();
    void isBlockedChanged();
    void lastVideoRequestChanged();

private:
    LibraryService &m_library;
    PairedDevices &m_devices;
    UserDefaults &m_defaults;
    std::optional<PairingRequest> m_pairingRequest;
    std::optional<int> m_port;
    bool m_isEnabled = false;
    QHash<QUuid, VideoActivity> m_lastVideoRequest;
    QHash<QUuid, PendingPairing> m_pendingPairings;
    std::function<void(bool)> m_decision;
};

} // namespace pelko
