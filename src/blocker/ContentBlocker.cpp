/*
 * Keeps the catalogue's filter lists downloaded and compiled, and holds the rule engine, pop-up
 * filter and user scripts made from them. prepare installs what an earlier run compiled, then
 * queues missing lists and may start an update. An emptied queue or an update that changed a list
 * leads to rebuild, which reuses stored rule sets if they all load and otherwise compiles the list
 * files. The work runs as main-thread coroutines sharing this object's members, so they check a
 * QPointer after waiting, and generation counters drop results overtaken by a newer call.
 */
#include "blocker/ContentBlocker.h"

#include "async/MainThread.h"
#include "blocker/BlockerNetwork.h"
#include "blocker/RuleCompiler.h"
#include "blocker/RuleListIdentifiers.h"
#include "process/ToolReleaseHosts.h"
#include "settings/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace pelko {

Q_LOGGING_CATEGORY(lcBlocker, "pelko.blocker")

namespace {

const QString enabledKey = QStringLiteral("blockerEnabledLists");
const QString unblockedKey = QStringLiteral("blockerUnblockedSites");
const QString lastCheckedKey = QStringLiteral("blockerLastChecked");
const QString compiledKey = QStringLiteral("blockerCompiledLists");
const QString scriptletReleaseKey = QStringLiteral("blockerScriptletRelease");
constexpr qint64 updateInterval = 345600; // four days, in seconds

// When the environment variable is set, its value replaces the host of every list and only the
// path stays. The catalogue is built once, so the variable is read at the first call of lists()
// and later changes have no effect.
QUrl source(const char *host, const char *path)
{
    const QByteArray base = qgetenv("PELKO_FILTER_LISTS_BASE");
    return QUrl(QString::fromUtf8(base.isEmpty() ? QByteArray(host) : base) + QString::fromUtf8(path));
}

QJsonArray jsonArray(const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return array;
}

} // namespace

// The order here is also the order of enabled(), of the ready lists from which rule identifiers
// are made, and of the files given to the compiler. Being one static object, it lets callers take
// begin() and end() from separate calls.
const QList<ContentBlocker::List> &ContentBlocker::lists()
{
    static const QList<List> catalogue{
        {QStringLiteral("ads"), QStringLiteral("EasyList + uBlock"), QStringLiteral("广告"), true,
         {source("https://easylist.to", "/easylist/easylist.txt"),
          source("https://ublockorigin.github.io", "/uAssets/filters/filters.txt"),
          source("https://ublockorigin.github.io", "/uAssets/filters/badware.txt"),
          source("https://ublockorigin.github.io", "/uAssets/filters/unbreak.txt")}},
        {QStringLiteral("privacy"), QStringLiteral("EasyPrivacy + uBlock"), QStringLiteral("跟踪器"), true,
         {source("https://easylist.to", "/easylist/easyprivacy.txt"),
          source("https://ublockorigin.github.io", "/uAssets/filters/privacy.txt")}},
        {QStringLiteral("china"), QStringLiteral("EasyList China"), QStringLiteral("中文网站的广告"), true,
         {source("https://easylist-downloads.adblockplus.org", "/easylistchina.txt")}},
        {QStringLiteral("cookies"), QStringLiteral("EasyList Cookie"), QStringLiteral("Cookie 提示"), false,
         {source("https://secure.fanboy.co.nz", "/fanboy-cookiemonster.txt")}},
        {QStringLiteral("annoyances"), QStringLiteral("Fanboy Annoyance"), QStringLiteral("烦人的弹窗"), false,
         {source("https://secure.fanboy.co.nz", "/fanboy-annoyance.txt")}},
    };
    return catalogue;
}

// An id outside the catalogue gets the same text as the last list instead of an empty name.
QString ContentBlocker::displayName(const QString &id)
{
    for (const List &list : lists()) {
        if (list.id == id)
            return QCoreApplication::translate("Browser", list.name.toUtf8().constData());
    }
    return QCoreApplication::translate("Browser", "烦人的弹窗");
}

