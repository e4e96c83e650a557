#include "ReturnPressesButton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

namespace pelko {

bool ReturnPressesButton::pressesOnReturn(const QQuickItem *item)
{
    if (!item || !item->isVisible() || !item->isEnabled())
        return false;
    // A closed combo box opens its list on Space; an open one takes Return itself.
    if (item->inherits("QQuickComboBox"))
        return !item->property("down").toBool();
    return item->inherits("QQuickAbstractButton");
}

bool ReturnPressesButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QQuickItem *focus = window()->activeFocusItem();
    if (!pressesOnReturn(focus))
        return false;
    // The release of a held Return presses once.
    if (key->isAutoRepeat())
        return true;
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(window(), &space);
    return true;
}

} // namespace pelko
