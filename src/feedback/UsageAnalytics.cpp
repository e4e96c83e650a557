/*
 * Guards one analytics client and times the launch event. Calls before start() are dropped because
 * the client does not exist yet, so start() has to come before reportLaunch(). With an open
 * library the launch event is held until recordLibraryFilms() brings a count or the timer runs
 * out, whichever is first; m_launchPending and m_launchSent keep it to one event.
 */
#include "feedback/UsageAnalytics.h"

#include "settings/UserDefaults.h"

#include <QUuid>

namespace pelko {

namespace {

const QString installationKey = QStringLiteral("analyticsInstallationID");

QString setting(const char *variable, const char *built)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QString::fromUtf8(built) : value;
}

} // namespace

UsageAnalytics::UsageAnalytics(AnalyticsConfig config, QObject *parent) : QObject(parent), m_config(std::move(config))
{
    m_launchWait.setSingleShot(true);
    m_launchWait.setTimerType(Qt::CoarseTimer);
    m_launchWait.setInterval(std::chrono::seconds(10));
    connect(&m_launchWait, &QTimer::timeout, this, [this] {
        // Clearing the flag as it is read means a count arriving later no longer sends the event a
        // second time.
        if (std::exchange(m_launchPending, false))
            sendLaunch();
    });
}

std::unique_ptr<UsageAnalytics> UsageAnalytics::fromEnvironment(UserDefaults &defaults)
{
    if (qEnvironmentVariable("PELKO_TESTING") == QLatin1String("1"))
        return nullptr;
    AnalyticsConfig config;
    config.host = QUrl(setting("PELKO_ANALYTICS_HOST", PELKO_ANALYTICS_HOST_DEFAULT));
    config.token = setting("PELKO_ANALYTICS_TOKEN", PELKO_ANALYTICS_TOKEN_DEFAULT);
    if (!config.host.isValid() || config.host.isEmpty() || config.token.isEmpty())
        return nullptr;
    // Reached only with a usable host and token, so no id is stored when either is missing; an
    // empty stored id is replaced like an absent one.
    config.installationID = defaults.string(installationKey).value_or(QString());
    if (config.installationID.isEmpty()) {
        config.installationID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        defaults.setValue(installationKey, config.installationID);
    }
    return std::make_unique<UsageAnalytics>(std::move(config));
}

void UsageAnalytics::start(bool sharesUsageData)
{
    // A second call changes nothing, not even the sharing choice; later changes go through
    // setOptOut().
    if (m_client)
        return;
    m_client = std::make_unique<AnalyticsClient>(m_config, !sharesUsageData);
}

void UsageAnalytics::capture(const QString &event, const QVariantMap &properties)
{
    if (m_client)
        m_client->capture(event, properties);
}

void UsageAnalytics::setOptOut(bool optOut)
{
    if (m_client)
        m_client->setOptedOut(optOut);
}

void UsageAnalytics::registerTranslationProperties(bool configured, const QStringList &providers)
{
    registerProperties({{"translation_configured", configured}, {"translation_providers", providers}});
}

void UsageAnalytics::registerProperties(const QVariantMap &properties)
{
    if (m_client)
        m_client->registerProperties(properties);
}

void UsageAnalytics::unregisterProperty(const QString &name)
{
    if (m_client)
        m_client->unregisterProperty(name);
}

void UsageAnalytics::reportLaunch(const QVariantMap &superProperties, bool libraryOpen)
{
    if (!m_client || m_launchSent || m_launchPending)
        return;
    registerProperties(superProperties);
    if (libraryOpen) {
        m_launchPending = true;
        m_launchWait.start();
        return;
    }
    // No count is waited for here, so one registered earlier must not travel with this launch.
    unregisterProperty(QStringLiteral("library_films"));
    sendLaunch();
}

void UsageAnalytics::recordLibraryFilms(int count)
{
    if (!m_client)
        return;
    // Registered before the event goes out, so a held launch carries this count; afterwards the
    // call only updates the property.
    registerProperties({{"library_films", count}});
    if (std::exchange(m_launchPending, false)) {
        m_launchWait.stop();
        sendLaunch();
    }
}

void UsageAnalytics::sendLaunch()
{
    m_launchSent = true;
    capture(QStringLiteral("app_launched"));
}

} // namespace pelko
