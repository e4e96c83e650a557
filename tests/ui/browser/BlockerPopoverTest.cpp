/*
 * Checks the rules behind the blocker popover's texts and shield as plain functions: rows, states
 * and times go in, and a text or a yes or no comes out. The current time is an argument, so the
 * tests hand in one fixed moment and build the other times from it with `ago`. Most checks are
 * tables of cases whose input or name is printed when a case fails.
 */
#include "BlockerPopoverRules.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::BlockerPopoverRules;

namespace {

using Kind = FilterListStatus::Kind;

// A fixed moment instead of the real clock: a case such as 59 seconds sits right beside the next
// unit and would tip over if time passed during the test.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);

// A negative argument gives a time after `now`; the case of -3600 uses this for a file dated an
// hour ahead.
QDateTime ago(qint64 seconds)
{
    return now.addSecs(-seconds);
}

// Only the switch and the status vary between rows. The source "EasyList" is what the expected
// status lines begin with.
ListRow row(bool isOn, FilterListStatus status)
{
    return {QStringLiteral("ads"), QStringLiteral("广告"), QStringLiteral("EasyList"), isOn, status};
}

TEST(BlockerPopoverTimes, TheLargestWholeUnitWinsAndTheFutureIsJustNow)
{
    struct Case {
        qint64 seconds;
        const char *update;
        const char *check;
    };
    // Units are cut off, not rounded: 90 minutes is 5400 seconds and reads as 1 hour, and 36 hours
    // reads as 1 day. Anything under 60 seconds, including a time in the future, reads as just
    // now.
    for (const Case &c : {Case{30, "刚刚更新", "刚刚检查过"}, Case{59, "刚刚更新", "刚刚检查过"},
                          Case{60, "1 分钟前更新", "上次检查 1 分钟前"}, Case{59 * 60, "59 分钟前更新", "上次检查 59 分钟前"},
                          Case{60 * 60, "1 小时前更新", "上次检查 1 小时前"}, Case{90 * 60, "1 小时前更新", "上次检查 1 小时前"},
                          Case{23 * 3600 + 59 * 60, "23 小时前更新", "上次检查 23 小时前"},
                          Case{36 * 3600, "1 天前更新", "上次检查 1 天前"}, Case{9 * 86400, "9 天前更新", "上次检查 9 天前"},
                          Case{-3600, "刚刚更新", "刚刚检查过"}}) {
        EXPECT_EQ(listUpdateTime(ago(c.seconds), now), QString::fromUtf8(c.update)) << c.seconds;
        EXPECT_EQ(lastCheckTime(ago(c.seconds), now), QString::fromUtf8(c.check)) << c.seconds;
    }
}

TEST(BlockerPopoverStatus, TheSourceThenTheStateAndAFailureAlone)
{
    struct Case {
        FilterListStatus status;
        const char *line;
        bool alert;
    };
    // The percentage is cut off too: 0.4267 gives 42%, where rounding would give 43%. A failure
    // drops the source and stands alone, while the other states follow it. Downloading counts as
    // an alert along with failure; queued does not.
    for (const Case &c : {Case{FilterListStatus::downloading(0), "EasyList · 正在下载… 0%", true},
                          Case{FilterListStatus::downloading(0.4267), "EasyList · 正在下载… 42%", true},
                          Case{FilterListStatus::downloading(0.99), "EasyList · 正在下载… 99%", true},
                          Case{FilterListStatus::ready(ago(2 * 3600)), "EasyList · 2 小时前更新", false},
                          Case{FilterListStatus{Kind::NotDownloaded}, "EasyList · 还没下载", false},
                          Case{FilterListStatus{Kind::Queued}, "EasyList · 等着下载", false},
                          Case{FilterListStatus{Kind::Failed}, "下载失败，检查网络或代理", true}}) {
        EXPECT_EQ(statusLine(row(true, c.status), now), QString::fromUtf8(c.line)) << c.line;
        EXPECT_EQ(isStatusAlert(c.status), c.alert) << c.line;
    }
    // A list switched off keeps the line of its saved file.
    EXPECT_EQ(statusLine(row(false, FilterListStatus::ready(ago(120))), now), QString::fromUtf8("EasyList · 2 分钟前更新"));
}

TEST(BlockerPopoverFooter, TheNoteOnlyWhileTheFirstDownloadIsUnderWay)
{
    const FilterListStatus ready = FilterListStatus::ready(ago(60));
    const FilterListStatus queued{Kind::Queued};
    const FilterListStatus failed{Kind::Failed};
    const FilterListStatus missing{Kind::NotDownloaded};
    struct Case {
        const char *name;
        QList<ListRow> rows;
        bool note;
    };
    // Only switched-on rows count. The note needs one of them queued or downloading and none of
    // them ready. Failed and not downloaded rows neither bring the note nor hold it back, so a
    // failed list beside a queued one still shows it.
    const QList<Case> cases{
        {"nothing switched on", {row(false, queued)}, false},
        {"queued and downloading", {row(true, queued), row(true, FilterListStatus::downloading(0.3))}, true},
        {"one switched-on list ready", {row(true, queued), row(true, ready)}, false},
        {"a ready list switched off does not count", {row(false, ready), row(true, queued)}, true},
        {"every switched-on list failed", {row(true, failed), row(true, failed)}, false},
        {"failed and not downloaded", {row(true, failed), row(true, missing)}, false},
        {"one failed, one still coming", {row(true, failed), row(true, queued)}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isFirstDownload(c.rows), c.note) << c.name;

    // A running check wins over the time of the last one: the minute-old check passed here leaves
    // no trace in the text. An invalid date leaves out the second half of the line.
    EXPECT_EQ(updateLine(true, ago(60), now), QString::fromUtf8("正在检查更新…"));
    EXPECT_EQ(updateLine(false, QDateTime(), now), QString::fromUtf8("每 4 天自动更新"));
    EXPECT_EQ(updateLine(false, ago(30), now), QString::fromUtf8("每 4 天自动更新 · 刚刚检查过"));
    EXPECT_EQ(updateLine(false, ago(90 * 60), now), QString::fromUtf8("每 4 天自动更新 · 上次检查 1 小时前"));
}

TEST(BlockerPopoverShield, CrossedOutOnAnUnblockedSiteOrWithEveryListOff)
{
    struct Case {
        const char *name;
        bool hasPage, blockingForPage, anyList, active;
    };
    // With a page, the shield needs both blocking for that page and at least one list. Without a
    // page only the lists decide: the "no page" case is active although its blockingForPage is
    // false.
    for (const Case &c : {Case{"blocked page", true, true, true, true}, Case{"unblocked site", true, false, true, false},
                          Case{"every list off", true, true, false, false}, Case{"no page", false, false, true, true},
                          Case{"no page, every list off", false, true, false, false}}) {
        EXPECT_EQ(isShieldActive(c.hasPage, c.blockingForPage, c.anyList), c.active) << c.name;
        EXPECT_EQ(shieldSymbol(c.active), c.active ? "shield.lefthalf.filled" : "shield.slash") << c.name;
    }
    EXPECT_EQ(subtitle(true, QStringLiteral("example.com")), QString::fromUtf8("在 example.com 上"));
    EXPECT_EQ(subtitle(false, QStringLiteral("example.com")), QString::fromUtf8("这个网站不拦截了，其他网站照旧。"));
}

} // namespace
