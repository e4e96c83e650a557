/*
 * Collects usage events in memory and posts them as JSON batches. An event passes from capture
 * into the queue, then through flush into post, either when a batch is full or when the
 * single-shot timer fires. While a reply is outstanding flush sends nothing, and the reply's
 * handler restarts the timer for whatever is queued. Opting out empties the queue and shuts both
 * capture and flush.
 */
#include "feedback/AnalyticsClient.h"

#include "process/UncachedNetwork.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace pelko {

AnalyticsClient::AnalyticsClient(AnalyticsConfig config, bool optedOut, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_optedOut(optedOut)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(m_config.flushInterval);
    connect(&m_timer, &QTimer::timeout, this, &AnalyticsClient::flush);
}

AnalyticsClient::~AnalyticsClient()
{
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_inFlight)) {
        if (reply) {
            // Disconnecting comes first because abort emits finished, whose handler would change
            // m_inFlight during this loop and emit a signal from an object being destroyed.
            reply->disconnect(this);
            reply->abort();
        }
    }
}

void AnalyticsClient::setOptedOut(bool optedOut)
{
    if (m_optedOut == optedOut)
        return;
    m_optedOut = optedOut;
    if (!optedOut)
        return;
    // Nothing recorded before the opt-out goes out after it, but the opt-out's own event,
    // captured just before it, so that the service learns of it.
    std::optional<QJsonObject> farewell;
    if (!m_queue.isEmpty() && m_queue.last().value("event").toString() == QLatin1String(optOutEvent))
        farewell = m_queue.last();
    m_queue.clear();
    m_timer.stop();
    // This calls post directly, since flush returns once m_optedOut is set. The event may
    // therefore travel beside a batch that is already on its way.
    if (farewell)
        post({*farewell});
}

void AnalyticsClient::capture(const QString &event, const QVariantMap &properties)
{
    if (m_optedOut)
        return;
    // Later inserts win: an event's own property replaces a registered one of the same name, and
    // distinct_id goes in last so that neither can replace it.
    QVariantMap all = m_super;
    for (auto it = properties.begin(); it != properties.end(); ++it)
        all.insert(it.key(), it.value());
    all.insert(QStringLiteral("distinct_id"), m_config.installationID);
    m_queue.append(QJsonObject{
        {"event", event},
        {"properties", QJsonObject::fromVariantMap(all)},
        {"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
    });
    while (m_queue.size() > m_config.queueLimit)
        m_queue.removeFirst();
    if (m_queue.size() >= m_config.batchSize)
        flush();
    else if (!m_timer.isActive())
        m_timer.start();
}

void AnalyticsClient::registerProperties(const QVariantMap &properties)
{
    for (auto it = properties.begin(); it != properties.end(); ++it)
        m_super.insert(it.key(), it.value());
}

void AnalyticsClient::unregisterProperty(const QString &name) { m_super.remove(name); }

bool AnalyticsClient::isSending() const { return !m_inFlight.isEmpty(); }

QJsonObject AnalyticsClient::batchBody(const QList<QJsonObject> &events) const
{
    QJsonArray batch;
    for (const QJsonObject &event : events)
        batch.append(event);
    return {{"api_key", m_config.token}, {"batch", batch}};
}

void AnalyticsClient::flush()
{
    // The timer stops even when nothing can be sent. If a batch is in flight, its finished handler
    // starts the timer again, so the waiting events are not stranded.
    m_timer.stop();
    if (m_optedOut || m_queue.isEmpty() || !m_inFlight.isEmpty())
        return;
    // With 45 events queued and a batch size of 20, 20 go out and 25 wait for the next round.
    QList<QJsonObject> events = m_queue.mid(0, m_config.batchSize);
    m_queue.remove(0, events.size());
    post(events);
}

void AnalyticsClient::post(const QList<QJsonObject> &events)
{
    QString base = m_config.host.toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QNetworkRequest request = uncachedRequest(QUrl(base + QStringLiteral("/batch")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A stalled request ends in finished too; without a timeout it would stay in m_inFlight and
    // block every later flush.
    request.setTransferTimeout(30'000);
    QNetworkReply *reply = uncachedNetworkAccess().post(request, QJsonDocument(batchBody(events)).toJson(QJsonDocument::Compact));
    m_inFlight.append(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, events] {
        reply->deleteLater();
        // The reply leaves the list before batchFinished is emitted, so a listener that asks
        // isSending sees the new state.
        m_inFlight.removeIf([reply](const QPointer<QNetworkReply> &sent) { return sent == reply || !sent; });
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool delivered = status >= 200 && status <= 299;
        // An undelivered batch goes back to the front, unless the user opted out meanwhile.
        if (!delivered && !m_optedOut && status != 400) {
            // No answer at all reads as status 0 and is queued again, while a batch answered with
            // 400 is dropped. Putting the events in front keeps them in time order, so the limit
            // removes the oldest: 20 returned to 990 queued with a limit of 1000 loses the first
            // 10.
            m_queue = events + m_queue;
            while (m_queue.size() > m_config.queueLimit)
                m_queue.removeFirst();
        }
        if (!m_queue.isEmpty() && !m_optedOut && !m_timer.isActive())
            m_timer.start();
        emit batchFinished(delivered);
    });
}

} // namespace pelko
