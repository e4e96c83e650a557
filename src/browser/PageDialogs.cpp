/*
 * Keeps a page's questions in a queue whose first entry is the one shown; the property getters
 * derive the sheet's texts from that entry. ask() appends a question or answers it unseen,
 * accept(), cancel() and dismissForNavigation() settle the front one through answerFront(), and
 * pageLeft() settles them all. An answer callback may call back into this object, so entries leave
 * the queue and state is updated before the callback runs.
 */
#include "browser/PageDialogs.h"

#include "common/Logging.h"

#include <QCoreApplication>

namespace pelko {
namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("Browser", source);
}

QString shownHost(const QUrl &origin)
{
    const QString host = origin.host();
    if (host.isEmpty())
        return text("此网页");
    // QUrl::port() is −1 when the address names no port, so only an explicit port is shown.
    return origin.port() > 0 ? QStringLiteral("%1:%2").arg(host).arg(origin.port()) : host;
}

} // namespace

PageDialogs::~PageDialogs()
{
    pageLeft();
}

void PageDialogs::ask(PageDialogRequest request)
{
    if (!request.answer)
        return;
    Shown entry;
    if (!request.isSignIn()) {
        // Both tests concern script questions only; a sign-in is queued even on a silenced page.
        if (m_silenced || m_leftSites.contains(siteOf(request.origin))) {
            answerSilenced(request);
            return;
        }
        entry.scriptNumber = ++m_scriptQuestions;
    } else {
        const std::pair<QString, QString> key{request.host, request.realm};
        // The remembered sign-in is compared once and then forgotten, so a sign-in for another
        // host or realm in between clears the retry mark.
        entry.isRetry = m_answeredSignIn == key;
        m_answeredSignIn.reset();
    }
    entry.request = std::move(request);
    m_queue.append(std::move(entry));
    // Only a question that becomes the front changes what is shown; one that waits is announced
    // when answerFront() reaches it.
    if (m_queue.size() == 1) {
        ++m_serial;
        emit changed();
    }
}

void PageDialogs::answerSilenced(PageDialogRequest &request)
{
    // A page that is leaving is let go: a silenced page can never hold its tab.
    request.answer(request.kind == PageDialogRequest::Kind::Leave, {}, {});
}

QString PageDialogs::siteOf(const QUrl &url)
{
    // Without an explicit port the key ends in ":-1", which still compares equal between pages of
    // the same site.
    return url.isEmpty() ? QString() : QStringLiteral("%1://%2:%3").arg(url.scheme(), url.host()).arg(url.port());
}

void PageDialogs::pageLeft(const QUrl &next)
{
    const QString nextSite = siteOf(next);
    if (next.isEmpty()) {
        m_leftSites.clear();
    } else {
        // Going from site A to B and back leaves {A} after the first step and {B} after the
        // second: the site now loading is never in the set, so its own questions are shown.
        if (!m_currentSite.isEmpty() && m_currentSite != nextSite)
            m_leftSites.insert(m_currentSite);
        m_leftSites.remove(nextSite);
    }
    m_currentSite = nextSite;
    m_silenced = false;
    m_scriptQuestions = 0;
    m_answeredSignIn.reset();
    if (m_queue.isEmpty())
        return;
    // The queue is emptied before the callbacks run, so a question asked from within one lands in
    // the new queue and does not disturb this loop.
    const QList<Shown> open = std::exchange(m_queue, {});
    for (const Shown &entry : open)
        entry.request.answer(false, {}, {});
    ++m_serial;
    emit changed();
}

bool PageDialogs::dismissForNavigation()
{
    if (m_queue.isEmpty())
        return false;
    // Only the front question is settled; those behind it stay queued and the next one shows.
    const bool leaving = m_queue.first().request.kind == PageDialogRequest::Kind::Leave;
    answerFront(leaving, {}, {}, false);
    return true;
}

void PageDialogs::accept(const QString &text, const QString &password, bool silence)
{
    answerFront(true, text, password, silence);
}

void PageDialogs::cancel(bool silence)
{
    answerFront(false, {}, {}, silence);
}

