#include "RingAfterPopup.h"

#include <QEvent>
#include <QTimer>

#include <utility>

namespace pelko {

bool RingAfterPopup::isInPopup(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->inherits("QQuickPopupItem") || at->inherits("QQuickOverlay"))
            return true;
    }
    return false;
}

bool RingAfterPopup::cameByKeyboard(const QQuickItem *item)
{
    const QVariant reason = item->property("focusReason");
    const int why = reason.isValid() ? reason.toInt() : int(Qt::OtherFocusReason);
    return why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::ShortcutFocusReason;
}

void RingAfterPopup::windowReplaced(QQuickWindow *)
{
    disconnect(m_focusConnection);
    m_reachedByKeyboard = nullptr;
    m_popupHasKeys = false;
    if (window())
        m_focusConnection = connect(window(), &QQuickWindow::activeFocusItemChanged, this, &RingAfterPopup::focusMoved);
}

bool RingAfterPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::MouseButtonPress)
        ++m_presses;
    return false;
}

void RingAfterPopup::focusMoved()
{
    QQuickItem *focus = window() ? window()->activeFocusItem() : nullptr;
    if (!focus)
        return;
    if (isInPopup(focus)) {
        if (!std::exchange(m_popupHasKeys, true))
            m_pressesWhenPopupTookKeys = m_presses;
        return;
    }
    if (cameByKeyboard(focus))
        m_reachedByKeyboard = focus;
    // On its way back the focus may pass the window's own scopes first.
    if (!m_popupHasKeys || focus != m_reachedByKeyboard)
        return;
    m_popupHasKeys = false;
    if (m_pressesWhenPopupTookKeys != m_presses)
        return;
    // After the focus event, which sets the reason the popup brought.
    QTimer::singleShot(0, this, [control = QPointer<QQuickItem>(focus)] {
        if (control && control->hasActiveFocus() && !control->property("visualFocus").toBool())
            control->setProperty("focusReason", int(Qt::TabFocusReason));
    });
}

} // namespace pelko
