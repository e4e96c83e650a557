/*
 * Drives a web view written in QML from C++ and turns its reports into the signals and callbacks
 * of BrowserWebView. create() builds the item with this object as its bridge; commands then go out
 * as property writes and method calls by name, and answers come back through the report functions.
 * Scripts are matched to their callbacks by number, and m_loadAsked covers the time between asking
 * for a load and the first report on it. The item can vanish before this object, so it is checked
 * before each use.
 */
#include "QuickWebView.h"

#include "browser/MediaPause.h"
#include "browser/MediaSniffer.h"
#include "browser/PageForms.h"
#include "common/Logging.h"

#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

#include <array>

namespace pelko {
namespace {

// Loaded by the QtWebChannel module that PageWebView.qml imports.
QString channelLibrary()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcBrowser) << "no web channel client script: pages report media through the console";
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

const QString &snifferScript()
{
    // Built at the first call and shared by all later views, so the library file is read once.
    static const QString script = MediaSniffer::script(channelLibrary());
    return script;
}

} // namespace

QuickWebView::QuickWebView()
{
    // Messages posted by pages through the channel object leave as this view's own scriptMessage
    // signal.
    connect(&m_media, &SniffedMedia::received, this, &BrowserWebView::scriptMessage);
}

std::unique_ptr<QuickWebView> QuickWebView::create(QQmlEngine &engine, QObject *profile)
{
    if (!profile)
        return nullptr;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Pelko/Ui/browser/PageWebView.qml")));
    if (component.isError()) {
        qCWarning(lcBrowser).noquote() << "cannot make the web view:" << component.errorString();
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<QuickWebView> view(new QuickWebView);
    // Passed as initial properties so that they are in place before the component's bindings and
    // completion handlers first run.
    QObject *made = component.createWithInitialProperties({
        {QStringLiteral("bridge"), QVariant::fromValue<QObject *>(view.get())},
        {QStringLiteral("profile"), QVariant::fromValue<QObject *>(profile)},
        {QStringLiteral("snifferScript"), snifferScript()},
        {QStringLiteral("pauseScript"), MediaPause::frameScript()},
        {QStringLiteral("formScript"), PageForms::sameTabScript()},
    });
    auto *item = qobject_cast<QQuickItem *>(made);
    if (!item) {
        // What was made may be an object that is no visual item; it has no owner yet and would
        // leak. Deleting null is harmless.
        delete made;
        qCWarning(lcBrowser).noquote() << "cannot make the web view:" << component.errorString();
        return nullptr;
    }
    // Keeps the QML engine's garbage collector from deleting an item that the destructor deletes.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    view->m_item = item;
    return view;
}

std::function<std::unique_ptr<BrowserWebView>()> QuickWebView::factory(QQmlEngine &engine, std::function<QObject *()> profile)
{
    // The returned function may outlive the engine; it then yields null instead of using a
    // dangling reference.
    QPointer<QQmlEngine> guarded(&engine);
    return [guarded, profile = std::move(profile)]() -> std::unique_ptr<BrowserWebView> {
        if (!guarded)
            return nullptr;
        return create(*guarded, profile ? profile() : nullptr);
    };
}

QuickWebView::~QuickWebView()
{
    // Each script still waiting is told that no result will come. The table is emptied first, so a
    // callback that reaches back into this object does not change the hash being walked.
    const QHash<int, ScriptResult> pending = std::exchange(m_scripts, {});
    for (const ScriptResult &done : pending)
        done(std::nullopt);
    if (m_item) {
        // Signals of a dying view reach no one.
        m_item->disconnect(this);
        // Cleared before the item goes, so that QML running during its destruction finds no bridge
        // to a half-destroyed object.
        m_item->setProperty("bridge", QVariant::fromValue<QObject *>(nullptr));
        delete m_item.data();
    }
}

QUrl QuickWebView::url() const
{
    return m_item ? m_item->property("url").toUrl() : QUrl();
}

QString QuickWebView::title() const
{
    return m_item ? m_item->property("title").toString() : QString();
}

bool QuickWebView::isLoading() const
{
    return m_item && (m_loadAsked || m_item->property("loading").toBool());
}

double QuickWebView::progress() const
{
    // The engine counts from 0 to 100, callers from 0 to 1: 45 becomes 0.45.
    return m_item ? m_item->property("loadProgress").toInt() / 100.0 : 0.0;
}

bool QuickWebView::canGoBack() const
{
    return m_item && m_item->property("canGoBack").toBool();
}

bool QuickWebView::canGoForward() const
{
    return m_item && m_item->property("canGoForward").toBool();
}

void QuickWebView::load(const QUrl &url)
{
    if (!m_item)
        return;
    // Set before the property, since a report that arrives during the write has to be able to
    // clear it.
    m_loadAsked = true;
    m_item->setProperty("url", url);
}

void QuickWebView::openFromPage(const QUrl &url)
{
    // Untyped parameters of a QML function are QVariants, so the argument has to be passed as one
    // for the call to match.
    if (m_item)
        QMetaObject::invokeMethod(m_item, "openFromPage", Q_ARG(QVariant, url));
}

void QuickWebView::invoke(const char *method)
{
    if (m_item)
        QMetaObject::invokeMethod(m_item, method);
}

void QuickWebView::setAudioMuted(bool muted)
{
    if (m_item)
        m_item->setProperty("audioMuted", muted);
}

void QuickWebView::stop()
{
    m_loadAsked = false;
    invoke("stop");
}
void QuickWebView::reload()
{
    // Without an item no report would ever come to clear the flag.
    m_loadAsked = m_item != nullptr;
    invoke("reload");
}
void QuickWebView::goBack() { invoke("goBack"); }
void QuickWebView::goForward() { invoke("goForward"); }

void QuickWebView::runScript(const QString &source, ScriptResult done)
{
    if (!m_item) {
        done(std::nullopt);
        return;
    }
    const int id = ++m_nextScript;
    // Stored before the call, because the result may be reported while the call is still running.
    m_scripts.insert(id, std::move(done));
    if (!QMetaObject::invokeMethod(m_item, "runScript", Q_ARG(QVariant, id), Q_ARG(QVariant, source))) {
        // take() gives an empty function when the id was already answered, so the callback is not
        // called twice.
        if (ScriptResult failed = m_scripts.take(id))
            failed(std::nullopt);
    }
}

void QuickWebView::reportScriptResult(int id, const QVariant &result)
{
    // Taking the entry out lets each id be answered once; an unknown or repeated id is ignored.
    if (ScriptResult done = m_scripts.take(id))
        done(result.isValid() ? std::optional<QVariant>(result) : std::nullopt);
}

void QuickWebView::reportLoading(const QUrl &url, int status, int errorCode)
{
    // Any report ends the wait, a stopped load included; from here the item's own loading flag
    // decides.
    m_loadAsked = false;
    // QWebEngineLoadingInfo::LoadStatus: started, stopped, succeeded, failed.
    switch (status) {
    case 0:
        emit loadStarted(url);
        break;
    case 2:
        emit loadFinished(url);
        break;
    case 3:
        emit loadFailed(url, errorCode);
        break;
    default:
        emit stateChanged();
        break;
    }
}

void QuickWebView::reportDialog(QObject *request, int type, const QUrl &origin, const QString &message,
                                const QString &defaultText)
{
    if (!request)
        return;
    // The request has to live until the user answers, perhaps long after the QML handler has
    // returned.
    QQmlEngine::setObjectOwnership(request, QQmlEngine::CppOwnership);
    // JavaScriptDialogRequest::DialogType: alert, confirm, prompt, before unload.
    using Kind = PageDialogRequest::Kind;
    // The order follows the engine's numbering, as the type is used as an index: 2 gives Prompt. A
    // type outside 0 to 3 is shown as an alert.
    static constexpr std::array<Kind, 4> kinds{Kind::Alert, Kind::Confirm, Kind::Prompt, Kind::Leave};
    PageDialogRequest asked;
    asked.kind = type >= 0 && type < int(kinds.size()) ? kinds[type] : Kind::Alert;
    asked.origin = origin;
    asked.message = message;
    asked.defaultText = defaultText;
    // Both the request and this view may be gone by the time the answer comes, so the answer holds
    // guarded pointers.
    QPointer<QObject> pending(request);
    QPointer<QuickWebView> self(this);
    const bool leaving = asked.kind == Kind::Leave;
    asked.answer = [pending, self, leaving](bool accepted, const QString &text, const QString &) {
        if (pending) {
            if (accepted)
                QMetaObject::invokeMethod(pending, "dialogAccept", Q_ARG(QString, text));
            else
                QMetaObject::invokeMethod(pending, "dialogReject");
            pending->deleteLater();
        }
        // The page stays: the load asked for will not come.
        if (leaving && !accepted && self && std::exchange(self->m_loadAsked, false))
            emit self->stateChanged();
    };
    ask(std::move(asked));
}

void QuickWebView::reportSignIn(QObject *request, int type, const QUrl &url, const QString &proxyHost, const QString &realm)
{
    if (!request)
        return;
    QQmlEngine::setObjectOwnership(request, QQmlEngine::CppOwnership);
    PageDialogRequest asked;
    // AuthenticationDialogRequest::AuthenticationType: HTTP, proxy.
    asked.kind = type == 1 ? PageDialogRequest::Kind::ProxySignIn : PageDialogRequest::Kind::SignIn;
    asked.origin = url;
    // port() is -1 when the address names none, and the host then stands alone; with port 8080 the
    // text is the host followed by ":8080". A proxy is named by its own host, not by the page's.
    asked.host = type == 1 ? proxyHost : url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
    asked.realm = realm;
    QPointer<QObject> pending(request);
    asked.answer = [pending](bool accepted, const QString &name, const QString &password) {
        // A request that is already gone, or was deleted after an earlier answer, is left alone.
        if (!pending)
            return;
        if (accepted)
            QMetaObject::invokeMethod(pending, "dialogAccept", Q_ARG(QString, name), Q_ARG(QString, password));
        else
            QMetaObject::invokeMethod(pending, "dialogReject");
        pending->deleteLater();
    };
    ask(std::move(asked));
}

bool QuickWebView::allowsNavigation(const QUrl &url, bool isMainFrame)
{
    // Without a policy every navigation is allowed, in the main frame and in others.
    return !m_policy || m_policy(url, isMainFrame);
}

} // namespace pelko
