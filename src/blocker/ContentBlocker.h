#pragma once

#include "async/Task.h"
#include "async/TaskHandle.h"
#include "blocker/FilterListFetcher.h"
#include "blocker/FilterListSaved.h"
#include "blocker/FilterListStatus.h"
#include "blocker/PopupFilter.h"
#include "blocker/RuleEngine.h"
#include "blocker/RuleStore.h"
#include "blocker/Scriptlets.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace pelko {

class UserDefaults;

// The browser's ad and tracker blocker: the catalogue of filter lists, which are on, the sites
// where blocking is off, each list's download state, and the products the web layer applies:
// the installed rule lists (rules()) and the pop-up filter. Main thread only; its background
// work runs as tasks on the main thread, only compiling and indexing leave it.
class ContentBlocker : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(QDateTime lastChecked READ lastChecked NOTIFY lastCheckedChanged)
    Q_PROPERTY(bool isUpdating READ isUpdating NOTIFY isUpdatingChanged)
    Q_PROPERTY(QStringList unblockedSites READ unblockedSites NOTIFY unblockedSitesChanged)
public:
    using Status = FilterListStatus;
    using Saved = FilterListSaved;
    using Validator = FilterListValidator;

    struct List {
        QString id;
        QString source;
        QString name; // Chinese display name, the translation key
        bool isDefault = false;
        QList<QUrl> sources;
    };

    // The five lists, in catalogue order. Their hosts can be replaced by one base address in
    // PELKO_FILTER_LISTS_BASE (tests point it at a loopback server).
    static const QList<List> &lists();
    static QString displayName(const QString &id);
    // The lower-case host without one leading "www."; nothing without a host.
    static std::optional<QString> site(const QUrl &url);

    ContentBlocker(QString folder, UserDefaults &defaults, std::optional<RuleStore> ruleStore,
                   FilterListFetcher::ProxyProvider proxy = {}, QObject *parent = nullptr);
    ~ContentBlocker() override;

    QStringList enabled() const; // catalogue order first, then unknown ids
    QDateTime lastChecked() const { return m_lastChecked; }
    bool isUpdating() const { return m_isUpdating; }
    QStringList unblockedSites() const;
    Status status(const QString &id) const { return m_status.value(id); }
    const RuleEngine &rules() const { return m_rules; }
    const PopupFilter &popupFilter() const { return m_popupFilter; }
    // The scriptlet page scripts of the enabled lists, one per world.
    const Scriptlets::Scripts &userScripts() const { return m_userScripts; }
    FilterListFetcher &fetcher() { return m_fetcher; }

    // Called after installed rules were replaced.
    void setOnRulesChange(std::function<void()> hook) { m_onRulesChange = std::move(hook); }

    bool isBlocking(const QUrl &page) const;
    void setBlocking(bool blocking, const QUrl &page);
    void setEnabled(const QString &id, bool on);
    void enqueue(const QString &id);
    void updateNow();
    // Returns once the start-up work is done; the first call starts it.
    Task<> prepare();

    // The identifiers the installed lists are expected under. Stored identifiers of the
    // current base are accepted as they are, so a piece that failed to compile once does not
    // force a compile at every start.
    QStringList compiledIdentifiers() const;
    QString listFilePath(const QString &id) const { return m_fetcher.listFilePath(id); }
    Task<> rebuild();
    // Builds the scriptlet scripts of the enabled lists from the folder "Scriptlets".
    Task<> installScripts();
    // Installs the latest scriptlet release when its tag is not the recorded one (only the
    // release the settings pin installs); a failure keeps what is installed.
    Task<> refreshScriptlets();

signals:
    void enabledChanged();
    void lastCheckedChanged();
    void isUpdatingChanged();
    void unblockedSitesChanged();
    void statusChanged(const QString &id);
    void rulesChanged();
    void userScriptsChanged();

private:
    QList<std::pair<QString, double>> readyLists() const;
    QStringList storedIdentifiers() const;
    Task<QList<std::shared_ptr<const RuleSet>>> lookUp(QStringList identifiers);
    Task<std::optional<PopupFilter>> loadPopupFilter(QStringList identifiers);
    struct StoredRules {
        QList<std::shared_ptr<const RuleSet>> sets;
        PopupFilter popupFilter;
    };
    // The stored lists with their pop-up filter; nothing unless every one of them loaded.
    Task<std::optional<StoredRules>> loadStored(QStringList identifiers);
    Task<> start();
    Task<> installCompiled();
    void install(QList<std::shared_ptr<const RuleSet>> sets, QStringList identifiers);
    void removeStaleRuleLists(const QStringList &kept);
    void downloadNext();
    Task<> download(List list);
    Task<> update();
    void checkForUpdates(const QDateTime &now);
    void markChecked();
    void setStatus(const QString &id, const Status &status);
    void setUpdating(bool updating);
    void spawn(std::function<Task<>()> body);

    QString m_folder;
    UserDefaults &m_defaults;
    std::optional<RuleStore> m_ruleStore;
    FilterListFetcher m_fetcher;
    QSet<QString> m_enabled;
    QMap<QString, Status> m_status;
    QDateTime m_lastChecked;
    bool m_isUpdating = false;
    QSet<QString> m_unblockedSites;
    RuleEngine m_rules;
    PopupFilter m_popupFilter;
    std::function<void()> m_onRulesChange;
    QStringList m_queue;
    bool m_isDownloading = false;
    std::optional<TaskHandle<>> m_prepared;
    int m_rebuildGeneration = 0;
    // The rule lists installed earlier in this run, oldest first, whose built files stay: a list
    // switched off and on again finds its lists built. The installed ones are the last.
    QList<QStringList> m_recentRuleLists;
    static constexpr int keptRuleListSets = 8;
    Scriptlets::Scripts m_userScripts;
    int m_scriptsGeneration = 0;
    bool m_isFetchingScriptlets = false;
    FilterListFetcher::ProxyProvider m_proxy;
    QList<TaskHandle<>> m_tasks;
};

} // namespace pelko
