#include "QuickWebView.h"

#include "browser/MediaPause.h"
#include "browser/MediaSniffer.h"
#include "common/Logging.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>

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
    static const QString script = MediaSniffer::script(channelLibrary());
    return script;
}

} // namespace

QuickWebView::QuickWebView()
{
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
    std::unique_ptr<QuickWebView> view(new QuickWebView);
    QObject *made = component.createWithInitialProperties({
        {QStringLiteral("bridge"), QVariant::fromValue<QObject *>(view.get())},
        {QStringLiteral("profile"), QVariant::fromValue<QObject *>(profile)},
        {QStringLiteral("snifferScript"), snifferScript()},
        {QStringLiteral("pauseScript"), MediaPause::frameScript()},
    });
    auto *item = qobject_cast<QQuickItem *>(made);
    if (!item) {
        delete made;
        qCWarning(lcBrowser).noquote() << "cannot make the web view:" << component.errorString();
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    view->m_item = item;
    return view;
}

std::function<std::unique_ptr<BrowserWebView>()> QuickWebView::factory(QQmlEngine &engine, std::function<QObject *()> profile)
{
    QPointer<QQmlEngine> guarded(&engine);
    return [guarded, profile = std::move(profile)]() -> std::unique_ptr<BrowserWebView> {
        if (!guarded)
            return nullptr;
        return create(*guarded, profile ? profile() : nullptr);
    };
}

QuickWebView::~QuickWebView()
{
    const QHash<int, ScriptResult> pending = std::exchange(m_scripts, {});
    for (const ScriptResult &done : pending)
        done(std::nullopt);
    if (m_item) {
        // Signals of a dying view reach no one.
        m_item->disconnect(this);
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
    m_loadAsked = true;
    m_item->setProperty("url", url);
}

void QuickWebView::openFromPage(const QUrl &url)
{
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
    m_scripts.insert(id, std::move(done));
    if (!QMetaObject::invokeMethod(m_item, "runScript", Q_ARG(QVariant, id), Q_ARG(QVariant, source))) {
        if (ScriptResult failed = m_scripts.take(id))
            failed(std::nullopt);
    }
}

void QuickWebView::reportScriptResult(int id, const QVariant &result)
{
    if (ScriptResult done = m_scripts.take(id))
        done(result.isValid() ? std::optional<QVariant>(result) : std::nullopt);
}

void QuickWebView::reportLoading(const QUrl &url, int status, int errorCode)
{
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

bool QuickWebView::allowsNavigation(const QUrl &url, bool isMainFrame)
{
    return !m_policy || m_policy(url, isMainFrame);
}

} // namespace pelko
