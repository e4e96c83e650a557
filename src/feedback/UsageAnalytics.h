#pragma once

#include "feedback/AnalyticsClient.h"
#include "platform/UsageEvents.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace pelko {

class UserDefaults;

// The program's usage analytics: starts the client with the user's choice, keeps the launch's
// properties, sends "app_launched" once per run, and is the one guarded capture every area
// calls. Before start nothing reaches the client. Main thread.
class UsageAnalytics : public QObject, public UsageEvents {
    Q_OBJECT

public:
    explicit UsageAnalytics(AnalyticsConfig config, QObject *parent = nullptr);

    // The configured analytics: PELKO_ANALYTICS_HOST and PELKO_ANALYTICS_TOKEN when set, else the
    // build's; none without a host or a token, and none under PELKO_TESTING=1. The anonymous
    // installation id is kept in `defaults`.
    static std::unique_ptr<UsageAnalytics> fromEnvironment(UserDefaults &defaults);

    // How long the launch event waits for the library's first film count.
    void setLaunchWait(std::chrono::milliseconds wait) { m_launchWait.setInterval(wait); }

    bool isStarted() const override { return m_client != nullptr; }
    void start(bool sharesUsageData) override;
    void capture(const QString &event, const QVariantMap &properties = {}) override;
    void setOptOut(bool optOut) override;
    void registerTranslationProperties(bool configured, const QStringList &providers) override;
    void registerProperties(const QVariantMap &properties) override;
    void unregisterProperty(const QString &name) override;
    void reportLaunch(const QVariantMap &superProperties, bool libraryOpen) override;
    void recordLibraryFilms(int count) override;

    AnalyticsClient *client() const { return m_client.get(); }
    bool launchPending() const { return m_launchPending; }

private:
    void sendLaunch();

    AnalyticsConfig m_config;
    std::unique_ptr<AnalyticsClient> m_client;
    bool m_launchPending = false;
    bool m_launchSent = false;
    QTimer m_launchWait;
};

} // namespace pelko
