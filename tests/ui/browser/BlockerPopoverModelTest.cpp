/*
 * Checks the blocker popover's model against a real ContentBlocker working in a test folder with
 * its own settings file, then checks the model's clock with no blocker set. The first test
 * compares the model's rows with the blocker's static catalogue by index, so both must keep the
 * same order. It then switches lists off through the model and expects the change to reach the
 * blocker, the shield and the rows read afresh.
 */
#include "BlockerPopoverModel.h"
#include "blocker/ContentBlocker.h"
#include "settings/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

TEST(BlockerPopoverModel, ShowsEveryCatalogueListAndFollowsTheBlocker)
{
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("FilterLists"));
    UserDefaults defaults{QDir(folder).filePath(QStringLiteral("settings.json"))};
    ContentBlocker blocker(folder, defaults, std::nullopt);
    BlockerPopoverModel model;
    model.setBlocker(&blocker);

    const QVariantList lists = model.lists();
    ASSERT_EQ(lists.size(), ContentBlocker::lists().size());
    for (int i = 0; i < lists.size(); ++i) {
        const QVariantMap entry = lists[i].toMap();
        const ContentBlocker::List &list = ContentBlocker::lists()[i];
        EXPECT_EQ(entry["id"].toString(), list.id);
        EXPECT_EQ(entry["title"].toString(), ContentBlocker::displayName(list.id));
        EXPECT_EQ(entry["isOn"].toBool(), list.isDefault) << list.id.toStdString();
        // No list has been fetched into the test folder, so each row reads as its source followed
        // by "还没下载", whether it is switched on or not.
        EXPECT_EQ(entry["statusLine"].toString(), list.source + QString::fromUtf8(" · 还没下载"));
        EXPECT_FALSE(entry["isFailed"].toBool());
    }
    // Nothing is on its way yet, so the footer shows the update line.
    EXPECT_FALSE(model.showsFirstDownloadNote());
    EXPECT_EQ(model.updateLine(), QString::fromUtf8("每 4 天自动更新"));
    EXPECT_TRUE(model.isOnForSite());
    EXPECT_EQ(model.shieldSymbol(), "shield.lefthalf.filled");

    // Switching every list off through the popover crosses the shield out.
    QSignalSpy changes(&model, &BlockerPopoverModel::changed);
    for (const QString &id : blocker.enabled())
        model.setEnabled(id, false);
    // At least one signal is asked for, not one per list, so the model may gather several switches
    // into a single change.
    EXPECT_GE(changes.size(), 1);
    EXPECT_TRUE(blocker.enabled().isEmpty());
    EXPECT_EQ(model.shieldSymbol(), "shield.slash");
    for (const QVariant &entry : model.lists())
        EXPECT_FALSE(entry.toMap()["isOn"].toBool());
}

TEST(BlockerPopoverModel, TheClockMovesOnlyWhileOpen)
{
    BlockerPopoverModel model;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-3600);
    model.setNow(before);
    model.setOpen(true);
    // The clock was set an hour back, so `before` plus 3600 seconds is the moment the test read
    // the time. Reaching it means that opening replaced the old value with the current time.
    EXPECT_GE(model.now(), before.addSecs(3600));
    QSignalSpy opened(&model, &BlockerPopoverModel::isOpenChanged);
    model.setOpen(false);
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
