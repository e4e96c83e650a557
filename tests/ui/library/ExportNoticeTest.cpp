/*
 * Checks the notice shown after an export: its texts, how long it stays, and what closing and
 * revealing do. Notices are posted to a real coordinator and the model follows them, while the
 * fixture supplies the clock and the file manager's answer. Time passes only when a test changes
 * now, and the timer check is then called by hand. Whether a notice is still there is read from
 * the coordinator, so the tests see that the model really clears it.
 */
#include "library/ExportNoticeModel.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/StandInServices.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

ExportNotice success(const QString &file = "/films/out/Talk.mp4")
{
    return {QUuid::createUuid(), "Talk", QUrl::fromLocalFile(file), std::nullopt, QString("p1080 · libx264 · burnIn")};
}

// The default message begins with an empty line and has spaces around the next, so that picking
// and trimming the first useful line is put to the test. Each call makes a new ID and so a new
// notice.
ExportNotice failure(const QString &message = "\n  编码器停止了  \n第二行")
{
    return {QUuid::createUuid(), "Talk", std::nullopt, message, std::nullopt};
}

// A notice model over a real coordinator with a clock the test moves by hand.
struct NoticeFixture {
    test::StandInServices services;
    PipelineCoordinator pipeline{services};
    qint64 now = 1'000'000;
    // The clock reads now anew at each call. The model takes the coordinator, which takes the
    // services, so the three must be declared in this order.
    ExportNoticeModel model{pipeline, [this] { return now; }};
    QStringList revealed;
    bool fileManagerAnswers = true;

    NoticeFixture()
    {
        model.setRevealer([this](const QString &path) {
            revealed.append(path);
            return fileManagerAnswers;
        });
    }
    void advance(qint64 ms)
    {
        now += ms;
        model.checkTimer();
    }
    bool shown() const { return pipeline.exportNotice().has_value(); }
};

} // namespace

TEST(ExportNoticeCard, SuccessAndFailureTexts)
{
    // A success is named by its output file, a failure by the film's title, as it has no file to
    // name.
    const ExportNoticeCard done = exportNoticeCard(success("/films/out/a very long name.mp4"));
    EXPECT_EQ(done, (ExportNoticeCard{false, "导出完成", "a very long name.mp4", "", "效果不对？", true}));
    const ExportNoticeCard failed = exportNoticeCard(failure("磁盘已满"));
    EXPECT_EQ(failed, (ExportNoticeCard{true, "导出失败", "Talk", "磁盘已满", "反馈", false}));
}

TEST(ExportNoticeCard, FeedbackLinesLeaveOutWhatIsMissing)
{
    EXPECT_EQ(exportNoticeFeedbackLines(success()), (QStringList{"导出完成", "p1080 · libx264 · burnIn"}));
    ExportNotice bare = success();
    bare.settings.reset();
    EXPECT_EQ(exportNoticeFeedbackLines(bare), QStringList{"导出完成"});
    // The first non-empty line of the message, trimmed.
    EXPECT_EQ(exportNoticeFeedbackLines(failure()), (QStringList{"导出失败", "编码器停止了"}));
    // A failure told by its cause in Chinese reports the tool's own line too; the card shows the Chinese.
    ExportNotice full = failure();
    full.failure = "ffmpeg 执行失败（退出码 1）：磁盘空间不足";
    full.toolOutput = "av_interleaved_write_frame(): No space left on device";
    // mid(1) drops the headline, leaving the cause first and the tool's own line after it.
    EXPECT_EQ(exportNoticeFeedbackLines(full).mid(1),
              (QStringList{"ffmpeg 执行失败（退出码 1）：磁盘空间不足", "av_interleaved_write_frame(): No space left on device"}));
    EXPECT_EQ(exportNoticeCard(full).failureText, "ffmpeg 执行失败（退出码 1）：磁盘空间不足");
}

enum class Hold { FeedbackForm, Keys };

// Times are milliseconds since the notice was posted. They must be multiples of 100, because the
// test walks in steps of that size and compares for equality.
struct TimingCase {
    const char *name;
    bool isFailure;
    qint64 heldAt;     // −1: never
    qint64 letGoAt;    // −1: never
    qint64 stillShownAt;
    qint64 goneAt;
    Hold hold = Hold::FeedbackForm;
};
class ExportNoticeTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(ExportNoticeTiming, LeavesOnTimeButNotWhileFeedbackIsOpenOrItHasTheKeys)
{
    const TimingCase &c = GetParam();
    NoticeFixture f;
    f.pipeline.postExportNotice(c.isFailure ? failure() : success());
    ASSERT_TRUE(f.model.visible());
    const qint64 start = f.now;
    // Walk the clock in 100 ms steps, as the timer would wake.
    for (qint64 t = 0; t <= c.goneAt; t += 100) {
        f.now = start + t;
        const auto hold = [&](bool held) {
            if (c.hold == Hold::Keys)
                f.model.setKeysInside(held);
            else
                f.model.setFeedbackOpen(held);
        };
        // The hold changes before the timer check of the same step, so at 30,000 the check already
        // sees it released. A time of −1 is never met, as t starts at 0.
        if (t == c.heldAt)
            hold(true);
        if (t == c.letGoAt)
            hold(false);
        f.model.checkTimer();
        if (t == c.stillShownAt)
            EXPECT_TRUE(f.shown()) << c.name << " at " << t;
    }
    EXPECT_FALSE(f.shown()) << c.name << " at " << c.goneAt;
}

