#pragma once

#include <QObject>
#include <QString>

namespace pelko {

// Application updates. The feed checker starts only when an update-signing key is
// configured; none is, so it never checks, downloads or installs anything and
// `canCheckForUpdates` stays false. Main thread only.
class AppUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)

public:
    // `signingKey` is the update-signing public key; empty means not configured.
    explicit AppUpdater(QString signingKey = configuredSigningKey(), QObject *parent = nullptr);

    // The key built into this program: none.
    static QString configuredSigningKey() { return {}; }
    static bool isConfigured(const QString &signingKey = configuredSigningKey());

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecksForUpdates; }
    void setAutomaticallyChecksForUpdates(bool value);
    bool isStarted() const { return m_started; }

    // Does nothing while no check can start.
    Q_INVOKABLE void checkForUpdates();

signals:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void checkRequested();

private:
    void setCanCheckForUpdates(bool value);

    bool m_started = false;
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecksForUpdates = false;
    bool m_checkerAutomaticChecks = false; // the checker's own setting
};

} // namespace pelko
