/*
 * Turns prompt requests into a first-in, first-out queue that a view shows one at a time. present
 * queues a request and suspends its coroutine; the view reads the front entry through current and
 * the smaller getters, then calls one of the answering methods. They all end in finish, which
 * removes the front entry, stores the answer, announces the next prompt and opens the latch that
 * lets the waiting coroutine return.
 */
#include "QuickPrompter.h"

#include "PathBreaks.h"

#include "common/TextFormat.h"

#include <QCoreApplication>
#include <QDir>

namespace pelko {

namespace {

QString kindName(PromptRequest::Kind kind)
{
    switch (kind) {
    case PromptRequest::Kind::Alert: return QStringLiteral("alert");
    case PromptRequest::Kind::Question: return QStringLiteral("question");
    case PromptRequest::Kind::OpenFile: return QStringLiteral("openFile");
    case PromptRequest::Kind::OpenFolder: return QStringLiteral("openFolder");
    case PromptRequest::Kind::SaveFile: return QStringLiteral("saveFile");
    }
    return {};
}

// The first button goes ahead: amber, or coral when it destroys something. A button that
// destroys something is drawn in coral and is never the one Return presses.
QVariantList buttonItems(const PromptRequest &request)
{
    QVariantList items;
    for (qsizetype i = 0; i < request.buttons.size(); ++i) {
        const bool destructive = (i == 0 && request.firstIsDestructive) || (i == 1 && request.secondIsDestructive);
        items.append(QVariantMap{{"title", request.buttons[i]},
                                 {"amber", i == 0 && !destructive},
                                 {"destructive", destructive}});
    }
    return items;
}

// Index of the button Return presses, or -1 for none. lastIsDefault is tested first and so wins
// over firstIsDestructive: with three buttons it gives 2. Without it the result is 0, or -1 when
// the first button destroys something or there are no buttons.
int defaultButton(const PromptRequest &request)
{
    if (request.lastIsDefault && !request.buttons.isEmpty())
        return int(request.buttons.size() - 1);
    return request.buttons.isEmpty() || request.firstIsDestructive ? -1 : 0;
}

} // namespace

QuickPrompter::QuickPrompter(QObject *parent) : QObject(parent) {}

// Waiters left at shutdown are never resumed; their frames go with the process.
QuickPrompter::~QuickPrompter() = default;

Task<PromptAnswer> QuickPrompter::present(PromptRequest request)
{
    // Shared between the queue and this coroutine, because finish pops the queue's copy before the
    // coroutine wakes to read the answer.
    auto pending = std::make_shared<Pending>();
    pending->request = std::move(request);
    m_queue.push_back(pending);
    // Only a request that lands in an empty queue changes what is shown. A later one waits
    // silently until finish brings it to the front.
    if (m_queue.size() == 1)
        emit currentChanged();
    co_await pending->answered;
    // The answer is set by now, since finish stores it before opening the latch.
    co_return *pending->answer;
}

// An empty map when nothing waits. Buttons come both as plain titles and as buttonItems with their
// colours. proposedFile joins folder and name, so "/tmp" and "a.mp4" give the URL of /tmp/a.mp4;
// it stays empty when either part is missing.
QVariantMap QuickPrompter::current() const
{
    if (m_queue.empty())
        return {};
    const PromptRequest &r = m_queue.front()->request;
    return {
        {"kind", kindName(r.kind)},
        {"style", r.style == PromptRequest::Style::Critical ? QStringLiteral("critical") : QStringLiteral("warning")},
        {"title", r.title},
        {"message", PathBreaks::breakableAtSeparators(r.message)},
        {"informative", PathBreaks::breakableAtSeparators(r.informative)},
        {"buttons", r.buttons},
        {"firstIsDestructive", r.firstIsDestructive},
        {"offersFeedback", r.offersFeedback},
        {"prompt", r.prompt},
        {"startFolder", r.startFolder.isEmpty() ? QUrl() : QUrl::fromLocalFile(r.startFolder)},
        {"proposedName", r.proposedName},
        {"nameFilters", r.nameFilters},
        {"feedbackTitle", QCoreApplication::translate("Feedback", "反馈…")},
        {"buttonItems", buttonItems(r)},
        {"defaultButton", defaultButton(r)},
        {"nameLabel", QCoreApplication::translate("Library", "名称：")},
        {"locationLabel", QCoreApplication::translate("Library", "位置：")},
        {"chooseTitle", QCoreApplication::translate("Library", "选择…")},
        {"cancelTitle", QCoreApplication::translate("Library", "取消")},
        {"startFolderText", abbreviateHomePath(r.startFolder)},
        {"proposedFile", r.startFolder.isEmpty() || r.proposedName.isEmpty()
                             ? QUrl() : QUrl::fromLocalFile(r.startFolder + QLatin1Char('/') + r.proposedName)},
    };
}

QString QuickPrompter::kind() const
{
    return m_queue.empty() ? QString() : kindName(m_queue.front()->request.kind);
}

QUrl QuickPrompter::startFolder() const
{
    if (m_queue.empty() || m_queue.front()->request.startFolder.isEmpty())
        return {};
    return QUrl::fromLocalFile(m_queue.front()->request.startFolder);
}

QString QuickPrompter::proposedName() const
{
    return m_queue.empty() ? QString() : m_queue.front()->request.proposedName;
}

void QuickPrompter::finish(PromptAnswer answer)
{
    if (m_queue.empty())
        return;
    // This copy keeps the entry alive after the pop. Popping before the signal means its handlers
    // already see the next prompt, or none.
    std::shared_ptr<Pending> pending = m_queue.front();
    m_queue.pop_front();
    pending->answer = std::move(answer);
    emit currentChanged();
    // The waiter resumes from the event loop, not from inside the view's signal handler.
    pending->answered.open();
}

// An index equal to the number of buttons stands for the extra feedback button: with two buttons,
// 2 is feedback when the request offers it. The signal goes out before finish because it passes
// strings that belong to the front request.
void QuickPrompter::answer(int button)
{
    if (m_queue.empty())
        return;
    const PromptRequest &request = m_queue.front()->request;
    if (request.offersFeedback && button == request.buttons.size())
        emit feedbackRequested(request.message, request.informative);
    finish({button, std::nullopt});
}

void QuickPrompter::pressDefault()
{
    if (m_queue.empty())
        return;
    const PromptRequest &request = m_queue.front()->request;
    // File and folder prompts ignore this call; they are answered through a path or dismissed.
    if (request.kind != PromptRequest::Kind::Alert && request.kind != PromptRequest::Kind::Question)
        return;
    if (const int button = defaultButton(request); button >= 0)
        answer(button);
}

// The button is -1 because the answer is a path. A URL that is not a local file still ends the
// prompt, but with no path.
void QuickPrompter::choosePath(const QUrl &url)
{
    finish({-1, url.isLocalFile() ? std::optional<QString>(url.toLocalFile()) : std::nullopt});
}

QString QuickPrompter::folderText(const QUrl &folder) const
{
    return abbreviateHomePath(QDir::cleanPath(folder.toLocalFile()));
}

// Refused input returns without calling finish, so the prompt stays open for another try. The name
// is trimmed first: " a.mp4 " is saved as "a.mp4".
void QuickPrompter::saveInto(const QUrl &folder, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')) || !folder.isLocalFile())
        return;
    finish({-1, QDir::cleanPath(folder.toLocalFile()) + QLatin1Char('/') + trimmed});
}

bool QuickPrompter::isUsableName(const QString &name) const
{
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && !trimmed.contains(QLatin1Char('/')) && trimmed != QLatin1String(".") &&
           trimmed != QLatin1String("..");
}

// The waiter receives a default-constructed answer.
void QuickPrompter::dismiss()
{
    finish({});
}

} // namespace pelko
