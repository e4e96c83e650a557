/*
 * Shows queued questions one at a time, each in a QML window of its own, and resumes the coroutine
 * that asked with a button id. ask() queues an entry and waits on its latch, showFront() makes the
 * window for the front entry, and answer() removes that entry, resolves the latch and shows the
 * next. dismiss() and accept() go through answer() too, with an id picked from the alert's
 * buttons. The front of the queue is the shared state that the property getters read.
 */
#include "AlertPresenter.h"

#include "PathBreaks.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace pelko {
namespace {
Q_LOGGING_CATEGORY(lcAlerts, "pelko.ui.alerts")

void polishTree(QQuickItem *item)
{
    // An item is polished before its children, so a layout has sized them by the time their turn
    // comes.
    item->ensurePolished();
    for (QQuickItem *child : item->childItems())
        polishTree(child);
}

// Layouts place their items when the window first polishes, and a text that wraps only then
// grows: the window would grow after it is shown, and the system would take clicks where its
// buttons no longer are. Lay it out now, until its height holds.
void layOutBeforeShowing(QQuickWindow *window)
{
    // Stops at the first pass that leaves the size alone: if the first grows the height from 200
    // to 240 and the second keeps 240, two passes run. The limit of four ends the loop for a size
    // that never settles.
    for (int pass = 0; pass < 4; ++pass) {
        const QSize before = window->size();
        polishTree(window->contentItem());
        if (window->size() == before)
            break;
    }
}

Alert withButtons(Alert alert)
{
    // Gives every asked alert at least one button, so there is always an id to answer with.
    if (alert.buttons.isEmpty())
        alert.buttons.append({QStringLiteral("ok"), QCoreApplication::translate("App", "好"), AlertButton::Role::Default});
    return alert;
}

QString roleName(AlertButton::Role role)
{
    switch (role) {
    case AlertButton::Role::Default: return QStringLiteral("default");
    case AlertButton::Role::Cancel: return QStringLiteral("cancel");
    case AlertButton::Role::Destructive: return QStringLiteral("destructive");
    case AlertButton::Role::Normal: break;
    }
    return QStringLiteral("normal");
}
} // namespace

AlertPresenter::AlertPresenter(QQmlEngine &engine, QObject *parent)
    : QObject(parent), m_engine(engine)
{
}

AlertPresenter::~AlertPresenter()
{
    // The window holds this object as its `alerts`, so it goes first.
    delete m_window.data();
    // Waiting askers resume with the cancel answer rather than never.
    for (Entry &entry : m_queue)
        entry.answer.answer(cancelId(entry.alert));
}

QString AlertPresenter::cancelId(const Alert &alert)
{
    for (const AlertButton &button : alert.buttons) {
        if (button.role == AlertButton::Role::Cancel)
            return button.id;
    }
    // Without a cancel button the last one counts: "keep", "drop" gives "drop".
    return alert.buttons.isEmpty() ? QStringLiteral("ok") : alert.buttons.last().id;
}

QString AlertPresenter::defaultId(const Alert &alert)
{
    for (const AlertButton &button : alert.buttons) {
        if (button.role == AlertButton::Role::Default)
            return button.id;
    }
    return {};
}

Task<QString> AlertPresenter::ask(Alert alert, QWindow *over)
{
    // The window is settled when the question is asked, so an alert that waits its turn still
    // belongs to the window focused back then. The QPointer turns null if that window is destroyed
    // meanwhile.
    m_queue.push_back({withButtons(std::move(alert)), over ? over : QGuiApplication::focusWindow(), {}});
    // The coroutine holds its own copy of the latch, because answer() pops the entry before
    // resolving it.
    const PendingAnswer<QString> answer = m_queue.back().answer;
    // A size of one means nothing else is showing; otherwise answer() shows this entry later.
    if (m_queue.size() == 1)
        showFront();
    co_return co_await answer.wait();
}

void AlertPresenter::answer(const QString &buttonId)
{
    if (m_queue.empty())
        return;
    Entry &front = m_queue.front();
    const bool known = std::any_of(front.alert.buttons.begin(), front.alert.buttons.end(),
                                   [&](const AlertButton &b) { return b.id == buttonId; });
    if (!known) {
        qCWarning(lcAlerts) << "no button" << buttonId << "in the alert" << front.alert.title;
        return;
    }
    // Copied out first, since `front` dangles after the pop.
    const PendingAnswer<QString> pending = front.answer;
    m_queue.pop_front();
    pending.answer(buttonId);
    // Each alert has a window of its own; answering may come from inside this one's click.
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
        m_window = nullptr;
    }
    if (m_queue.empty())
        emit currentChanged();
    else
        showFront();
}

void AlertPresenter::dismiss()
{
    if (!m_queue.empty())
        answer(cancelId(m_queue.front().alert));
}

void AlertPresenter::accept()
{
    if (m_queue.empty())
        return;
    const QString id = defaultId(m_queue.front().alert);
    // Without a default button Return does nothing and the alert stays.
    if (!id.isEmpty())
        answer(id);
}

QString AlertPresenter::title() const
{
    return m_queue.empty() ? QString() : m_queue.front().alert.title;
}

QString AlertPresenter::message() const
{
    return m_queue.empty() ? QString() : m_queue.front().alert.message;
}

QVariantList AlertPresenter::buttons() const
{
    QVariantList list;
    if (m_queue.empty())
        return list;
    for (const AlertButton &button : m_queue.front().alert.buttons)
        list.append(QVariantMap{{QStringLiteral("id"), button.id}, {QStringLiteral("text"), button.text},
                                {QStringLiteral("role"), roleName(button.role)}});
    return list;
}

void AlertPresenter::showFront()
{
    emit currentChanged();
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/Pelko/Ui/common/AlertWindow.qml")));
    QObject *made = component.createWithInitialProperties({{QStringLiteral("alerts"), QVariant::fromValue<QObject *>(this)},
                                                           {QStringLiteral("alertTitle"), title()},
                                                           {QStringLiteral("alertMessage"), PathBreaks::breakableAtSeparators(message())},
                                                           {QStringLiteral("alertButtons"), buttons()}},
                                                          m_engine.rootContext());
    m_window = qobject_cast<QQuickWindow *>(made);
    if (!m_window) {
        qCWarning(lcAlerts).noquote() << "the alert window cannot be made:" << component.errorString();
        delete made;
        return; // the asker waits; answer() still resolves it
    }
    // answer() or the destructor deletes the window, so the QML garbage collector must not.
    QQmlEngine::setObjectOwnership(m_window, QQmlEngine::CppOwnership);
    // Has to come before the centring below, which uses the final size.
    layOutBeforeShowing(m_window);
    QWindow *over = m_queue.front().over;
    m_window->setTransientParent(over);
    if (over) {
        const QRect parent = over->geometry();
        // Centres on the parent: a 400x200 alert over a 1000x800 window at (100, 100), whose
        // centre is (599, 499), goes to (399, 399).
        m_window->setPosition(parent.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

} // namespace pelko