void PageDialogs::answerFront(bool accepted, const QString &text, const QString &password, bool silence)
{
    if (m_queue.isEmpty())
        return;
    // The entry is moved out first, so the callback lives on in this local copy while it runs, and
    // a question it raises can become the new front.
    Shown entry = m_queue.takeFirst();
    // Recorded before the callback, so that the same sign-in asked again from within it is already
    // recognised as a retry.
    if (entry.request.isSignIn() && accepted)
        m_answeredSignIn = std::pair{entry.request.host, entry.request.realm};
    // Set before the callback too: ask() then answers the script's next question at once. The flag
    // from the sheet counts only if the offer was due for this entry.
    if (silence && offersSilenceFor(entry)) {
        qCInfo(lcBrowser) << "the user silenced the questions of" << entry.request.origin.host();
        m_silenced = true;
    }
    // The answer may bring the page's next question at once (a script asking in a loop).
    ++m_serial;
    entry.request.answer(accepted, text, password);
    if (m_silenced) {
        // What the page asked meanwhile goes unseen; sign-ins stay.
        QList<Shown> kept;
        for (Shown &waiting : m_queue) {
            if (waiting.request.isSignIn())
                kept.append(std::move(waiting));
            else
                answerSilenced(waiting.request);
        }
        m_queue = std::move(kept);
    }
    emit changed();
}

bool PageDialogs::offersSilenceFor(const Shown &entry)
{
    // Sign-ins have number 0 and never qualify. A leave question makes no offer itself but still
    // counts, so an alert after it is number 2 and does.
    return entry.scriptNumber >= 2 && entry.request.kind != PageDialogRequest::Kind::Leave;
}

QString PageDialogs::kind() const
{
    const PageDialogRequest *shown = front();
    if (!shown)
        return {};
    switch (shown->kind) {
    case PageDialogRequest::Kind::Alert:
        return QStringLiteral("alert");
    case PageDialogRequest::Kind::Confirm:
        return QStringLiteral("confirm");
    case PageDialogRequest::Kind::Prompt:
        return QStringLiteral("prompt");
    case PageDialogRequest::Kind::Leave:
        return QStringLiteral("leave");
    case PageDialogRequest::Kind::SignIn:
    case PageDialogRequest::Kind::ProxySignIn:
        return QStringLiteral("signIn");
    }
    return {};
}

QString PageDialogs::title() const
{
    const PageDialogRequest *shown = front();
    if (!shown)
        return {};
    if (shown->kind == PageDialogRequest::Kind::Leave)
        return text("离开此网页？");
    if (shown->isSignIn())
        return text("登录");
    return text("%1 显示").arg(shownHost(shown->origin));
}

QString PageDialogs::message() const
{
    const PageDialogRequest *shown = front();
    if (!shown)
        return {};
    switch (shown->kind) {
    case PageDialogRequest::Kind::Leave:
        return text("你所做的更改可能不会保存。");
    case PageDialogRequest::Kind::SignIn:
    case PageDialogRequest::Kind::ProxySignIn: {
        const bool proxy = shown->kind == PageDialogRequest::Kind::ProxySignIn;
        if (shown->realm.isEmpty())
            return (proxy ? text("代理服务器“%1”要求输入用户名和密码。") : text("“%1”要求输入用户名和密码。")).arg(shown->host);
        // The two-argument arg() fills both places in one pass, so a "%2" inside the host is not
        // replaced by the realm.
        return (proxy ? text("代理服务器“%1”要求输入用户名和密码（%2）。") : text("“%1”要求输入用户名和密码（%2）。"))
            .arg(shown->host, shown->realm);
    }
    default:
        return shown->message;
    }
}

QString PageDialogs::defaultText() const
{
    const PageDialogRequest *shown = front();
    return shown && shown->kind == PageDialogRequest::Kind::Prompt ? shown->defaultText : QString();
}

QString PageDialogs::confirmText() const
{
    const PageDialogRequest *shown = front();
    if (!shown)
        return {};
    if (shown->kind == PageDialogRequest::Kind::Leave)
        return text("离开");
    return shown->isSignIn() ? text("登录") : text("确定");
}

QString PageDialogs::cancelText() const
{
    const PageDialogRequest *shown = front();
    if (!shown || shown->kind == PageDialogRequest::Kind::Alert)
        return {};
    return shown->kind == PageDialogRequest::Kind::Leave ? text("留下") : text("取消");
}

QString PageDialogs::retryNote() const
{
    return !m_queue.isEmpty() && m_queue.first().isRetry ? text("用户名或密码不对，请再试一次。") : QString();
}

bool PageDialogs::offersSilence() const
{
    return !m_queue.isEmpty() && offersSilenceFor(m_queue.first());
}

QString PageDialogs::silenceText() const
{
    return text("不再显示此网页的对话框");
}

QString PageDialogs::nameLabel() const
{
    return text("用户名");
}

QString PageDialogs::passwordLabel() const
{
    return text("密码");
}

} // namespace pelko
