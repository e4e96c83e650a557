/*
 * Backs the general settings page by translating between the stored settings, the library, the
 * updater and what the page shows. Values are mostly computed on demand from the attached objects,
 * whose change signals are forwarded as the model's own so that bindings read them again. The
 * state kept here is small: whether the chosen browser's data is blocked, whether the access
 * prompt is up, and the last proxy error. Edits go the other way, through setters that tolerate a
 * missing object, with the proxy entry checked first and its credentials stored before its
 * address.
 */
#include "GeneralPageModel.h"

#include "common/FullDiskAccessGuide.h"
#include "common/TextFormat.h"
#include "feedback/FeedbackCenter.h"
#include "feedback/FeedbackSender.h"
#include "library/LibraryActions.h"
#include "library/LibraryService.h"
#include "online/CookieBrowserAccess.h"
#include "platform/KeychainStore.h"
#include "platform/SecretWriter.h"
#include "settings/InterfaceLanguage.h"
#include "platform/SystemProxy.h"
#include "settings/AppSettings.h"
#include "settings/ProxyCredentials.h"
#include "settings/ProxyText.h"
#include "shell/AppUpdater.h"
#include "shell/Relaunch.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QUrlQuery>
#include <QVariantMap>
#include <QQuickWindow>
#include <QtQml/qqml.h>

namespace pelko {
namespace {
QString text(const char *source) { return QCoreApplication::translate("Settings", source); }

// The maker's handles, settings of the build like the chat link and the mail address.
const char *const xProfile = "https://x.com/pelkoapp";
const char *const xHandle = "@pelkoapp";
const char *const telegramProfile = "https://t.me/pelkoapp";

// RemoveScheme leaves "//host/path", and mid(2) drops the two slashes. This fits URLs with a host;
// a mailto URL has no slashes and would lose two letters of its address.
QString withoutScheme(const QUrl &url)
{
    return url.toString(QUrl::RemoveScheme).mid(2);
}

} // namespace

// The access check and the browser list are held as callables, defaulting to the
// CookieBrowserAccess functions, so the rest of the model does not depend on where the answers
// come from.
GeneralPageModel::GeneralPageModel(QObject *parent)
    : QObject(parent), m_accessCheck(CookieBrowserAccess::needsFullDiskAccess),
      m_installed(CookieBrowserAccess::installed)
{
    // Permission given in another program takes effect on the way back.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Passing this as the context ends the connection with the model, so the lambda cannot run
        // on a destroyed object.
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                checkBrowserAccess();
        });
    }
}

QObject *GeneralPageModel::settingsObject() const { return m_settings; }

void GeneralPageModel::setSettingsObject(QObject *settings) { setSettings(qobject_cast<AppSettings *>(settings)); }

void GeneralPageModel::setSettings(AppSettings *settings)
{
    // Repeated assignment of the same object stops here, otherwise every signal below would be
    // connected twice.
    if (m_settings == settings)
        return;
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings;
    if (m_settings) {
        connect(m_settings, &AppSettings::appLanguageChanged, this, &GeneralPageModel::changed);
        connect(m_settings, &AppSettings::cinemaAutoFullScreenChanged, this, &GeneralPageModel::changed);
        connect(m_settings, &AppSettings::proxyChanged, this, &GeneralPageModel::changed);
        connect(m_settings, &AppSettings::sharesUsageDataChanged, this, &GeneralPageModel::changed);
        // A new browser choice changes the shown index and may also change whether its data can be
        // read, so the check runs again even when the choice was made elsewhere.
        connect(m_settings, &AppSettings::cookieBrowserChanged, this, [this] {
            emit changed();
            checkBrowserAccess();
        });
        // The credentials feed two things: the user name inside proxyText() and the keychain line
        // from proxyNote(). Hence both signals.
        connect(m_settings->proxyCredentials(), &ProxyCredentials::changed, this, [this] {
            emit changed();
            emit proxyErrorChanged();
        });
        // The writer reports on items by name, and states of other secrets have no bearing on the
        // proxy note.
        if (SecretWriter *writer = m_settings->proxyCredentials()->secretWriter()) {
            connect(writer, &SecretWriter::stateChanged, this, [this](const QString &item) {
                if (item == ProxyCredentials::itemName())
                    emit proxyErrorChanged();
            });
        }
    }
    // The new settings may hold another browser, so the blocked flag is worked out again after the
    // values are announced.
    emit changed();
    checkBrowserAccess();
}

