#pragma once

#include "async/TaskHandle.h"
#include "model/MediaItem.h"
#include "online/PlaybackSource.h"
#include "online/StreamPlayback.h"
#include "online/StreamSource.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <memory>

namespace pelko {

class PlaylistLoader;
struct YtDlpClient;

// Keeps one online film playing: resolves its page into a stream, swaps the stream into the
// attached player in place of the local sound, renews it before its address expires, and
// falls back to the local sound when it fails. Main thread only; holds the player weakly.
class OnlineStream : public QObject {
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY isBufferingChanged)
    Q_PROPERTY(QString siteName READ siteName CONSTANT)
public:
    enum class Status { Connecting, Reconnecting, Live, Unavailable, NeedsSignIn, Offline, Failed };
    Q_ENUM(Status)

    // Turns a page into a stream source; the production form runs yt-dlp.
    using Resolver = std::function<Task<StreamSource>(QString pageURL, int maxHeight, CancelToken)>;
    using IssueCallback = std::function<void(OnlineIssue)>;
    using ReasonCode = std::function<QString(const std::exception &)>;
    // Records a usage event (the analytics client lives above this area).
    using Capture = std::function<void(const QString &event, const QVariantMap &properties)>;

    // Transient failures are tried again after a growing pause; a removal is believed only
    // when a later resolution confirms it.
    struct Retry {
        int maxAttempts = 3;
        int firstDelayMs = 1500;
        int expiryCheckMs = 200;
    };

    OnlineStream(MediaItem::Ptr item, int maxHeight, Resolver resolver, IssueCallback onIssue,
                 ReasonCode reasonCode, Capture capture, Retry retry, QObject *parent = nullptr);
    ~OnlineStream() override;

    static Resolver ytDlpResolver(std::function<YtDlpClient()> client);
    // The site's name as the notices say it ("B 站" for bilibili).
    static QString siteNameOf(const MediaItem &item);
    static bool isFailure(Status status) { return status > Status::Live; }

    Status status() const { return m_status; }
    bool isBuffering() const { return m_isBuffering; }
    QString siteName() const { return m_siteName; }
    bool isOnStream() const { return m_onStream; }
    QDateTime expires() const { return m_expires; }

    void attach(StreamPlayback *model);
    // Starts a new resolution; the caller sets connecting or reconnecting first.
    void resolve();
    // From the notices: a stream in a failure state connects again.
    Q_INVOKABLE void retry();
    void stop();

    // For the expiry timer and tests: the clock the renewal compares with.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    void checkExpiry();

    // An open stream as the player is handed it, with the loader serving its playlists (none
    // when the remote file plays directly). Throws what writing the playlists throws.
    struct Opened {
        PlaybackSource source;
        std::shared_ptr<PlaylistLoader> loader;
    };
    static Task<Opened> openAsset(StreamSource source, CancelToken token);

signals:
    void statusChanged();
    void isBufferingChanged();

private:
    void setStatus(Status status);
    void setBuffering(bool buffering);
    void startResolution();
    Task<> runResolution(CancelToken token);
    void didOpenStream(Opened opened, QDateTime expires);
    void handleFailure(const std::exception &error);
    void itemDidFail();
    void bufferingDidChange();
    void pathDidChange(bool online);

    MediaItem::Ptr m_item;
    Status m_status = Status::Connecting;
    bool m_isBuffering = false;
    QString m_siteName;
    QString m_pageURL;
    std::optional<QUrl> m_soundURL;
    int m_maxHeight = 0;
    Resolver m_resolver;
    IssueCallback m_onIssue;
    ReasonCode m_reasonCode;
    Capture m_capture;
    Retry m_retry;
    QPointer<StreamPlayback> m_model;
    QDateTime m_expires;
    TaskHandle<> m_resolving;
    std::shared_ptr<PlaylistLoader> m_loader;
    bool m_onStream = false;
    QTimer m_syncTimer;
    QTimer m_retryTimer;
    int m_attempt = 0;
    bool m_removalSeen = false;
    bool m_isOnline = true;
    bool m_stopped = false;
    QList<QMetaObject::Connection> m_observations;
    std::function<QDateTime()> m_now;
};

} // namespace pelko