std::optional<QString> ContentBlocker::site(const QUrl &url)
{
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

// Restores the choices and dates of earlier runs and gives each list a first status. Statuses are
// written straight into m_status, so no signals go out while the object is being built. No
// download starts here; that waits for prepare or a change by the user.
ContentBlocker::ContentBlocker(QString folder, UserDefaults &defaults, std::optional<RuleStore> ruleStore,
                               FilterListFetcher::ProxyProvider proxy, QObject *parent)
    : QObject(parent), m_folder(folder), m_defaults(defaults), m_ruleStore(std::move(ruleStore)),
      m_fetcher(folder, SavedListsFile::read(folder), proxy), m_popupFilter(PopupFilter::empty()), m_proxy(proxy)
{
    QDir().mkpath(m_folder);
    // The catalogue's defaults count only when no stored choice comes back.
    if (const std::optional<QStringList> stored = m_defaults.stringList(enabledKey)) {
        m_enabled = QSet<QString>(stored->begin(), stored->end());
    } else {
        for (const List &list : lists()) {
            if (list.isDefault)
                m_enabled.insert(list.id);
        }
    }
    if (const std::optional<QStringList> sites = m_defaults.stringList(unblockedKey))
        m_unblockedSites = QSet<QString>(sites->begin(), sites->end());
    if (const std::optional<QString> checked = m_defaults.string(lastCheckedKey)) {
        const QDateTime date = QDateTime::fromString(*checked, Qt::ISODateWithMs);
        if (date.isValid())
            m_lastChecked = date;
    }
    for (const List &list : lists()) {
        if (QFile::exists(listFilePath(list.id))) {
            // A list file without a record of its download is still ready, but carries a fixed
            // date far before 1970.
            const auto saved = m_fetcher.saved().constFind(list.id);
            m_status[list.id] = Status::ready(saved != m_fetcher.saved().constEnd() ? saved->downloaded
                                                                                    : QDateTime::fromSecsSinceEpoch(-62135596800LL, Qt::UTC));
        } else {
            m_status[list.id] = Status{};
        }
    }
    m_fetcher.setStatusHandler([this](const QString &id, const Status &status) { setStatus(id, status); });
}

ContentBlocker::~ContentBlocker() = default;

// Catalogue ids come first in catalogue order, then unknown ids sorted by name, because a QSet has
// no stable order: {x, privacy, ads} gives ads, privacy, x.
QStringList ContentBlocker::enabled() const
{
    QStringList ids;
    for (const List &list : lists()) {
        if (m_enabled.contains(list.id))
            ids << list.id;
    }
    QStringList others;
    for (const QString &id : m_enabled) {
        if (!ids.contains(id))
            others << id;
    }
    others.sort();
    return ids + others;
}

QStringList ContentBlocker::unblockedSites() const
{
    QStringList sites(m_unblockedSites.begin(), m_unblockedSites.end());
    sites.sort();
    return sites;
}

// A page without a host has no site entry, so it counts as blocked content's normal case: blocking
// is on.
bool ContentBlocker::isBlocking(const QUrl &page) const
{
    const std::optional<QString> name = site(page);
    return !name || !m_unblockedSites.contains(*name);
}

void ContentBlocker::setBlocking(bool blocking, const QUrl &page)
{
    const std::optional<QString> name = site(page);
    if (!name)
        return;
    // Must be worked out before the insert below, or a newly unblocked site would look unchanged.
    // For blocking, remove does the change itself and tells whether the site was in the set.
    const bool changed = blocking ? m_unblockedSites.remove(*name) : !m_unblockedSites.contains(*name);
    if (!blocking)
        m_unblockedSites.insert(*name);
    m_defaults.setValue(unblockedKey, jsonArray(unblockedSites()));
    if (changed)
        emit unblockedSitesChanged();
}

// Scripts depend only on which lists are enabled, so they are renewed at once. The rules also need
// the list's file: if it is missing the download ends in a rebuild, otherwise the rebuild starts
// here.
void ContentBlocker::setEnabled(const QString &id, bool on)
{
    const bool changed = on ? !m_enabled.contains(id) : m_enabled.contains(id);
    if (on)
        m_enabled.insert(id);
    else
        m_enabled.remove(id);
    // Only catalogue ids are saved, so an unknown id in m_enabled is dropped from the stored
    // choice at the next switch.
    QStringList saved;
    for (const List &list : lists()) {
        if (m_enabled.contains(list.id))
            saved << list.id;
    }
    m_defaults.setValue(enabledKey, jsonArray(saved));
    if (changed)
        emit enabledChanged();
    spawn([this] { return installScripts(); });
    if (on && !m_defaults.string(scriptletReleaseKey))
        spawn([this] { return refreshScriptlets(); });
    if (on && !QFile::exists(listFilePath(id))) {
        enqueue(id);
        return;
    }
    spawn([this] { return rebuild(); });
}

// A list stays in the queue until its download has ended, so asking again for one that is being
// downloaded does nothing either.
void ContentBlocker::enqueue(const QString &id)
{
    if (m_queue.contains(id))
        return;
    m_queue << id;
    setStatus(id, Status{Status::Kind::Queued});
    downloadNext();
}

void ContentBlocker::updateNow()
{
    if (m_isUpdating)
        return;
    // Set before the spawn, because a task runs at once up to its first wait. If update ended
    // within that call, setting the flag afterwards would leave it on.
    setUpdating(true);
    spawn([this] { return update(); });
}

// The first call starts the work and later calls join the same task, finished or not, so start
// runs once per object.
Task<> ContentBlocker::prepare()
{
    if (!m_prepared)
        m_prepared = TaskHandle<>::spawn([this](CancelToken) { return start(); });
    // The copy keeps the task's handle alive in this frame for as long as it waits.
    const TaskHandle<> prepared = *m_prepared;
    co_await prepared.join();
}

// Keeps the handle of a background task and first drops those that have ended, so the list does
// not grow with every action. The cancel token is not passed on: a body runs to its end even after
// this object is gone, and so has to guard its use of members.
void ContentBlocker::spawn(std::function<Task<>()> body)
{
    m_tasks.removeIf([](const TaskHandle<> &task) { return task.isFinished(); });
    m_tasks << TaskHandle<>::spawn([body = std::move(body)](CancelToken) { return body(); });
}

void ContentBlocker::setStatus(const QString &id, const Status &status)
{
    // value() gives a default Status for an unknown id, so contains is needed for a first default
    // status to be stored and signalled.
    if (m_status.value(id) == status && m_status.contains(id))
        return;
    m_status[id] = status;
    emit statusChanged(id);
}

void ContentBlocker::setUpdating(bool updating)
{
    if (m_isUpdating == updating)
        return;
    m_isUpdating = updating;
    emit isUpdatingChanged();
}

// Enabled lists whose file exists, each with its download time in seconds, or 0 without a record.
// Milliseconds survive as the fraction: 5250 ms becomes 5.25.
QList<std::pair<QString, double>> ContentBlocker::readyLists() const
{
    QList<std::pair<QString, double>> ready;
    for (const List &list : lists()) {
        if (!m_enabled.contains(list.id) || !QFile::exists(listFilePath(list.id)))
            continue;
        const auto saved = m_fetcher.saved().constFind(list.id);
        const double seconds = saved != m_fetcher.saved().constEnd() ? saved->downloaded.toMSecsSinceEpoch() / 1000.0 : 0.0;
        ready.append({list.id, seconds});
    }
    return ready;
}

QStringList ContentBlocker::storedIdentifiers() const { return m_defaults.stringList(compiledKey).value_or(QStringList()); }

// Names the rule sets that belong to the current ready lists. With base B, stored names B#0 and
// B#1 are returned as they are; if the stored names have another base, a recent installation with
// base B is used. Failing both, B#0 stands in: a name to try in the store and to take the base
// from when compiling.
QStringList ContentBlocker::compiledIdentifiers() const
{
    const QList<std::pair<QString, double>> ready = readyLists();
    if (ready.isEmpty())
        return {};
    const QString base = RuleListIdentifiers::base(ready);
    const QStringList stored = storedIdentifiers();
    const QString prefix = base + QLatin1Char('#');
    // An empty list is refused explicitly, since all_of is true for it.
    const auto ofThisBase = [&](const QStringList &identifiers) {
        return !identifiers.isEmpty() &&
               std::all_of(identifiers.begin(), identifiers.end(), [&](const QString &id) { return id.startsWith(prefix); });
    };
    if (ofThisBase(stored))
        return stored;
    // The same lists, installed earlier in this run and still built.
    for (auto recent = m_recentRuleLists.crbegin(); recent != m_recentRuleLists.crend(); ++recent) {
        if (ofThisBase(*recent))
            return *recent;
    }
    return {prefix + QLatin1Char('0')};
}

// The result is a leading part of what was asked for: of three names with the second missing, only
// the first set comes back. Callers compare the sizes to see whether all were found. Without a
// store it is empty.
Task<QList<std::shared_ptr<const RuleSet>>> ContentBlocker::lookUp(QStringList identifiers)
{
    QList<std::shared_ptr<const RuleSet>> found;
    if (!m_ruleStore)
        co_return found;
    // Each list is read and checked on a worker of its own, all at once; they are taken in
    // order, up to the first that is missing.
    using LookUp = TaskHandle<std::shared_ptr<const RuleSet>>;
    QList<LookUp> lookUps;
    for (const QString &identifier : identifiers)
        lookUps << LookUp::spawn([store = *m_ruleStore, identifier](CancelToken) { return store.lookUp(identifier); });
    for (const LookUp &lookUp : lookUps) {
        std::shared_ptr<const RuleSet> set = co_await lookUp.join();
        if (!set)
            break;
        found << std::move(set);
    }
    co_return found;
}

Task<std::optional<PopupFilter>> ContentBlocker::loadPopupFilter(QStringList identifiers)
{
    // The path is worked out on the main thread, so the worker gets a plain value and no access to
    // this object.
    const QString path = RuleCompiler::popupFilePath(m_folder, identifiers);
    co_return co_await runOnWorker([path] { return readPopupFilter(path); });
}

// All or nothing: one missing set or an unreadable pop-up filter gives nullopt, so rules and
// pop-up filter from different builds are not mixed.
Task<std::optional<ContentBlocker::StoredRules>> ContentBlocker::loadStored(QStringList identifiers)
{
    QPointer<ContentBlocker> self(this);
    // The pop-up filter is read beside the lists; it is only wanted when they all load.
    const TaskHandle<std::optional<PopupFilter>> popups =
        TaskHandle<std::optional<PopupFilter>>::spawn([this, identifiers](CancelToken) { return loadPopupFilter(identifiers); });
    QList<std::shared_ptr<const RuleSet>> found = co_await lookUp(identifiers);
    std::optional<PopupFilter> filter = co_await popups.join();
    if (!self || found.size() != identifiers.size() || !filter)
        co_return std::nullopt;
    co_return StoredRules{std::move(found), std::move(*filter)};
}

// Installs first and downloads afterwards, so rules from an earlier run work before the network is
// used. Lists are then queued if their file is missing or was fetched from other sources than the
// catalogue names now.
Task<> ContentBlocker::start()
{
    QPointer<ContentBlocker> self(this);
    // The scriptlet scripts are built while the rules load.
    const TaskHandle<> scripts = TaskHandle<>::spawn([this](CancelToken) { return installScripts(); });
    co_await installCompiled();
    if (!self)
        co_return;
    co_await scripts.join();
    if (!self)
        co_return;
    for (const List &list : lists()) {
        if (m_enabled.contains(list.id) && !m_queue.contains(list.id) &&
            (!QFile::exists(listFilePath(list.id)) || !m_fetcher.sourcesMatch(list.id, list.sources))) {
            m_queue << list.id;
            setStatus(list.id, Status{Status::Kind::Queued});
            downloadNext();
        }
    }
    // Without a stored release tag no scriptlets were installed yet, so this does not wait for the
    // next update.
    if (!m_defaults.string(scriptletReleaseKey))
        spawn([this] { return refreshScriptlets(); });
    checkForUpdates(QDateTime::currentDateTimeUtc());
}

// The quick way at startup: the stored sets are loaded by name and used without compiling.
Task<> ContentBlocker::installCompiled()
{
    QPointer<ContentBlocker> self(this);
    const QStringList stored = storedIdentifiers();
    if (m_ruleStore && !stored.isEmpty()) {
        std::optional<StoredRules> loaded = co_await loadStored(stored);
        if (!self)
            co_return;
        // Asked after loading, since lists may have been switched or downloaded during the wait.
        // Stored names that no longer fit the ready lists lead to rebuild.
        if (loaded && stored == compiledIdentifiers()) {
            m_popupFilter = std::move(loaded->popupFilter);
            m_rules = RuleEngine(std::move(loaded->sets));
            m_recentRuleLists = {stored};
            emit rulesChanged();
            co_return;
        }
    }
    co_await rebuild();
}

// Brings the rules in line with the enabled lists. Each call takes a new generation number; if
// call 1 is still waiting when call 2 starts, call 1 finds 2 in the counter and installs nothing,
// so a slow older build cannot replace a newer one.
Task<> ContentBlocker::rebuild()
{
    QPointer<ContentBlocker> self(this);
    const int generation = ++m_rebuildGeneration;
    const QStringList identifiers = compiledIdentifiers();
    if (!m_ruleStore || identifiers.isEmpty()) {
        // The filter is replaced before install, which emits rulesChanged, so listeners find both
        // parts already renewed.
        m_popupFilter = PopupFilter::empty();
        install({}, {});
        co_return;
    }
    std::optional<StoredRules> loaded = co_await loadStored(identifiers);
    if (!self)
        co_return;
    if (loaded) {
        if (generation == m_rebuildGeneration) {
            m_popupFilter = std::move(loaded->popupFilter);
            install(std::move(loaded->sets), identifiers);
        }
        co_return;
    }
    QStringList files;
    for (const auto &[id, seconds] : readyLists())
        files << listFilePath(id);
    const CompiledRules compiled =
        co_await RuleCompiler::compileInBackground(files, RuleCompiler::popupFilePath(m_folder, identifiers));
    if (!self || generation != m_rebuildGeneration)
        co_return;
    m_popupFilter = compiled.popupFilter;
    // The part before "#": "B#0" gives B, to which each compiled list adds its own number. The
    // list cannot be empty here, as that case returned above.
    const QString base = identifiers.first().section(QLatin1Char('#'), 0, 0);
    QList<std::shared_ptr<const RuleSet>> sets;
    QStringList installed;
    // A copy in this frame, so the compile calls do not reach through an object that may be
    // destroyed during a wait.
    const RuleStore store = *m_ruleStore;
    // Numbers follow the position in compiled.lists even when one fails: if list 1 of 0 to 2 does
    // not compile, B#0 and B#2 are installed. compiledIdentifiers accepts the gap, since it looks
    // only at the prefix.
    for (qsizetype i = 0; i < compiled.lists.size(); ++i) {
        const QString identifier = base + QLatin1Char('#') + QString::number(i);
        std::shared_ptr<const RuleSet> set = co_await store.compile(identifier, compiled.lists[i]);
        if (!self)
            co_return;
        if (!set) {
            qCWarning(lcBlocker) << "rule list not compiled:" << identifier;
            continue;
        }
        sets << std::move(set);
        installed << identifier;
    }
    if (generation == m_rebuildGeneration)
        install(std::move(sets), installed);
}

// Builds the user scripts for the enabled lists. As in rebuild, only the latest call may store its
// result, so quick switching of lists ends with the scripts of the last choice.
Task<> ContentBlocker::installScripts()
{
    QPointer<ContentBlocker> self(this);
    const int generation = ++m_scriptsGeneration;
    QStringList ids;
    for (const List &list : lists()) {
        if (m_enabled.contains(list.id))
            ids << list.id;
    }
    Scriptlets::Scripts scripts = co_await Scriptlets::userScriptSources(ids, QDir(m_folder).filePath(QStringLiteral("Scriptlets")));
    if (!self || generation != m_scriptsGeneration)
        co_return;
    m_userScripts = std::move(scripts);
    emit userScriptsChanged();
    if (m_onRulesChange)
        m_onRulesChange();
}

// Fetches the latest scriptlet release if its tag is new or the folder is gone. Errors are logged
// and go no further, so an update continues after them. The flag keeps a second fetch from writing
// to the same folder meanwhile.
Task<> ContentBlocker::refreshScriptlets()
{
    if (m_isFetchingScriptlets || m_enabled.isEmpty())
        co_return;
    QPointer<ContentBlocker> self(this);
    m_isFetchingScriptlets = true;
    // Held by this frame because both requests below use it by reference across their waits.
    const std::unique_ptr<QNetworkAccessManager> session = BlockerNetwork::makeSession(m_proxy ? m_proxy() : std::nullopt);
    const ToolReleaseHosts hosts = ToolReleaseHosts::fromEnvironment();
    const QString folder = QDir(m_folder).filePath(QStringLiteral("Scriptlets"));
    bool installed = false;
    try {
        const Scriptlets::Release release = co_await Scriptlets::latestRelease(*session, hosts);
        if (!self)
            co_return;
        if (m_defaults.string(scriptletReleaseKey) != release.tag || !QDir(folder).exists()) {
            co_await Scriptlets::install(release, *session, folder, Scriptlets::Pin::fromDefaults(m_defaults), hosts);
            if (!self)
                co_return;
            // Saved only after install has succeeded, so a failed attempt keeps the old tag and is
            // tried again at the next refresh.
            m_defaults.setValue(scriptletReleaseKey, release.tag);
            installed = true;
        }
    } catch (const std::exception &error) {
        qCWarning(lcBlocker) << "scriptlets not refreshed:" << error.what();
    }
    if (!self)
        co_return;
    if (installed)
        co_await installScripts();
    if (self)
        m_isFetchingScriptlets = false;
}

// Puts a set of rules into use, stores its names for the next start, and deletes built files that
// no recent installation needs.
void ContentBlocker::install(QList<std::shared_ptr<const RuleSet>> sets, QStringList identifiers)
{
    m_rules = RuleEngine(std::move(sets));
    m_defaults.setValue(compiledKey, jsonArray(identifiers));
    emit rulesChanged();
    if (m_onRulesChange)
        m_onRulesChange();
    // Moves the names to the newest end and drops the oldest beyond the limit: A, B with A
    // installed again becomes B, A. An empty installation leaves the history alone, so lists
    // turned off and on again can reuse their sets.
    if (!identifiers.isEmpty()) {
        m_recentRuleLists.removeAll(identifiers);
        m_recentRuleLists.append(identifiers);
        while (m_recentRuleLists.size() > keptRuleListSets)
            m_recentRuleLists.removeFirst();
    }
    QStringList keptLists;
    QStringList keptPopups;
    for (const QStringList &recent : std::as_const(m_recentRuleLists)) {
        keptLists << recent;
        const QString popups = RuleCompiler::popupFilePath(m_folder, recent);
        keptPopups << QFileInfo(popups).fileName() << QFileInfo(builtPopupFilterPath(popups)).fileName();
    }
    // Only the two pop-up file patterns are looked at, so the downloaded lists in the same folder
    // are not touched.
    for (const QString &name : QDir(m_folder).entryList({QStringLiteral("*.popups.json"), QStringLiteral("*.popups.rules")}, QDir::Files)) {
        if (!keptPopups.contains(name))
            QFile::remove(QDir(m_folder).filePath(name));
    }
    removeStaleRuleLists(keptLists);
}

// Removes sets with one of the two prefixes below that are not in `kept`; whatever else is in the
// store stays.
void ContentBlocker::removeStaleRuleLists(const QStringList &kept)
{
    if (!m_ruleStore)
        return;
    for (const QString &identifier : m_ruleStore->identifiers()) {
        if ((identifier.startsWith(QLatin1String("blocker-")) || identifier.startsWith(QLatin1String("adblock-"))) &&
            !kept.contains(identifier))
            m_ruleStore->remove(identifier);
    }
}

// Starts the first queued download unless one is running, so lists are fetched one after another.
// Ids outside the catalogue have no sources; they are taken out and the next one is tried.
void ContentBlocker::downloadNext()
{
    if (m_isDownloading || m_queue.isEmpty())
        return;
    const QString id = m_queue.first();
    const auto entry = std::find_if(lists().begin(), lists().end(), [&](const List &list) { return list.id == id; });
    if (entry == lists().end()) {
        m_queue.removeFirst();
        downloadNext();
        return;
    }
    // Set before the spawn for the same reason as in updateNow: a download that ends at once has
    // already cleared it.
    m_isDownloading = true;
    spawn([this, list = *entry] { return download(list); });
}

Task<> ContentBlocker::download(List list)
{
    QPointer<ContentBlocker> self(this);
    bool failed = false;
    try {
        co_await m_fetcher.fetch(list.id, list.sources, false);
    } catch (const std::exception &error) {
        qCWarning(lcBlocker) << "filter list not downloaded:" << list.id << error.what();
        failed = true;
    }
    if (!self)
        co_return;
    if (failed)
        setStatus(list.id, Status{Status::Kind::Failed});
    // The entry and the flag are cleared before downloadNext, which would otherwise return at once
    // or pick the same list again.
    m_queue.removeAll(list.id);
    m_isDownloading = false;
    // The rebuild waits for an empty queue: three queued lists cause one rebuild, not three. It
    // also runs after a failure, for the lists that did arrive.
    if (!m_queue.isEmpty()) {
        downloadNext();
        co_return;
    }
    // A first download counts as a check, so a new installation does not update right after it.
    if (!m_lastChecked.isValid())
        markChecked();
    co_await rebuild();
}

// Checks each list that has a file, enabled or not, and leaves queued ones to download. A list
// that fails is logged and the rest go on.
Task<> ContentBlocker::update()
{
    QPointer<ContentBlocker> self(this);
    bool changed = false;
    for (const List &list : lists()) {
        if (!QFile::exists(listFilePath(list.id)) || m_queue.contains(list.id))
            continue;
        try {
            // The fetch stands left of ||, because the other way round the first changed list
            // would keep all later ones from being fetched.
            changed = co_await m_fetcher.fetch(list.id, list.sources, true) || changed;
        } catch (const std::exception &error) {
            qCWarning(lcBlocker) << "filter list not updated:" << list.id << error.what();
        }
        if (!self)
            co_return;
    }
    co_await refreshScriptlets();
    if (!self)
        co_return;
    // The time moves on even when some list failed, so the next automatic check is a full interval
    // away.
    markChecked();
    setUpdating(false);
    if (changed)
        co_await rebuild();
}

// With a known last check, 345599 seconds do nothing and 345600 start an update. Without one, an
// update starts only if some list file exists; otherwise the first download sets the time.
void ContentBlocker::checkForUpdates(const QDateTime &now)
{
    if (m_lastChecked.isValid()) {
        if (m_lastChecked.secsTo(now) >= updateInterval)
            updateNow();
        return;
    }
    if (std::any_of(lists().begin(), lists().end(), [&](const List &list) { return QFile::exists(listFilePath(list.id)); }))
        updateNow();
}

void ContentBlocker::markChecked()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Written with milliseconds in the format the constructor parses, so the time read back at the
    // next start is the same.
    m_defaults.setValue(lastCheckedKey, now.toString(Qt::ISODateWithMs));
    if (m_lastChecked != now) {
        m_lastChecked = now;
        emit lastCheckedChanged();
    }
}

} // namespace pelko
