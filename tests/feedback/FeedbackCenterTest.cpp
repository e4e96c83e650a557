/*
 * Drives the queue behind the feedback sheet: one report is shown, later ones wait, and dismissing
 * the shown one brings up the next. Reports are told apart by their id, and pendingChanged is
 * counted to prove that it fires when the shown report changes and stays silent when a post merely
 * waits or repeats. Alerts, reports named by a source and the general report are then followed
 * into that same queue.
 */
#include "feedback/FeedbackCenter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pelko {
namespace {

FeedbackContext report(const char *line)
{
    return FeedbackContext::make(FeedbackContext::Source::Alert, {QString::fromUtf8(line)});
}

TEST(FeedbackCenter, ShowsAReportAndClearsItWhenTheSheetCloses)
{
    FeedbackCenter center;
    QSignalSpy changed(&center, &FeedbackCenter::pendingChanged);
    const FeedbackContext first = report("a");
    center.post(first);
    ASSERT_TRUE(center.pending());
    EXPECT_EQ(center.pending()->id, first.id);
    EXPECT_EQ(changed.count(), 1);
    center.dismiss();
    EXPECT_FALSE(center.pending());
    EXPECT_EQ(changed.count(), 2);
    // With nothing shown, a dismiss is a no-op and must not signal, so the count stays at 2.
    center.dismiss();
    EXPECT_EQ(changed.count(), 2);
}

TEST(FeedbackCenter, ASecondReportWaitsUntilTheShownOneCloses)
{
    FeedbackCenter center;
    QSignalSpy changed(&center, &FeedbackCenter::pendingChanged);
    const FeedbackContext first = report("a");
    const FeedbackContext second = report("b");
    center.post(first);
    center.post(second);
    center.post(second); // the same report once
    EXPECT_EQ(center.pending()->id, first.id);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(center.waiting().size(), 1);
    center.dismiss();
    EXPECT_EQ(center.pending()->id, second.id);
    center.dismiss();
    EXPECT_FALSE(center.pending());
}

TEST(FeedbackCenter, TheGeneralReportAgainChangesNothing)
{
    FeedbackCenter center;
    center.postGeneral();
    // Watching starts after the first post, so the expected 0 covers the repeat alone.
    QSignalSpy changed(&center, &FeedbackCenter::pendingChanged);
    center.postGeneral();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(center.waiting().isEmpty());
    EXPECT_EQ(center.pending()->id, FeedbackContext::generalContext().id);
}

TEST(FeedbackCenter, AnAlertAndASurfaceReportArriveAsContexts)
{
    FeedbackCenter center;
    center.postAlert(QStringLiteral("无法打开这个视频"), QStringLiteral("文件不见了"));
    EXPECT_EQ(center.pending()->lines, QStringList({"无法打开这个视频", "文件不见了"}));
    center.dismiss();
    center.postReport(QStringLiteral("component_failed"), {QStringLiteral("安装 yt-dlp")});
    center.postReport(QStringLiteral("general"), {}); // waits behind, as the run's general report
    // value(0) yields a default context if the list is empty, so a lost report fails the
    // comparison and does not crash the run.
    EXPECT_EQ(center.waiting().value(0).id, FeedbackContext::generalContext().id);
    EXPECT_EQ(center.pending()->source, FeedbackContext::Source::ComponentFailed);
    // A source named by its case is understood too; an unknown one is a general report.
    EXPECT_EQ(std::unique_ptr<FeedbackForm>(center.makeReportForm("translateFailed", {}))->source(), "translate_failed");
    // The caller takes over the returned form; the temporary unique_ptr deletes it at the end of
    // the statement.
    EXPECT_EQ(std::unique_ptr<FeedbackForm>(center.makeReportForm("nonsense", {}))->source(), "general");
}

} // namespace
} // namespace pelko
