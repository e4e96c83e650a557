/*
 * Runs the life of one stream as a state machine around a single cancellable task. attach starts a
 * resolution when the status is connecting; the task resolves the page, opens the result and ends
 * in didOpenStream or handleFailure. A failure either arms the retry timer, which enters
 * startResolution again, or settles on a failure status. Near expiry, a player error, the
 * network's return and the user's retry each begin a new round through resolve, which resets the
 * counters that the timer's retries build on.
 */
#include "online/OnlineStream.h"

#include "online/PlaylistLoader.h"
#include "online/StreamPlaylists.h"
#include "online/YtDlpClient.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkInformation>

namespace pelko {

Q_LOGGING_CATEGORY(lcOnlineStream, "pelko.online.stream")

namespace {

// Only a definite Disconnected counts as offline; no backend or an unknown state counts as online,
// so films are not held back on a guess.
bool networkReachable()
{
    QNetworkInformation *info = QNetworkInformation::instance();
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

// The item parameter has been moved from once m_item is set, so the later initialisers read
// m_item, which must stay declared before them. The far-off expiry stands until a stream brings
// its own.
OnlineStream::OnlineStream(MediaItem::Ptr item, int maxHeight, Resolver resolver, IssueCallback onIssue,
                           ReasonCode reasonCode, Capture capture, Retry retry, QObject *parent)
    : QObject(parent), m_item(std::move(item)), m_siteName(siteNameOf(*m_item)),
      m_pageURL(m_item->sourceURL().value_or(QString())), m_soundURL(m_item->videoURL()), m_maxHeight(maxHeight),
      m_resolver(std::move(resolver)), m_onIssue(std::move(onIssue)), m_reasonCode(std::move(reasonCode)),
      m_capture(std::move(capture)), m_retry(retry), m_expires(QDateTime::fromSecsSinceEpoch(std::numeric_limits<qint32>::max())),
      m_now([] { return QDateTime::currentDateTimeUtc(); })
{
    // Starting as unavailable keeps attach from resolving a film already known to have an issue;
    // retry() can still try it.
    if (m_item->onlineIssue())
        m_status = Status::Unavailable;
    m_syncTimer.setInterval(m_retry.expiryCheckMs);
    connect(&m_syncTimer, &QTimer::timeout, this, &OnlineStream::checkExpiry);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &OnlineStream::startResolution);

    // The path monitor: without a reachability backend the network counts as present.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (QNetworkInformation *info = QNetworkInformation::instance()) {
        m_isOnline = networkReachable();
        connect(info, &QNetworkInformation::reachabilityChanged, this,
                [this] { pathDidChange(networkReachable()); });
    }
}

OnlineStream::~OnlineStream() = default;

// The client is made anew for each resolution. As this happens inside the coroutine, an exception
// from making it surfaces where the task is awaited and is handled like any failed resolution.
OnlineStream::Resolver OnlineStream::ytDlpResolver(std::function<YtDlpClient()> client)
{
    return [client = std::move(client)](QString pageURL, int maxHeight, CancelToken token) -> Task<StreamSource> {
        const YtDlpClient made = client(); // a missing tool fails here, before anything runs
        co_return co_await made.stream(pageURL, maxHeight, token);
    };
}

QString OnlineStream::siteNameOf(const MediaItem &item)
{
    if (item.source() == MediaSource::Bilibili)
        return QCoreApplication::translate("Player", "B 站");
    return MediaSources::displayName(item.source());
}

void OnlineStream::setStatus(Status status)
{
    const bool changed = status != m_status;
    m_status = status;
    // Every assignment, changed or not, tells the player whether a play command must wait.
    if (m_model)
        m_model->setWaitsForStream(status == Status::Connecting || status == Status::Reconnecting);
    if (changed)
        emit statusChanged();
}

void OnlineStream::setBuffering(bool buffering)
{
    if (m_isBuffering == buffering)
        return;
    m_isBuffering = buffering;
    emit isBufferingChanged();
}

void OnlineStream::attach(StreamPlayback *model)
{
    // Attaching again first cuts the former player's signals, which would otherwise still drive
    // this object.
    for (const QMetaObject::Connection &connection : std::exchange(m_observations, {}))
        disconnect(connection);
    m_stopped = false;
    m_model = model;
    // Assigning the same status emits nothing, but it tells the new player whether its play
    // command must wait.
    setStatus(m_status);
    m_observations << connect(model, &StreamPlayback::engineBufferingChanged, this, &OnlineStream::bufferingDidChange)
                   << connect(model, &StreamPlayback::sourceFailed, this, &OnlineStream::itemDidFail);
    if (m_status == Status::Connecting)
        resolve();
    m_syncTimer.start();
}

// Begins a fresh round. The retry timer calls startResolution directly instead, because going
// through here would clear the attempt count and the first sighting of a removal.
void OnlineStream::resolve()
{
    m_attempt = 0;
    m_removalSeen = false;
    startResolution();
}

void OnlineStream::retry()
{
    // isFailure compares enum order, so the failure states must stay declared after Live.
    if (!m_model || !isFailure(m_status))
        return;
    setStatus(Status::Connecting);
    resolve();
}

// Stops a pending retry and cancels the running task first, so that a single resolution is
// current, and counts the new attempt. After stop() it does nothing until attach() clears the
// flag.
void OnlineStream::startResolution()
{
    if (m_stopped)
        return;
    m_retryTimer.stop();
    m_resolving.cancel();
    ++m_attempt;
    QPointer<OnlineStream> self(this);
    m_resolving = TaskHandle<>::spawn([self](CancelToken token) -> Task<> {
        if (self)
            co_await self->runResolution(token);
    });
}

Task<> OnlineStream::runResolution(CancelToken token)
{
    // The object may be destroyed while the task is suspended, so self is tested again after the
    // waits and the inputs are copied. The resolver copy matters most: a coroutine lambda reads
    // its captures from the closure, which must outlive the call.
    QPointer<OnlineStream> self(this);
    const Resolver resolver = m_resolver;
    const QString pageURL = m_pageURL;
    const int maxHeight = m_maxHeight;
    try {
        const StreamSource source = co_await resolver(pageURL, maxHeight, token);
        token.throwIfCancelled();
        Opened opened = co_await openAsset(source, token);
        // A resolution cancelled after its item was opened installs nothing.
        if (!self || token.isCancelled())
            co_return;
        self->didOpenStream(std::move(opened), source.expires);
    } catch (const CancelledError &) {
    } catch (const std::exception &error) {
        if (self && !token.isCancelled())
            self->handleFailure(error);
    }
}

// A source without an index can still play directly from its one remote file, and then needs no
// loader. With a separate audio address that file alone would lack its sound, so the error goes on
// to the caller.
Task<OnlineStream::Opened> OnlineStream::openAsset(StreamSource source, CancelToken token)
{
    StreamPlaylists::PlaylistSet playlists;
    try {
        playlists = co_await StreamPlaylists::write(source, token);
    } catch (const StreamError &error) {
        if (error.kind() != StreamError::Kind::NoIndex || source.audio)
            throw;
        co_return Opened{PlaybackSource{source.video.url, source.headers}, nullptr};
    }
    auto loader = std::make_shared<PlaylistLoader>(std::move(playlists));
    co_return Opened{PlaybackSource{loader->masterURL(), source.headers}, loader};
}

// m_loader is held because the player reads its playlists from that loader's server while the
// stream plays.
void OnlineStream::didOpenStream(Opened opened, QDateTime expires)
{
    m_loader = std::move(opened.loader);
    m_expires = expires;
    m_attempt = 0;
    setStatus(Status::Live);
    m_onStream = true;
    if (m_model)
        m_model->replaceSource(opened.source);
}

// Decides between another try and giving up. With the defaults, failures of attempts 1 and 2 wait
// 1500 and 3000 ms, and the third is final. A sign-in demand ends the round at once.
void OnlineStream::handleFailure(const std::exception &error)
{
    const QString code = m_reasonCode(error);
    qCInfo(lcOnlineStream) << "resolution failed:" << code << error.what();
    const bool removal = code == QLatin1String("video_unavailable");
    // Reads m_removalSeen before it is set below, so a first removal cannot confirm itself.
    // Removal twice in a round gives Unavailable; two network errors and then one removal give
    // Failed, or Offline without a network.
    const bool definitive = code == QLatin1String("login_required") || (removal && m_removalSeen);
    if (removal)
        m_removalSeen = true;
    if (!definitive && m_attempt < m_retry.maxAttempts) {
        // Keep the current status (connecting or reconnecting) while waiting to try again.
        m_retryTimer.start(m_retry.firstDelayMs << (m_attempt - 1));
        return;
    }

    Status status = Status::Failed;
    if (code == QLatin1String("login_required"))
        status = Status::NeedsSignIn;
    else if (removal && m_removalSeen && definitive)
        status = Status::Unavailable;
    else if (code == QLatin1String("network") || !m_isOnline)
        status = Status::Offline;
    setStatus(status);
    setBuffering(false);

    // A player on the stream is switched back to the local sound. One that never left it, or has
    // none to return to, is only told to stop waiting.
    if (m_onStream && m_soundURL) {
        m_onStream = false;
        if (m_model)
            m_model->replaceSource(PlaybackSource{*m_soundURL, {}});
    } else if (m_model) {
        m_model->setWaitingForStream(false);
    }
    if (status == Status::Unavailable && m_onIssue)
        m_onIssue(OnlineIssue::Removed);
    if (m_capture)
        m_capture(QStringLiteral("online_stream_failed"),
                  {{QStringLiteral("reason"), code}, {QStringLiteral("site"), m_siteName}});
}

// Renews a minute early and only during playback: a stream expiring at 12:00:00 is renewed at the
// first tick after 11:59:00, a paused one at the first tick after it plays again. Moving to
// Reconnecting makes the following ticks return early, so they don't restart the resolution.
void OnlineStream::checkExpiry()
{
    if (!m_model || m_status != Status::Live || !m_model->playing())
        return;
    if (m_now() > m_expires.addSecs(-60)) {
        setStatus(Status::Reconnecting);
        m_model->setWaitingForStream(true);
        resolve();
    }
}

void OnlineStream::itemDidFail()
{
    // After a fallback or during a renewal the status is not Live, so errors from the local sound
    // and repeated errors start nothing.
    if (m_status != Status::Live || !m_model)
        return;
    setStatus(Status::Reconnecting);
    m_model->setWaitingForStream(true);
    resolve();
}

void OnlineStream::bufferingDidChange()
{
    // Buffering of the local sound is not reported; the flag describes the stream alone.
    if (m_onStream && m_model)
        setBuffering(m_model->engineBuffering());
}

void OnlineStream::pathDidChange(bool online)
{
    // Recorded in every state, since handleFailure uses it to choose Offline. Only an offline film
    // reconnects by itself; other failures wait for retry().
    m_isOnline = online;
    if (online && m_status == Status::Offline && m_model) {
        setStatus(Status::Connecting);
        resolve();
    }
}

void OnlineStream::stop()
{
    m_stopped = true;
    m_syncTimer.stop();
    m_retryTimer.stop();
    m_resolving.cancel();
    for (const QMetaObject::Connection &connection : std::exchange(m_observations, {}))
        disconnect(connection);
    // Must come before the pointer is cleared, or the player would go on holding play commands for
    // a stream that is no longer coming. The status itself is left as it was.
    if (m_model)
        m_model->setWaitsForStream(false);
    m_model = nullptr;
}

} // namespace pelko