QObject *GeneralPageModel::libraryObject() const { return m_library; }

void GeneralPageModel::setLibraryObject(QObject *library)
{
    auto *service = qobject_cast<LibraryService *>(library);
    if (m_library == service)
        return;
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = service;
    if (m_library)
        connect(m_library, &LibraryService::rootURLChanged, this, &GeneralPageModel::libraryChanged);
    emit libraryChanged();
}

// Both the names and browserIndex() are derived from this list, so an index read earlier may no
// longer point at the stored browser.
void GeneralPageModel::setInstalledBrowsers(std::function<QList<CookieBrowser>()> installed)
{
    m_installed = std::move(installed);
    emit browsersChanged();
    emit changed();
}

QObject *GeneralPageModel::updaterObject() const { return m_updater; }

void GeneralPageModel::setUpdaterObject(QObject *updater) { setUpdater(qobject_cast<AppUpdater *>(updater)); }

void GeneralPageModel::setUpdater(AppUpdater *updater)
{
    if (m_updater == updater)
        return;
    if (m_updater)
        disconnect(m_updater, nullptr, this, nullptr);
    m_updater = updater;
    if (m_updater) {
        connect(m_updater, &AppUpdater::canCheckForUpdatesChanged, this, &GeneralPageModel::updaterChanged);
        connect(m_updater, &AppUpdater::automaticallyChecksForUpdatesChanged, this, &GeneralPageModel::updaterChanged);
    }
    emit updaterChanged();
}

// Without an updater the switch reads as off, and setting it does nothing.
bool GeneralPageModel::automaticallyChecksForUpdates() const
{
    return m_updater && m_updater->automaticallyChecksForUpdates();
}

// No signal is emitted here; the updater's own change signal is forwarded as updaterChanged() by
// setUpdater().
void GeneralPageModel::setAutomaticallyChecksForUpdates(bool on)
{
    if (m_updater)
        m_updater->setAutomaticallyChecksForUpdates(on);
}

bool GeneralPageModel::canCheckForUpdates() const { return m_updater && m_updater->canCheckForUpdates(); }

QString GeneralPageModel::versionTitle() const { return text("当前版本 %1").arg(versionLine()); }

void GeneralPageModel::checkForUpdates()
{
    if (m_updater)
        m_updater->checkForUpdates();
}

// Builds the sections in display order. Whether "updates" is among them is decided by the first
// source that has an answer: an explicit m_updatesConfigured, then whether the attached updater is
// started, then, with no updater, the build's configuration.
QVariantList GeneralPageModel::sections() const
{
    // The updater of a build with a signing key is started; the section goes with it.
    const bool updates = m_updatesConfigured.value_or(m_updater ? m_updater->isStarted() : AppUpdater::isConfigured());
    QVariantList list;
    const auto add = [&list](const char *key, const QString &title, const QString &footer) {
        list.append(QVariantMap{{"key", QString::fromLatin1(key)}, {"title", title}, {"footer", footer}});
    };
    add("library", text("资料库"),
        text("每部影片是资料库里的一个文件夹，视频、封面、字幕和 item.json 都是普通文件。切换资料库会停止进行中的任务。"));
    add("language", text("语言"), {});
    if (updates)
        add("updates", text("更新"), {});
    add("playback", text("播放"), {});
    add("tools", {}, {});
    add("network", text("网络"), text("只有会员、年龄限制等需要登录的视频才用得到。读取失败时会自动改为不登录下载。"));
    add("privacy", text("隐私"), text("只记录用了哪些功能，帮助改进 Pelko。不会发送链接、片名、字幕内容或 API Key。"));
    add("feedback", text("反馈"), {});
    return list;
}

// Empty when there is no library or it is not open, so callers have no stale path to show.
QString GeneralPageModel::libraryPath() const
{
    if (!m_library || !m_library->isOpen())
        return {};
    return abbreviateHomePath(m_library->rootPath());
}