// A success stays 10 s and a failure 20 s. A hold that outlasts this leaves one more second after
// it ends: released at 30,000, gone at 31,000. A hold from 2,000 to 4,000 ends early and does not
// lengthen the 10 s.
INSTANTIATE_TEST_SUITE_P(Clock, ExportNoticeTiming, ::testing::Values(
    TimingCase{"success", false, -1, -1, 9'900, 10'000},
    TimingCase{"failure", true, -1, -1, 19'900, 20'000},
    TimingCase{"feedback 5 s to 30 s", false, 5'000, 30'000, 30'900, 31'000},
    TimingCase{"feedback closed before the time", false, 2'000, 4'000, 9'900, 10'000},
    TimingCase{"keys inside 5 s to 30 s", false, 5'000, 30'000, 30'900, 31'000, Hold::Keys},
    TimingCase{"keys left before the time", true, 2'000, 4'000, 19'900, 20'000, Hold::Keys}));

TEST(ExportNoticeTiming, AReplacedNoticeKeepsItsOwnFullTime)
{
    NoticeFixture f;
    f.pipeline.postExportNotice(success());
    f.advance(8'000);
    const ExportNotice newer = failure();
    f.pipeline.postExportNotice(newer);
    f.advance(2'000); // the first notice's time is up
    // The clock is now at 8,000 + 2,000 + 17,900 = 27,900, which makes the newer notice 19,900
    // old; the next 100 complete its 20 s.
    f.advance(17'900);
    ASSERT_TRUE(f.shown());
    EXPECT_EQ(f.pipeline.exportNotice()->id, newer.id);
    f.advance(100);
    EXPECT_FALSE(f.shown());
    EXPECT_FALSE(f.model.visible());
}

TEST(ExportNoticeActions, CloseAndRevealClearOnlyTheirOwnNotice)
{
    NoticeFixture f;
    f.pipeline.postExportNotice(success("/films/out/Talk.mp4"));
    f.model.setFeedbackOpen(true);
    f.model.close(); // closes at once, also with the form open
    EXPECT_FALSE(f.shown());

    f.pipeline.postExportNotice(success("/films/out/Other.mp4"));
    // Revealing hands the local path to the revealer and then clears the notice, as closing does.
    f.model.revealOutput();
    EXPECT_EQ(f.revealed, QStringList{"/films/out/Other.mp4"});
    EXPECT_FALSE(f.shown());
    // Nothing shown: nothing to close, nothing timed.
    f.model.close();
    f.advance(60'000);
    EXPECT_FALSE(f.model.visible());
}

TEST(ExportNoticeActions, ARevealThatNothingAnswersSaysWhereTheFileIs)
{
    NoticeFixture f;
    QSignalSpy failed(&f.model, &ExportNoticeModel::revealFailed);
    f.pipeline.postExportNotice(success("/films/out/Talk.mp4"));
    f.model.revealOutput();
    EXPECT_TRUE(failed.isEmpty());

    f.fileManagerAnswers = false;
    f.pipeline.postExportNotice(success("/films/out/Other.mp4"));
    f.model.revealOutput();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().at(0).toString(), "无法在文件管理器中显示");
    EXPECT_EQ(failed.first().at(1).toString(), "这台电脑没有能打开文件夹的文件管理器。它在：/films/out/Other.mp4");
    // The notice goes even when the reveal fails, which is why the message has to carry the full
    // path.
    EXPECT_FALSE(f.shown());
}

// A failure brings the card's window forward once, wherever the export was started; a success
// or the same notice posted again does not.
TEST(ExportNoticeActions, ANewFailureAsksForItsWindowOnce)
{
    NoticeFixture fixture;
    QSignalSpy forward(&fixture.model, &ExportNoticeModel::failureArrived);
    fixture.pipeline.postExportNotice(success());
    EXPECT_EQ(forward.count(), 0);
    const ExportNotice failed = failure("没有权限");
    fixture.pipeline.postExportNotice(failed);
    EXPECT_EQ(forward.count(), 1);
    ExportNotice sameCard = failed;
    // The ID is what makes a notice new: with the same ID and other settings the window is not
    // asked for again, while the last post has an ID of its own and counts.
    sameCard.settings = QString("p720");
    fixture.pipeline.postExportNotice(sameCard);
    EXPECT_EQ(forward.count(), 1);
    fixture.pipeline.postExportNotice(failure("磁盘空间不足"));
    EXPECT_EQ(forward.count(), 2);
}
