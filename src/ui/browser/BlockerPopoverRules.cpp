/*
 * Turns the blocker's state into the words and symbols of the popover. The functions keep no
 * state: the caller passes in the current time, so equal arguments give equal texts within one
 * interface language. The status and update lines are composed from the relative-time functions,
 * which share one calculation of the elapsed time.
 */
#include "BlockerPopoverRules.h"

#include <QCoreApplication>

#include <algorithm>

namespace pelko::BlockerPopoverRules {
namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("Browser", source);
}

const QString separator = QStringLiteral(" \u00b7 ");

// Each field holds the whole span in its own unit, not the remainder: 90000 seconds give 1 day, 25
// hours and 1500 minutes. Callers must therefore test days first, then hours, then minutes.
struct Elapsed {
    qint64 days, hours, minutes;
};

Elapsed elapsed(const QDateTime &date, const QDateTime &now)
{
    // A date in the future (a clock set back) counts as just now.
    const qint64 seconds = std::max<qint64>(0, date.secsTo(now));
    return {seconds / 86400, seconds / 3600, seconds / 60};
}

} // namespace

bool isShieldActive(bool hasPage, bool isBlockingForPage, bool anyListEnabled)
{
    // An unblocked site overrides the lists; without a page only the lists count.
    if (hasPage && !isBlockingForPage)
        return false;
    return anyListEnabled;
}

QString shieldSymbol(bool active)
{
    return active ? QStringLiteral("shield.lefthalf.filled") : QStringLiteral("shield.slash");
}

QString subtitle(bool isOnForSite, const QString &site)
{
    if (isOnForSite)
        return text("在 %1 上").arg(site);
    return text("这个网站不拦截了，其他网站照旧。");
}

QString listUpdateTime(const QDateTime &saved, const QDateTime &now)
{
    // The largest unit that reaches 1 is shown, rounded down: 7200 seconds read as 2 hours, 86399
    // seconds as 23 hours, and less than 60 seconds as just now.
    const Elapsed e = elapsed(saved, now);
    if (e.days >= 1)
        return text("%1 天前更新").arg(e.days);
    if (e.hours >= 1)
        return text("%1 小时前更新").arg(e.hours);
    if (e.minutes >= 1)
        return text("%1 分钟前更新").arg(e.minutes);
    return text("刚刚更新");
}

QString lastCheckTime(const QDateTime &checked, const QDateTime &now)
{
    const Elapsed e = elapsed(checked, now);
    if (e.days >= 1)
        return text("上次检查 %1 天前").arg(e.days);
    if (e.hours >= 1)
        return text("上次检查 %1 小时前").arg(e.hours);
    if (e.minutes >= 1)
        return text("上次检查 %1 分钟前").arg(e.minutes);
    return text("刚刚检查过");
}

QString statusLine(const ListRow &row, const QDateTime &now)
{
    using Kind = FilterListStatus::Kind;
    switch (row.status.kind) {
    case Kind::Downloading: {
        // Capped at 0.99 so that a running download does not claim 100%: a fraction of 1.0 shows
        // 99 and a negative one shows 0.
        const int percent = static_cast<int>(std::clamp(row.status.fraction, 0.0, 0.99) * 100);
        // The number is filled in before the parts are joined, so a percent sign in the source's
        // name cannot be taken for a placeholder.
        return row.source + separator + text("正在下载… %1%").arg(percent);
    }
    case Kind::Ready:
        return row.source + separator + listUpdateTime(row.status.date, now);
    case Kind::NotDownloaded:
        return row.source + separator + text("还没下载");
    case Kind::Queued:
        return row.source + separator + text("等着下载");
    // The one status that leaves out the source; the whole line goes to the failure and what to
    // check.
    case Kind::Failed:
        return text("下载失败，检查网络或代理");
    }
    // Reached only by a kind that none of the cases handles.
    return {};
}

bool isStatusAlert(const FilterListStatus &status)
{
    return status.kind == FilterListStatus::Kind::Downloading || status.kind == FilterListStatus::Kind::Failed;
}

bool isFirstDownload(const QList<ListRow> &rows)
{
    using Kind = FilterListStatus::Kind;
    // One ready list that is switched on settles the answer as false. A failed or not yet
    // requested list does not count as on its way: queued plus failed gives true, failed alone
    // gives false, and so do no rows.
    bool onItsWay = false;
    for (const ListRow &row : rows) {
        if (!row.isOn)
            continue;
        if (row.status.kind == Kind::Ready)
            return false;
        onItsWay = onItsWay || row.status.kind == Kind::Downloading || row.status.kind == Kind::Queued;
    }
    return onItsWay;
}

QString updateLine(bool isUpdating, const QDateTime &lastChecked, const QDateTime &now)
{
    // A running check hides the time of the last one. An invalid date means there is no last check
    // to name, so only the interval is shown.
    if (isUpdating)
        return text("正在检查更新…");
    if (!lastChecked.isValid())
        return text("每 4 天自动更新");
    return text("每 4 天自动更新 · %1").arg(lastCheckTime(lastChecked, now));
}

} // namespace pelko::BlockerPopoverRules