// "跟随系统", then the languages the build has tables for; a stored choice without its table
// stays at the end, so the picker shows what is stored and can leave it.
QList<AppLanguage> GeneralPageModel::shownLanguages() const
{
    QList<AppLanguage> shown{AppLanguage::System};
    shown << m_languageTables.value_or(InterfaceLanguage::languagesWithTables());
    if (m_settings && !shown.contains(m_settings->appLanguage()))
        shown << m_settings->appLanguage();
    return shown;
}

// Names come out in the order of shownLanguages(), which is what lets languageIndex() and
// setLanguageIndex() use plain positions.
QStringList GeneralPageModel::languageNames() const
{
    const QList<AppLanguage> tables = m_languageTables.value_or(InterfaceLanguage::languagesWithTables());
    QStringList names;
    for (AppLanguage language : shownLanguages()) {
        // Each language by its own name; "跟随系统" is looked up.
        const QString name = language == AppLanguage::System ? text("跟随系统") : appLanguageDisplayName(language);
        // A stored language without a table is listed with a note that this build lacks it, while
        // "follow the system" needs no table and never gets the note.
        names << (language == AppLanguage::System || tables.contains(language) ? name
                                                                               : text("%1（这个版本没有这种界面语言）").arg(name));
    }
    return names;
}

// The stored language is always found, because shownLanguages() appends it when it is absent.
// Without settings the answer is 0, the system entry that heads the list.
int GeneralPageModel::languageIndex() const
{
    return m_settings ? int(shownLanguages().indexOf(m_settings->appLanguage())) : 0;
}

// The index is resolved against a freshly built list, and one outside it, such as the -1 of an
// empty selection, is ignored.
void GeneralPageModel::setLanguageIndex(int index)
{
    const QList<AppLanguage> shown = shownLanguages();
    if (m_settings && index >= 0 && index < shown.size())
        m_settings->setAppLanguage(shown[index]);
}

// Compares with the language the program was launched in, not the previous choice, so picking the
// launch language again withdraws the relaunch note.
bool GeneralPageModel::needsRelaunch() const
{
    return m_settings && m_settings->appLanguage() != m_settings->launchLanguage();
}

bool GeneralPageModel::autoFullScreen() const { return m_settings && m_settings->cinemaAutoFullScreen(); }

// The model does not announce the change itself; the setting's signal, connected in setSettings(),
// comes back as changed().
void GeneralPageModel::setAutoFullScreen(bool on)
{
    if (m_settings)
        m_settings->setCinemaAutoFullScreen(on);
}

// With no list function set, the list starts from None alone.
QList<CookieBrowser> GeneralPageModel::installedBrowsers() const
{
    QList<CookieBrowser> list = m_installed ? m_installed() : QList<CookieBrowser>{CookieBrowser::None};
    // The stored choice stays pickable even when its profile folder has gone.
    if (!list.contains(browser()))
        list.append(browser());
    return list;
}

QStringList GeneralPageModel::browserNames() const
{
    QStringList names;
    for (CookieBrowser each : installedBrowsers())
        names.append(cookieBrowserDisplayName(each));
    return names;
}

CookieBrowser GeneralPageModel::browser() const
{
    return m_settings ? m_settings->cookieBrowser() : CookieBrowser::None;
}

// Never -1, since installedBrowsers() adds the current choice when it is missing.
int GeneralPageModel::browserIndex() const { return int(installedBrowsers().indexOf(browser())); }

// Stores the picked browser and raises the access prompt if its data cannot be read. Picking the
// current browser again returns early, so it does not bring the prompt back.
void GeneralPageModel::chooseBrowser(int index)
{
    const QList<CookieBrowser> list = installedBrowsers();
    if (!m_settings || index < 0 || index >= list.size() || list[index] == browser())
        return;
    m_settings->setCookieBrowser(list[index]);
    // The prompt decision below needs a current m_browserBlocked. If the settings signal has
    // already run the check, this second run finds no difference and emits nothing.
    checkBrowserAccess();
    // The prompt is raised from this explicit choice alone. Checks run on activation or on a
    // settings change update the blocked flag without opening it.
    if (m_browserBlocked && !m_showsAccessPrompt) {
        m_showsAccessPrompt = true;
        emit accessChanged();
    }
}

