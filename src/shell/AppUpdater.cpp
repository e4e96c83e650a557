/*
 * Gates update checks on a signing key: the constructor derives from it whether a check can start,
 * and a request is passed on only then. The check itself is left to whoever is connected to
 * checkRequested.
 */
#include "shell/AppUpdater.h"

namespace pelko {

AppUpdater::AppUpdater(QString signingKey, QObject *parent)
    : QObject(parent), m_started(isConfigured(signingKey))
{
    // A checker that was never started reports that no check can start.
    setAutomaticallyChecksForUpdates(m_checkerAutomaticChecks);
    setCanCheckForUpdates(m_started);
}

bool AppUpdater::isConfigured(const QString &signingKey)
{
    // Trimmed first, so a key of nothing but spaces or a newline counts as not configured.
    return !signingKey.trimmed().isEmpty();
}

void AppUpdater::setAutomaticallyChecksForUpdates(bool value)
{
    if (m_automaticallyChecksForUpdates != value) {
        m_automaticallyChecksForUpdates = value;
        emit automaticallyChecksForUpdatesChanged();
    }
    if (m_checkerAutomaticChecks != m_automaticallyChecksForUpdates)
        m_checkerAutomaticChecks = m_automaticallyChecksForUpdates;
}

void AppUpdater::checkForUpdates()
{
    if (!m_canCheckForUpdates)
        return;
    emit checkRequested();
}

void AppUpdater::setCanCheckForUpdates(bool value)
{
    if (m_canCheckForUpdates == value)
        return;
    m_canCheckForUpdates = value;
    emit canCheckForUpdatesChanged();
}

} // namespace pelko
