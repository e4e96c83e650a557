#pragma once

#include "blocker/FilterListStatus.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace pelko {

// What the blocker button and its popover show: the shield's state, each list's status line,
// the footer's note or update line and the relative times in them.
namespace BlockerPopoverRules {

struct ListRow {
    QString id;
    QString title;
    QString source;
    bool isOn = false;
    FilterListStatus status;
};

// Active unless the page's site is unblocked; inactive everywhere with no list switched on.
bool isShieldActive(bool hasPage, bool isBlockingForPage, bool anyListEnabled);
QString shieldSymbol(bool active);
QString subtitle(bool isOnForSite, const QString &site);
QString statusLine(const ListRow &row, const QDateTime &now);
// The status line is drawn in the warning colour.
bool isStatusAlert(const FilterListStatus &status);
// Nothing switched on is ready yet and something switched on is still on its way.
bool isFirstDownload(const QList<ListRow> &rows);
QString listUpdateTime(const QDateTime &saved, const QDateTime &now);
QString lastCheckTime(const QDateTime &checked, const QDateTime &now);
QString updateLine(bool isUpdating, const QDateTime &lastChecked, const QDateTime &now);

} // namespace BlockerPopoverRules
} // namespace pelko
