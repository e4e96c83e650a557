#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <chrono>

class QNetworkReply;

namespace pelko {

// Where and how usage events are delivered.
struct AnalyticsConfig {
    QUrl host;          // ingestion base URL; events go to <host>/batch
    QString token;      // the project's write token
    QString installationID; // anonymous, random, the same for every event of this installation
    std::chrono::milliseconds flushInterval{std::chrono::seconds(30)};
    int batchSize = 20;  // a full batch goes out at once
    int queueLimit = 1000; // older events are dropped past it
};

// The small batching client of usage events: queues named events with their properties and the
// registered super properties, and posts them in batches. It keeps no person profile: an event
// carries only its name, its properties, the anonymous installation id and its time. Opting
// out drops every queued event but the opt-out's own, which goes at once; from then on nothing
// is captured or sent. Main thread.
class AnalyticsClient : public QObject {
    Q_OBJECT

public:
    // The event captured just before an opt-out; it is the one event delivered after it.
    static constexpr const char *optOutEvent = "analytics_disabled";

    AnalyticsClient(AnalyticsConfig config, bool optedOut, QObject *parent = nullptr);
    ~AnalyticsClient() override;

    bool isOptedOut() const { return m_optedOut; }
    void setOptedOut(bool optedOut);

    void capture(const QString &event, const QVariantMap &properties);
    void registerProperties(const QVariantMap &properties);
    void unregisterProperty(const QString &name);
    const QVariantMap &superProperties() const { return m_super; }

    int queuedCount() const { return int(m_queue.size()); }
    // A batch is on its way; nothing reaches the service while this is false and the queue is
    // empty.
    bool isSending() const;
    // Posts what is queued now (the timer does it otherwise).
    void flush();

    // The request body of a batch.
    QJsonObject batchBody(const QList<QJsonObject> &events) const;

signals:
    void batchFinished(bool delivered);

private:
    void post(const QList<QJsonObject> &events);

    AnalyticsConfig m_config;
    bool m_optedOut = false;
    QVariantMap m_super;
    QList<QJsonObject> m_queue;
    QTimer m_timer;
    // The batches on their way: one at a time, and the opt-out's own event beside it.
    QList<QPointer<QNetworkReply>> m_inFlight;
};

} // namespace pelko
