/*
 * Replaces the web engine and the content blocker in tests and records the calls made to them. In
 * the view, load(), reload(), goBack() and goForward() go through start(), which leaves the page
 * loading until finish(), fail() or stop() is called. Scripts work alike: their callbacks wait
 * until the test answers, unless an answer was set beforehand. The blocker holds its preparation
 * on a latch and answers from plain sets that the test fills.
 */
#pragma once

#include "async/Latch.h"
#include "browser/BrowserBlocking.h"
#include "browser/BrowserWebView.h"

#include <QList>
#include <QSet>
#include <QUrl>

namespace pelko::test {

// A web view whose page the test moves: load() starts a load, finish() and fail() end it.
class FakeWebView : public BrowserWebView {
public:
    QUrl url() const override { return m_url; }
    bool isLoading() const override { return m_loading; }
    double progress() const override { return m_progress; }
    bool canGoBack() const override { return m_index > 0; }
    bool canGoForward() const override { return m_index + 1 < m_history.size(); }

    void load(const QUrl &url) override
    {
        // Recorded before the policy is asked, so a refused address appears in both loads and
        // refused, while history and the current page stay as they were.
        loads.append(url);
        if (m_policy && !m_policy(url, true)) {
            refused.append(url);
            return;
        }
        // A new load drops the forward entries: with A, B, C and index 0, loading D keeps A,
        // appends D and sets the index to 1.
        m_history = m_history.mid(0, m_index + 1);
        m_history.append(url);
        m_index = int(m_history.size()) - 1;
        start(url);
    }
    void openFromPage(const QUrl &url) override
    {
        openedFrom.append(m_url);
        load(url);
    }
    void stop() override
    {
        ++stops;
        m_loading = false;
        emit stateChanged();
    }
    void reload() override
    {
        ++reloads;
        if (!m_url.isEmpty())
            start(m_url);
    }
    void goBack() override
    {
        // Moving through history neither asks the policy nor adds to loads.
        if (canGoBack())
            start(m_history[--m_index]);
    }
    void goForward() override
    {
        if (canGoForward())
            start(m_history[++m_index]);
    }
    void runScript(const QString &source, ScriptResult done) override
    {
        scripts.append(source);
        if (scriptAnswer)
            done(*scriptAnswer);
        else
            m_pending.append(std::move(done));
    }
    void setNavigationPolicy(NavigationPolicy policy) override { m_policy = std::move(policy); }
    void setAudioMuted(bool value) override { muted = value; }
    ~FakeWebView() override
    {
        // Scripts still unanswered get an empty result, so their callers are not left waiting when
        // the view goes away.
        for (ScriptResult &done : m_pending)
            done(std::nullopt);
    }

    // The page asks to go to `url` (a link): the policy decides.
    bool navigate(const QUrl &url, bool isMainFrame = true) { return !m_policy || m_policy(url, isMainFrame); }
    void finish()
    {
        m_loading = false;
        m_progress = 1;
        emit stateChanged();
        emit loadFinished(m_url);
    }
    void fail(const QUrl &url, int engineCode)
    {
        m_loading = false;
        emit stateChanged();
        emit loadFailed(url, engineCode);
    }
    void answerScripts(const QVariant &value)
    {
        // The list is emptied before the callbacks run, so a script started from one of them waits
        // for the next answer instead of changing the list being walked.
        const QList<ScriptResult> pending = std::exchange(m_pending, {});
        for (const ScriptResult &done : pending)
            done(value);
    }

    QList<QUrl> loads;
    // The page shown when each openFromPage() came.
    QList<QUrl> openedFrom;
    QList<QUrl> refused;
    QStringList scripts;
    int reloads = 0;
    int stops = 0;
    bool muted = false;
    std::optional<QVariant> scriptAnswer;

private:
    void start(const QUrl &url)
    {
        m_loading = true;
        m_progress = 0.1;
        // Sent before m_url changes: a listener here still reads the previous page from url(),
        // though isLoading() is already true.
        emit loadStarted(url);
        m_url = url;
        emit stateChanged();
    }

    QUrl m_url;
    bool m_loading = false;
    double m_progress = 0;
    QList<QUrl> m_history;
    // -1 means no page yet; both canGoBack() and canGoForward() are then false.
    int m_index = -1;
    NavigationPolicy m_policy;
    QList<ScriptResult> m_pending;
};

// The blocker as the browser sees it: preparation the test opens, sites with blocking off,
// pop-up targets the rules block.
class FakeBlocking : public BrowserBlocking {
public:
    Task<> prepare() override
    {
        ++prepares;
        // The coroutine waits on a copy in its own frame. The count above has already risen, so a
        // test can see that preparation began while it is still held.
        const Latch latch = ready;
        co_await latch;
    }
    bool isBlocking(const QUrl &page) const override { return !unblocked.contains(page.host()); }
    void setBlocking(bool on, const QUrl &page) override
    {
        if (on)
            unblocked.remove(page.host());
        else
            unblocked.insert(page.host());
    }
    bool blocksPopup(const QUrl &target, const std::optional<QUrl> &) const override
    {
        ++popupQuestions;
        return blockedPopups.contains(target);
    }
    void applyFor(const std::optional<QUrl> &page) override
    {
        // A missing page is recorded as an empty address, which keeps one entry per call.
        applied.append(page.value_or(QUrl()));
        if (install)
            install(page);
    }
    void setOnRulesChange(std::function<void()> hook) override { onRulesChange = std::move(hook); }

    Latch ready;
    int prepares = 0;
    mutable int popupQuestions = 0;
    // Holds hosts, so switching one page off covers every page of that host; blockedPopups
    // compares whole addresses.
    QSet<QString> unblocked;
    QSet<QUrl> blockedPopups;
    QList<QUrl> applied;
    // Puts a site's rules in place as the program's web side would (nothing when empty).
    std::function<void(const std::optional<QUrl> &)> install;
    std::function<void()> onRulesChange;
};

} // namespace pelko::test