// Recomputes the blocked flag and signals only when it flips, so it can be called freely, as on
// every return to the program. None is never blocked, and neither is any browser when no check
// function is set.
void GeneralPageModel::checkBrowserAccess()
{
    const CookieBrowser chosen = browser();
    const bool blocked = chosen != CookieBrowser::None && m_accessCheck && m_accessCheck(chosen);
    if (blocked == m_browserBlocked)
        return;
    m_browserBlocked = blocked;
    emit accessChanged();
}

QString GeneralPageModel::accessLine() const
{
    return text("Pelko 无法读取 %1 的数据").arg(cookieBrowserDisplayName(browser()));
}

QString GeneralPageModel::accessDetail() const
{
    const QString folder = abbreviateHomePath(CookieBrowserAccess::profileFolder(browser(), QDir::homePath()));
    return text("没有读取 %1 的权限。放开这个文件夹的读取权限，回到这里会自动生效。").arg(folder);
}

QString GeneralPageModel::accessPromptTitle() const
{
    return text("允许 Pelko 读取 %1 的登录信息").arg(cookieBrowserDisplayName(browser()));
}

// A presenter set in m_presentGuide takes the place of the built-in guide. Otherwise the guide is
// created on first use and kept for later calls.
void GeneralPageModel::openAccessGuide()
{
    closeAccessPrompt();
    const CookieBrowser chosen = browser();
    if (m_presentGuide) {
        m_presentGuide(chosen);
        return;
    }
    if (!m_guide)
        m_guide = new FullDiskAccessGuide(qmlEngine(this), browserDataAccess, this);
    m_guide->present(chosen);
}

// Declining falls back to None, and the check that follows clears the blocked flag because None
// needs no access.
void GeneralPageModel::declineBrowser()
{
    closeAccessPrompt();
    if (m_settings)
        m_settings->setCookieBrowser(CookieBrowser::None);
    checkBrowserAccess();
}

// Returns silently when the prompt is already closed, which lets openAccessGuide() and
// declineBrowser() call it without testing first.
void GeneralPageModel::closeAccessPrompt()
{
    if (!m_showsAccessPrompt)
        return;
    m_showsAccessPrompt = false;
    emit accessChanged();
}

// Joins the stored address with the user name but not the password, so the field never shows the
// password. commitProxy() relies on this form when it gets the text back.
QString GeneralPageModel::proxyText() const
{
    if (!m_settings)
        return {};
    const QString user = m_settings->proxyCredentials()->user();
    return ProxyText::join(m_settings->proxy(), ProxyText::encodeUserInfo(user));
}

// Picks one line by priority: the error of the last commit, then the progress or outcome of the
// keychain write, then whether credentials are stored at all. proxyNoteIsError() has to follow the
// same order so that colour and text agree.
QString GeneralPageModel::proxyNote() const
{
    if (!m_proxyError.isEmpty() || !m_settings)
        return m_proxyError;
    const ProxyCredentials *credentials = m_settings->proxyCredentials();
    const SecretWriter *writer = credentials->secretWriter();
    // A missing writer counts as Idle, so the Refused case, which dereferences the writer, is
    // reached only when there is one.
    const SecretWriter::State state = writer ? writer->state(ProxyCredentials::itemName()) : SecretWriter::State::Idle;
    switch (state) {
    case SecretWriter::State::Waiting: return text("正在保存到系统钥匙环…");
    case SecretWriter::State::Refused: return writer->failure(ProxyCredentials::itemName());
    case SecretWriter::State::Written:
        // Clearing the credentials is also a write, so a finished one with nothing stored means a
        // deletion.
        if (credentials->userInfo().isEmpty())
            return text("已从系统钥匙环删除");
        return text("用户名和密码已保存到系统钥匙环");
    case SecretWriter::State::Idle: break;
    }
    return credentials->userInfo().isEmpty() ? QString() : text("用户名和密码保存在系统钥匙环中");
}

// A commit error or a refused keychain write counts as an error; waiting, written and idle notes
// do not.
bool GeneralPageModel::proxyNoteIsError() const
{
    if (!m_proxyError.isEmpty())
        return true;
    const SecretWriter *writer = m_settings ? m_settings->proxyCredentials()->secretWriter() : nullptr;
    return writer && writer->state(ProxyCredentials::itemName()) == SecretWriter::State::Refused;
}

