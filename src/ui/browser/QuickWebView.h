#pragma once

#include "browser/BrowserWebView.h"

#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QQmlEngine;

namespace pelko {

// The page's side of the "pelkoMedia" handler: the one object the web channel shows pages.
class SniffedMedia : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void postMessage(const QVariant &body) { emit received(body); }
signals:
    void received(const QVariant &body);
};

// The browser's web view in the program: the web engine's QML view (PageWebView.qml, in the
// given profile, with the media sniffer at document creation in every frame and the
// "pelkoMedia" object on its web channel), driven through the meta-object system because
// the view's C++ type is private. The QML view reports to the slots below. Owns its item.
class QuickWebView : public BrowserWebView {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the browser model's factory")
    Q_PROPERTY(QObject *mediaHandler READ mediaHandler CONSTANT)
public:
    // Null when the view cannot be made (no web engine).
    static std::unique_ptr<QuickWebView> create(QQmlEngine &engine, QObject *profile);
    // The browser model's factory; the profile is asked for at each new view.
    static std::function<std::unique_ptr<BrowserWebView>()> factory(QQmlEngine &engine, std::function<QObject *()> profile);
    ~QuickWebView() override;

    QUrl url() const override;
    bool isLoading() const override;
    double progress() const override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void load(const QUrl &url) override;
    void openFromPage(const QUrl &url) override;
    void stop() override;
    void reload() override;
    void goBack() override;
    void goForward() override;
    void runScript(const QString &source, ScriptResult done) override;
    void setNavigationPolicy(NavigationPolicy policy) override { m_policy = std::move(policy); }
    void setAudioMuted(bool muted) override;
    QObject *item() const override { return m_item; }
    QString title() const override;
    QObject *mediaHandler() { return &m_media; }

    // Called by the QML view.
    Q_INVOKABLE void reportChange() { emit stateChanged(); }
    Q_INVOKABLE void reportLoading(const QUrl &url, int status, int errorCode);
    Q_INVOKABLE bool allowsNavigation(const QUrl &url, bool isMainFrame);
    Q_INVOKABLE void reportNewWindow(const QUrl &url, bool userInitiated) { emit newWindowRequested(url, userInitiated); }
    Q_INVOKABLE void reportDocumentReady(const QUrl &url) { emit documentReady(url); }
    Q_INVOKABLE void reportConsoleMessage(const QString &message) { emit consoleMessage(message); }
    Q_INVOKABLE void reportProcessGone() { emit renderProcessGone(); }
    Q_INVOKABLE void reportScriptResult(int id, const QVariant &result);
    // A script's question (the engine's JavaScriptDialogRequest, with its type) and a sign-in
    // (AuthenticationDialogRequest): the view answers the request once the user has. The
    // request is the view's from here on.
    Q_INVOKABLE void reportDialog(QObject *request, int type, const QUrl &origin, const QString &message,
                                  const QString &defaultText);
    Q_INVOKABLE void reportSignIn(QObject *request, int type, const QUrl &url, const QString &proxyHost, const QString &realm);
    Q_INVOKABLE void reportDownload(const QUrl &url, const QString &fileName, const QString &mimeType)
    {
        emit downloadRefused(url, fileName, mimeType);
    }

private:
    QuickWebView();
    void invoke(const char *method);

    QPointer<QQuickItem> m_item;
    SniffedMedia m_media;
    NavigationPolicy m_policy;
    QHash<int, ScriptResult> m_scripts;
    int m_nextScript = 0;
    // From load() until the engine reports on it: the view's own flag lags behind.
    bool m_loadAsked = false;
};

} // namespace pelko
