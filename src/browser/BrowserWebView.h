#pragma once

#include "browser/PageDialogs.h"

#include <QObject>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

namespace pelko {

// The one web view of the built-in browser, as the browser model drives it. The program's
// view is the web engine's QML view (ui/browser/QuickWebView); tests drive a fake. Main
// thread. Destroying a view answers its unanswered scripts with nothing.
class BrowserWebView : public QObject {
    Q_OBJECT
public:
    // Nothing when the script failed or the view went away.
    using ScriptResult = std::function<void(std::optional<QVariant>)>;
    // Asked for every navigation before it starts; false refuses it.
    using NavigationPolicy = std::function<bool(const QUrl &url, bool isMainFrame)>;

    using QObject::QObject;

    virtual QUrl url() const = 0;
    // The title of the page shown; empty while it has none.
    virtual QString title() const { return {}; }
    virtual bool isLoading() const = 0;
    virtual double progress() const = 0; // 0…1
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;

    virtual void load(const QUrl &url) = 0;
    // The page goes to `url` itself, as when it follows a link: the request carries the page's
    // address as its Referer, as the page's referrer policy allows.
    virtual void openFromPage(const QUrl &url) = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    // Runs `source` in the main frame's page world.
    virtual void runScript(const QString &source, ScriptResult done) = 0;

    virtual void setNavigationPolicy(NavigationPolicy policy) = 0;
    // Takes the page's questions and sign-ins; without one they are answered as cancelled.
    using DialogHandler = std::function<void(PageDialogRequest)>;
    void setDialogHandler(DialogHandler handler) { m_dialogs = std::move(handler); }
    void ask(PageDialogRequest request)
    {
        if (m_dialogs)
            m_dialogs(std::move(request));
        else if (request.answer)
            request.answer(false, {}, {});
    }
    // The page's sound, off while the page stays loaded out of sight.
    virtual void setAudioMuted(bool muted) = 0;

    // The item a page shows, or null (a fake).
    virtual QObject *item() const { return nullptr; }

signals:
    // The address, loading, progress or history changed.
    void stateChanged();
    // A new document starts loading in the main frame.
    void loadStarted(const QUrl &url);
    void loadFinished(const QUrl &url);
    // A failed main-frame load with Chromium's net error.
    void loadFailed(const QUrl &url, int engineCode);
    // A page asked for a window of its own; `userInitiated` when a click or key of the user
    // led to the request (a script running by itself has none).
    void newWindowRequested(const QUrl &url, bool userInitiated = true);
    // The main frame's document has been parsed (its DOMContentLoaded); the page may still be
    // loading its images, frames and media.
    void documentReady(const QUrl &url);
    // A message posted to the "pelkoMedia" handler over the web channel.
    void scriptMessage(const QVariant &body);
    // A console message of any frame (frames without the channel post through it).
    void consoleMessage(const QString &message);
    void renderProcessGone();
    // The page started a download (a link to a file, an attachment), which the view refused;
    // `fileName` is the name the file would have had, `mimeType` its type as served.
    void downloadRefused(const QUrl &url, const QString &fileName, const QString &mimeType);

private:
    DialogHandler m_dialogs;
};

} // namespace pelko
