/*
 * Turns a prompt request into a dialog and the user's choice into a PromptAnswer. Questions and
 * alerts are mapped by alertFor and put to the alert presenter; file and folder choices go to the
 * panels. Each branch starts from a default answer and fills in just the button index or the local
 * path it got back. Both helpers are held by QPointer and tested before use, so a request that
 * comes after one has gone resumes with the default answer.
 */
#include "AlertPrompter.h"

#include "AlertPresenter.h"
#include "FilePanels.h"
#include "feedback/FeedbackCenter.h"

#include <QCoreApplication>

#include <QQuickWindow> // the presenter holds its window by QPointer
#include <QUrl>

namespace pelko {

AlertPrompter::AlertPrompter(AlertPresenter &alerts, FilePanels *panels) : m_alerts(&alerts), m_panels(panels) {}

Alert AlertPrompter::alertFor(const PromptRequest &request)
{
    Alert alert{request.message, request.informative, {}};
    // The index becomes the button's id, which present() parses back into a number. The test for
    // the first button comes before the one for the last, so a lone button is Default or
    // Destructive and not Cancel. Three buttons with neither flag set become Default, Normal,
    // Cancel.
    for (int i = 0; i < request.buttons.size(); ++i) {
        AlertButton::Role role = AlertButton::Role::Normal;
        if (i == 0)
            role = request.firstIsDestructive ? AlertButton::Role::Destructive : AlertButton::Role::Default;
        else if (i == request.buttons.size() - 1)
            role = request.lastIsDefault ? AlertButton::Role::Default : AlertButton::Role::Cancel;
        alert.buttons.append({QString::number(i), request.buttons[i], role});
    }
    // A failure's alert offers feedback as its last button; the library window's sheet shows
    // the form.
    if (request.offersFeedback) {
        // Without this, an alert that came with no buttons would have feedback as its sole choice.
        // Its id "0" reads back as button 0.
        if (alert.buttons.isEmpty())
            alert.buttons.append({QStringLiteral("0"), QCoreApplication::translate("Feedback", "好"), AlertButton::Role::Default});
        // The id is a word, so it cannot clash with the numeric ids above.
        alert.buttons.append({QStringLiteral("feedback"), QCoreApplication::translate("Feedback", "反馈…"), AlertButton::Role::Normal});
    }
    return alert;
}

// The request is taken by value, so it lives in the coroutine's frame and can still be read after
// each wait.
Task<PromptAnswer> AlertPrompter::present(PromptRequest request)
{
    PromptAnswer answer;
    switch (request.kind) {
    case PromptRequest::Kind::Alert:
    case PromptRequest::Kind::Question: {
        if (!m_alerts)
            co_return answer;
        const QString chosen = co_await m_alerts->ask(alertFor(request));
        if (chosen == QLatin1String("feedback")) {
            FeedbackCenter::shared().postAlert(request.message, request.informative);
            // Feedback answers with the index one past the caller's own buttons: with two buttons,
            // 0 and 1, it gives 2.
            answer.button = int(request.buttons.size());
            co_return answer;
        }
        // An id that is not a number gives -1 when the request had buttons, so it matches none of
        // them.
        bool isIndex = false;
        const int index = chosen.toInt(&isIndex);
        // An alert without buttons answers with its one "好".
        answer.button = isIndex ? index : request.buttons.isEmpty() ? 0 : -1;
        co_return answer;
    }
    case PromptRequest::Kind::OpenFile: {
        if (!m_panels)
            co_return answer;
        const std::optional<QUrl> file = co_await m_panels->chooseFile(
            {request.title, request.message, request.prompt, request.startFolder, request.nameFilters});
        // The answer carries a plain file path, so a cancelled panel and a URL that is not local
        // both leave it unset.
        if (file && file->isLocalFile())
            answer.path = file->toLocalFile();
        co_return answer;
    }
    case PromptRequest::Kind::OpenFolder: {
        if (!m_panels)
            co_return answer;
        // Stays empty when the request names no folder, rather than passing on a URL made from an
        // empty path.
        std::optional<QUrl> start;
        if (!request.startFolder.isEmpty())
            start = QUrl::fromLocalFile(request.startFolder);
        const std::optional<QUrl> folder = co_await m_panels->chooseFolder(start);
        if (folder && folder->isLocalFile())
            answer.path = folder->toLocalFile();
        co_return answer;
    }
    case PromptRequest::Kind::SaveFile: {
        if (!m_panels)
            co_return answer;
        const std::optional<QUrl> file = co_await m_panels->save(request.proposedName, {});
        if (file && file->isLocalFile())
            answer.path = file->toLocalFile();
        co_return answer;
    }
    }
    co_return answer;
}

} // namespace pelko
