#include "RingAfterPopup.h"

#include <QEvent>
#include <QTimer>

namespace pelko {

namespace {

// The popup (or the overlay's own layer) that shows the item; null when it is the window's.
const QQuickItem *popupLayer(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->inherits("QQuickPopupItem") || at->inherits("QQuickOverlay"))
            return at;
    }
    return nullptr;
}

} // namespace

bool RingAfterPopup::isInPopup(const QQuickItem *item)
{
    return popupLayer(item) != nullptr;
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
    m_windowLayer = {};
    m_popupLayers.clear();
    m_lastPopup = nullptr;
    m_lastInPopup = false;
    if (window())
        m_focusConnection = connect(window(), &QQuickWindow::activeFocusItemChanged, this, &RingAfterPopup::focusMoved);
}

bool RingAfterPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::MouseButtonPress) {
        m_windowLayer = {};
        m_popupLayers.clear();
    }
    return false;
}

RingAfterPopup::Layer &RingAfterPopup::layerOf(const QQuickItem *popup)
{
    if (!popup)
        return m_windowLayer;
    m_popupLayers.removeIf([](const Layer &layer) { return !layer.popup; });
    for (Layer &layer : m_popupLayers) {
        if (layer.popup == popup)
            return layer;
    }
    m_popupLayers.append(Layer{popup, nullptr, false});
    return m_popupLayers.last();
}

void RingAfterPopup::focusMoved()
{
    QQuickItem *focus = window() ? window()->activeFocusItem() : nullptr;
    if (!focus)
        return;
    const QQuickItem *popup = popupLayer(focus);
    const bool inPopup = popup != nullptr;
    // The keys have left the layer they were in (a popup closed since has no layer left).
    if (inPopup != m_lastInPopup || popup != m_lastPopup) {
        if (!m_lastInPopup || m_lastPopup)
            layerOf(m_lastPopup).keysAway = true;
        m_lastPopup = popup;
        m_lastInPopup = inPopup;
    }
    Layer &layer = layerOf(popup);
    if (cameByKeyboard(focus)) {
        layer.reached = focus;
        layer.keysAway = false;
        return;
    }
    // On its way back the focus may pass the layer's own scopes first.
    if (!layer.keysAway || focus != layer.reached)
        return;
    layer.keysAway = false;
    // After the focus event, which sets the reason the popup brought.
    QTimer::singleShot(0, this, [control = QPointer<QQuickItem>(focus)] {
        if (control && control->hasActiveFocus() && !control->property("visualFocus").toBool())
            control->setProperty("focusReason", int(Qt::TabFocusReason));
    });
}

} // namespace pelko
