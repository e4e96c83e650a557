#pragma once

#include <QLatin1String>

#include <functional>

class QQuickItem;

namespace pelko {

// Finds the parts of Qt Quick's file panels, which name few of them: the first item, depth
// first from `root` itself, that matches. A panel closed a moment ago can still stand in the
// tree as a hidden popup; `ClosedPopups::Skipped` leaves such popups out. Main thread.
enum class ClosedPopups { Searched, Skipped };

QQuickItem *findPanelItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches,
                          ClosedPopups closed = ClosedPopups::Searched);
QQuickItem *findPanelItem(QQuickItem *root, QLatin1String objectName, ClosedPopups closed = ClosedPopups::Searched);

} // namespace pelko
