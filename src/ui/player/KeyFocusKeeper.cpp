#include "KeyFocusKeeper.h"

#include "RingAfterPopup.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QTimer>

namespace pelko {
namespace {

bool isEditableText(const QQuickItem *item)
{
    if (!item->inherits("QQuickTextInput") && !item->inherits("QQuickTextEdit"))
        return false;
    return !item->property("readOnly").toBool();
}

int focusReason(const QQuickItem *item)
{
    const QVariant reason = item->property("focusReason");
    return reason.isValid() ? reason.toInt() : Qt::OtherFocusReason;
}

} // namespace

void KeyFocusKeeper::setKeys(QQuickItem *keys)
{
    if (m_keys == keys)
        return;
    if (m_keys)
        disconnect(m_keys, nullptr, this, nullptr);
    m_keys = keys;
    if (m_keys)
        connect(m_keys, &QQuickItem::windowChanged, this, &KeyFocusKeeper::watchWindow);
    watchWindow();
    emit keysChanged();
}

bool KeyFocusKeeper::keepsFocus(const QQuickItem *item, const QQuickItem *keys)
{
    if (!item || !keys)
        return true;
    if (item == keys)
        return true;
    if (!item->isVisible())
        return false;
    return isEditableText(item) || RingAfterPopup::isInPopup(item) || RingAfterPopup::cameByKeyboard(item);
}

bool KeyFocusKeeper::isTyping() const
{
    const QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    return focused && focused != m_keys && isEditableText(focused);
}

void KeyFocusKeeper::watchWindow()
{
    QQuickWindow *window = m_keys ? m_keys->window() : nullptr;
    if (window == m_window)
        return;
    disconnect(m_windowConnection);
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window) {
        m_windowConnection = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &KeyFocusKeeper::focusMoved);
        m_window->installEventFilter(this);
    }
    focusMoved();
}

void KeyFocusKeeper::focusMoved()
{
    disconnect(m_visibleConnection);
    m_watched = m_window ? m_window->activeFocusItem() : nullptr;
    if (!m_watched)
        return;
    // A control that keeps the focus (a field in a popup) may be hidden later, its popup closed.
    m_visibleConnection = connect(m_watched, &QQuickItem::visibleChanged, this, [this] {
        if (m_watched && !m_watched->isVisible())
            reclaimLater();
    });
    if (RingAfterPopup::cameByKeyboard(m_watched) && !RingAfterPopup::isInPopup(m_watched))
        m_reachedByKeyboard = m_watched;
    if (!keepsFocus(m_watched, m_keys) && !backFromPopup(m_watched))
        reclaimLater();
}

bool KeyFocusKeeper::backFromPopup(const QQuickItem *item) const
{
    return item && item == m_reachedByKeyboard && focusReason(item) == Qt::PopupFocusReason && item->isVisible();
}

// After the event that moved the focus has been delivered: a button's press gives it the
// focus before its click.
void KeyFocusKeeper::reclaimLater()
{
    if (std::exchange(m_reclaimQueued, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_reclaimQueued = false;
        reclaim();
    });
}

// Sees the window's mouse buttons before its items do.
bool KeyFocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || !m_keys)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        QQuickItem *focused = m_window->activeFocusItem();
        // A press inside the field places its cursor; a click on any control, the one with the
        // ring too, leaves the keys to the window.
        const bool leaves = focused && focused != m_keys && !RingAfterPopup::isInPopup(focused)
            && (isEditableText(focused) ? !focused->contains(focused->mapFromScene(press->scenePosition()))
                                        : RingAfterPopup::cameByKeyboard(focused) || backFromPopup(focused));
        m_focusEndsOnRelease = leaves ? focused : nullptr;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Queued, so that the release and the click it makes are delivered first.
        if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            reclaimLater();
    }
    return false;
}

void KeyFocusKeeper::reclaim()
{
    if (!m_keys || !m_window)
        return;
    // The release asks again.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    QQuickItem *focused = m_window->activeFocusItem();
    const bool ends = focused && focused == std::exchange(m_focusEndsOnRelease, nullptr);
    if (focused && !ends && (keepsFocus(focused, m_keys) || backFromPopup(focused)))
        return;
    m_keys->forceActiveFocus(Qt::OtherFocusReason);
}

} // namespace pelko