// Shown for an empty field, which means the system's proxy is followed; the address is added when
// the system reports one.
QString GeneralPageModel::proxyPlaceholder() const
{
    const std::optional<QString> system = systemProxy();
    return system ? text("跟随系统（%1）").arg(*system) : text("跟随系统");
}

// Returns the message for the first problem found, or nullopt when the entry can be used. It is
// static and stores nothing; commitProxy() turns the result into m_proxyError.
std::optional<QString> GeneralPageModel::proxyProblem(const QString &entered)
{
    // The user and password are checked by the proxy, not here.
    const QString trimmed = ProxyText::split(entered.trimmed()).address;
    if (trimmed.isEmpty() && !entered.trimmed().isEmpty())
        return text("代理缺少主机名，请写成 http://主机:端口。"); // a login alone
    // A blank entry is valid and means following the system proxy.
    if (trimmed.isEmpty())
        return std::nullopt;
    // A bare "host:port" is an HTTP proxy.
    const QString full = trimmed.contains(QStringLiteral("://")) ? trimmed : QStringLiteral("http://") + trimmed;
    const QUrl url(full, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The SOCKS variants are accepted under their own names, and the address is later stored with
    // the scheme as typed.
    static const QStringList schemes{"http", "https", "socks", "socks4", "socks4a", "socks5", "socks5h"};
    if (!url.isValid() || !schemes.contains(scheme))
        return text("代理的协议只能是 http、https 或 socks5。");
    if (url.host().isEmpty())
        return text("代理缺少主机名，请写成 http://主机:端口。");
    // QUrl::port() gives -1 when no port is written, so the lower bound catches a missing port as
    // well as port 0.
    if (url.port() < 1 || url.port() > 65535)
        return text("代理缺少端口或端口无效，请写成 http://主机:端口。");
    // A lone trailing slash is let through, since it names no path.
    if (!url.path().isEmpty() && url.path() != QStringLiteral("/"))
        return text("代理地址只写主机和端口，不要带路径。");
    // split() should have taken the login off, so an "@" still in the address means the entry was
    // not understood. The message therefore shows the full form with user and password.
    if (trimmed.contains(QLatin1Char('@')))
        return text("代理地址无法识别，请写成 http://用户名:密码@主机:端口。");
    return std::nullopt;
}

// Validates the entry, stores the credentials, then the address, and returns true only when all
// three steps went through. The error is published before any write, so a rejected entry leaves
// the stored proxy untouched.
bool GeneralPageModel::commitProxy(const QString &entered)
{
    const std::optional<QString> problem = proxyProblem(entered);
    const QString error = problem.value_or(QString());
    // A valid entry gives an empty error here, which also clears the message left by an earlier
    // attempt.
    if (error != m_proxyError) {
        m_proxyError = error;
        emit proxyErrorChanged();
    }
    if (problem || !m_settings)
        return false;
    const ProxyText parts = ProxyText::split(entered.trimmed());
    ProxyCredentials *credentials = m_settings->proxyCredentials();
    QString userInfo = parts.userInfo;
    // The field shows the user without the password, so committing it unedited arrives with an
    // empty password. For the same user the stored login is then kept; otherwise merely confirming
    // the field would erase the password. A different user without a password is stored as typed.
    if (!parts.user.isEmpty() && parts.password.isEmpty() && parts.user == credentials->user())
        userInfo = credentials->userInfo();
    if (parts.address.isEmpty())
        userInfo.clear(); // following the system: no credentials of our own
    // Credentials go first because this step can throw. setProxy() is reached only after it
    // returns, so a refusal leaves the address as it was and shows the reason in the note.
    try {
        credentials->setUserInfo(userInfo);
    } catch (const KeychainError &refused) {
        // Nothing half-stored: the old proxy stays with its old credentials.
        m_proxyError = refused.userMessage();
        emit proxyErrorChanged();
        return false;
    }
    m_settings->setProxy(parts.address);
    // The field takes the stored form again, without the password it was typed with.
    emit changed();
    return true;
}

bool GeneralPageModel::sharesUsageData() const { return m_settings && m_settings->sharesUsageData(); }

void GeneralPageModel::setSharesUsageData(bool on)
{
    if (m_settings)
        m_settings->setSharesUsageData(on);
}

// Builds the contact rows with the link to open and the shorter text to show. The mail row shows
// the bare address, while its link also carries a subject with the version.
QVariantList GeneralPageModel::contacts() const
{
    const auto row = [](const QString &title, const char *icon, const QUrl &url, const QString &shown) {
        return QVariantMap{{"title", title}, {"icon", QString::fromLatin1(icon)}, {"url", url},
                           {"text", shown + QStringLiteral(" \u2197")}};
    };
    const QUrl chat = FeedbackSender::communityChatURL();
    const QUrl telegram(QString::fromLatin1(telegramProfile));
    return {row(QStringLiteral("Discord"), "link", chat, withoutScheme(chat)),
            row(text("邮件"), "envelope", contactMailURL(), FeedbackSender::supportMailAddress()),
            row(QStringLiteral("X"), "link", QUrl(QString::fromLatin1(xProfile)), QString::fromLatin1(xHandle)),
            row(QStringLiteral("Telegram"), "link", telegram, withoutScheme(telegram))};
}

// The map holds the untranslated sources and the lookup happens on each call, unlike a map of
// finished translations. Unknown names give an empty string.
QString GeneralPageModel::label(const QString &name) const
{
    static const QMap<QString, const char *> labels{
        {"currentLibrary", "当前资料库"},
        {"reveal", "在文件管理器中显示"},
        {"switch", "切换"},
        {"openOther", "打开其他资料库…"},
        {"newLibrary", "新建资料库…"},
        {"language", "界面语言"},
        {"relaunchNote", "重新打开 Pelko 后生效"},
        {"relaunch", "重新打开"},
        {"autoUpdate", "自动检查更新"},
        {"checkUpdates", "检查更新…"},
        {"autoFullScreen", "打开影片时全屏"},
        {"cookieBrowser", "使用浏览器登录信息"},
        {"accessGuide", "查看说明"},
        {"accessMessage", "Pelko 只在能读取浏览器资料文件夹时才用得到登录信息：放开这个文件夹的读取权限，回到 Pelko 后自动生效。"},
        {"decline", "暂不使用"},
        {"proxy", "代理"},
        {"usageData", "发送匿名使用数据"},
        {"writeToDeveloper", "直接写给开发者"},
        {"writeFeedback", "写反馈…"},
    };
    const auto found = labels.find(name);
    return found == labels.end() ? QString() : text(found.value());
}

void GeneralPageModel::relaunch() { relaunchApplication(); }

// Revealing needs an open library to point at. Opening or creating one does not, so the two
// methods below require just the actions object; each does nothing when that object is absent or
// of another type.
void GeneralPageModel::revealLibrary()
{
    if (auto *actions = qobject_cast<LibraryActions *>(m_actionsObject); actions && m_library && m_library->isOpen())
        actions->revealLibrary();
}

void GeneralPageModel::openOtherLibrary()
{
    if (auto *actions = qobject_cast<LibraryActions *>(m_actionsObject))
        actions->chooseLibrary();
}

void GeneralPageModel::newLibrary()
{
    if (auto *actions = qobject_cast<LibraryActions *>(m_actionsObject))
        actions->createLibrary();
}

void GeneralPageModel::writeFeedback() { FeedbackCenter::shared().postGeneral(); }

void GeneralPageModel::openContact(const QUrl &url) { QDesktopServices::openUrl(url); }

// Version "1.2" with build "34" becomes "1.2 (34)". The same form is used in the version title and
// in the mail subject.
QString GeneralPageModel::versionLine(const QString &version, const QString &build)
{
    return version + QStringLiteral(" (") + build + QStringLiteral(")");
}

QString GeneralPageModel::versionLine() { return versionLine(FeedbackSender::appVersion(), FeedbackSender::appBuild()); }

// A mailto URL has no host, so the address goes in the path and the subject in the query.
// QUrlQuery keeps the subject as a separate item, and QUrl encodes its spaces when the link is
// handed on.
QUrl GeneralPageModel::contactMailURL()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(FeedbackSender::supportMailAddress());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Pelko ") + versionLine());
    url.setQuery(query);
    return url;
}

} // namespace pelko
