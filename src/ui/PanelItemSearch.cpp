/*
 * Searches a Qt Quick item tree recursively, an item before its children, and stops at the first
 * match; the name overload wraps the general one.
 */
#include "PanelItemSearch.h"

#include <QQuickItem>

namespace pelko {

QQuickItem *findPanelItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches, ClosedPopups closed)
{
    // A null root gives null, so a failed search can be passed on.
    if (!root || matches(root))
        return root;
    for (QQuickItem *child : root->childItems()) {
        // Skipping a hidden popup drops its whole subtree; `root` itself is not tested.
        if (closed == ClosedPopups::Skipped && child->inherits("QQuickPopupItem") && !child->isVisible())
            continue;
        if (QQuickItem *found = findPanelItem(child, matches, closed))
            return found;
    }
    return nullptr;
}

QQuickItem *findPanelItem(QQuickItem *root, QLatin1String objectName, ClosedPopups closed)
{
    return findPanelItem(root, [objectName](QQuickItem *item) { return item->objectName() == objectName; }, closed);
}

} // namespace pelko
