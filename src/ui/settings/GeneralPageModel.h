#pragma once

#include "online/DownloadChoices.h"
#include "settings/SettingsChoices.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pelko {

class AppSettings;
class AppUpdater;
class FullDiskAccessGuide;
class LibraryActions;
class LibraryService;

// The general pane: the open library, the interface language, updates, playback, the browser
// whose sign-ins downloads may use (with the folder permission it needs), the proxy, usage data
// and the ways to reach the developer. The sections and every text live here; each control
// writes its setting at once. Main thread.
class GeneralPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *settings READ settingsObject WRITE setSettingsObject NOTIFY changed)
    Q_PROPERTY(QObject *library READ libraryObject WRITE setLibraryObject NOTIFY libraryChanged)
    Q_PROPERTY(QObject *actions MEMBER m_actionsObject NOTIFY changed)
    Q_PROPERTY(QObject *updater READ updaterObject WRITE setUpdaterObject NOTIFY updaterChanged)
    // Each: key, title, footer; in the order shown.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY updaterChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE setAutomaticallyChecksForUpdates NOTIFY updaterChanged)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY updaterChanged)
    // "当前版本 1.4.2 (87)"
    Q_PROPERTY(QString versionTitle READ versionTitle CONSTANT)
    Q_PROPERTY(QString libraryPath READ libraryPath NOTIFY libraryChanged)
    Q_PROPERTY(QStringList languageNames READ languageNames NOTIFY changed)
    Q_PROPERTY(int languageIndex READ languageIndex WRITE setLanguageIndex NOTIFY changed)
    Q_PROPERTY(bool needsRelaunch READ needsRelaunch NOTIFY changed)
    Q_PROPERTY(bool autoFullScreen READ autoFullScreen WRITE setAutoFullScreen NOTIFY changed)
    Q_PROPERTY(QStringList browserNames READ browserNames NOTIFY browsersChanged)
    Q_PROPERTY(int browserIndex READ browserIndex NOTIFY changed)
    Q_PROPERTY(bool browserBlocked READ browserBlocked NOTIFY accessChanged)
    Q_PROPERTY(QString accessLine READ accessLine NOTIFY accessChanged)
    Q_PROPERTY(QString accessDetail READ accessDetail NOTIFY accessChanged)
    Q_PROPERTY(bool showsAccessPrompt READ showsAccessPrompt NOTIFY accessChanged)
    Q_PROPERTY(QString accessPromptTitle READ accessPromptTitle NOTIFY accessChanged)
    Q_PROPERTY(QString proxyText READ proxyText NOTIFY changed)
    Q_PROPERTY(QString proxyPlaceholder READ proxyPlaceholder CONSTANT)
    Q_PROPERTY(QString proxyError READ proxyError NOTIFY proxyErrorChanged)
    // Under the field: the error, else where the user and password are kept and how their
    // keyring write went.
    Q_PROPERTY(QString proxyNote READ proxyNote NOTIFY proxyErrorChanged)
    Q_PROPERTY(bool proxyNoteIsError READ proxyNoteIsError NOTIFY proxyErrorChanged)
    Q_PROPERTY(bool sharesUsageData READ sharesUsageData WRITE setSharesUsageData NOTIFY changed)
    // Each: title, icon, url, text.
    Q_PROPERTY(QVariantList contacts READ contacts CONSTANT)

public:
    using AccessCheck = std::function<bool(CookieBrowser)>;
    using GuidePresenter = std::function<void(CookieBrowser)>;

    explicit GeneralPageModel(QObject *parent = nullptr);

    void setSettings(AppSettings *settings);
    QObject *settingsObject() const;
    void setSettingsObject(QObject *settings);
    QObject *libraryObject() const;
    void setLibraryObject(QObject *library);
    // Tests put a fake permission check, browser list and guide in place of the disk's.
    void setAccessCheck(AccessCheck check) { m_accessCheck = std::move(check); }
    void setInstalledBrowsers(std::function<QList<CookieBrowser>()> installed);
    // The languages with string tables, in place of the build's own.
    void setLanguageTables(QList<AppLanguage> languages) { m_languageTables = std::move(languages); }
    void setGuidePresenter(GuidePresenter present) { m_presentGuide = std::move(present); }
    void setUpdatesConfigured(bool configured) { m_updatesConfigured = configured; }
    QObject *updaterObject() const;
    void setUpdaterObject(QObject *updater);
    void setUpdater(AppUpdater *updater);
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    bool canCheckForUpdates() const;
    QString versionTitle() const;
    Q_INVOKABLE void checkForUpdates();

    QVariantList sections() const;
    QString libraryPath() const;
    QStringList languageNames() const;
    int languageIndex() const;
    void setLanguageIndex(int index);
    bool needsRelaunch() const;
    bool autoFullScreen() const;
    void setAutoFullScreen(bool on);
    QStringList browserNames() const;
    int browserIndex() const;
    bool browserBlocked() const { return m_browserBlocked; }
    QString accessLine() const;
    QString accessDetail() const;
    bool showsAccessPrompt() const { return m_showsAccessPrompt; }
    QString accessPromptTitle() const;
    QString proxyText() const;
    QString proxyPlaceholder() const;
    QString proxyError() const { return m_proxyError; }
    QString proxyNote() const;
    bool proxyNoteIsError() const;
    bool sharesUsageData() const;
    void setSharesUsageData(bool on);
    QVariantList contacts() const;
    Q_INVOKABLE QString label(const QString &name) const;

    // The user picked a browser: stored, checked, and asked about when its folder is closed.
    Q_INVOKABLE void chooseBrowser(int index);
    Q_INVOKABLE void checkBrowserAccess();
    Q_INVOKABLE void openAccessGuide();
    Q_INVOKABLE void declineBrowser();
    Q_INVOKABLE void closeAccessPrompt();
    // Stores the text when it reads as a proxy (or is empty); otherwise says why and keeps the
    // stored one. A user and password go to the keyring, the rest to the settings; the field
    // shows the user without the password, and that text committed again keeps the password.
    Q_INVOKABLE bool commitProxy(const QString &text);
    Q_INVOKABLE void relaunch();
    Q_INVOKABLE void revealLibrary();
    Q_INVOKABLE void openOtherLibrary();
    Q_INVOKABLE void newLibrary();
    Q_INVOKABLE void writeFeedback();
    Q_INVOKABLE void openContact(const QUrl &url);

    // "1.4.2 (87)"; a missing part is empty.
    static QString versionLine(const QString &version, const QString &build);
    static QString versionLine();
    static QUrl contactMailURL();
    // Why a proxy text cannot be used, or nothing when it can (the empty text follows the system).
    static std::optional<QString> proxyProblem(const QString &text);

signals:
    void changed();
    void libraryChanged();
    void updaterChanged();
    void browsersChanged();
    void accessChanged();
    void proxyErrorChanged();

private:
    CookieBrowser browser() const;
    QList<CookieBrowser> installedBrowsers() const;
    QList<AppLanguage> shownLanguages() const;

    QPointer<AppSettings> m_settings;
    QPointer<LibraryService> m_library;
    QPointer<AppUpdater> m_updater;
    QObject *m_actionsObject = nullptr;
    AccessCheck m_accessCheck;
    std::function<QList<CookieBrowser>()> m_installed;
    std::optional<QList<AppLanguage>> m_languageTables;
    GuidePresenter m_presentGuide;
    std::optional<bool> m_updatesConfigured;
    bool m_browserBlocked = false;
    bool m_showsAccessPrompt = false;
    QString m_proxyError;
    FullDiskAccessGuide *m_guide = nullptr;
};

} // namespace pelko
