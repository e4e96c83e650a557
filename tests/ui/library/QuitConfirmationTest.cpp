// Quitting while an export runs: closing the last window or Ctrl+Q asks first; 取消 keeps the
// export going, 退出 stops it, waits for FFmpeg to go and its partial file to be removed, then
// quits.
#include "QuitConfirmation.h"
#include "ScriptedPrompter.h"

#include "library/LibraryActions.h"
#include "pipeline/RealPipeline.h"
#include "support/MediaFixtures.h"
#include "async/BlockingWait.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <unistd.h>

using namespace pelko;
using namespace pelko::test;

namespace {

QStringList partialsIn(const QString &folder)
{
    // The pattern starts with a dot, so without QDir::Hidden the listing would leave these files
    // out and a check for an empty list would pass with a partial file still there.
    return QDir(folder).entryList({QStringLiteral(".*.part.*")}, QDir::Files | QDir::Hidden);
}

// Processes whose parent is this one and that still run.
int runningChildren()
{
    int count = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        // An entry that is no process, or a process that ended since the listing, has no stat file
        // to open and is passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The program name stands in parentheses and may itself hold spaces or parentheses, so the
        // split starts after the last one. From "412 (my (x) app) S 77 ..." it gets "S", the
        // state, then "77", the parent's id.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // State Z is a process that has ended but has not been waited for, which does not count as
        // running.
        if (fields.size() > 1 && fields[0] != "Z" && fields[1].toInt() == ::getpid())
            ++count;
    }
    return count;
}

// LibraryActions is handed the pipeline's members and the prompter, so both are declared before
// it: members are built in this order and destroyed in reverse.
struct QuitConfirmationTest : ::testing::Test {
    RealPipeline pipeline;
    ScriptedPrompter prompter;
    LibraryActions actions{pipeline.library, pipeline.settings, pipeline.coordinator, prompter};
    QString exports = TestEnvironment::makeFolder(QStringLiteral("exports"));
    // Kept between calls of startExport, so a test that exports several times in one fixture
    // imports the film once.
    MediaItem::Ptr film;

    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests of this fixture need
        // no check of their own.
        if (!pipeline.tools.status(ExternalTool::FFmpeg).isInstalled())
            GTEST_SKIP() << "FFmpeg is needed";
    }

    // A real export of a long film, returned once FFmpeg writes its partial file.
    std::shared_ptr<PipelineJob> startExport()
    {
        // Two minutes at 30 frames a second give 3600 frames to encode, which leaves the export
        // running while a test asks to quit.
        const QString source = MediaFixtures::make(QStringLiteral("quit-long.mp4"),
                                                   {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=120", "-f",
                                                    "lavfi", "-i", "sine=duration=120", "-c:v", "libx264", "-preset",
                                                    "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
        if (!film)
            film = blockingWait(pipeline.library.importVideo(source, VideoImportMode::Link));
        ExportRequest request;
        request.quality = ExportQuality::Original;
        request.encoder = VideoEncoder::X264;
        request.subtitles = SubtitleDelivery::None;
        request.output = QUrl::fromLocalFile(exports + QStringLiteral("/Long.mp4"));
        auto job = std::make_shared<PipelineJob>(film->title(), QList<PipelineStep>{steps::Render{request}}, film->id());
        pipeline.coordinator.add(job);
        QSignalSpy progress(job.get(), &PipelineJob::progressChanged);
        // Ends at the first progress above zero, when the job is no longer active, or after 30
        // seconds without a signal. The last two are not told apart here; the checks below report
        // them.
        while (job->progressValue() <= 0 && job->isActive())
            if (!progress.wait(30000))
                break;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return the job.
        EXPECT_EQ(job->state(), PipelineJob::State::Running) << job->failureDetail().toStdString();
        EXPECT_EQ(partialsIn(exports).size(), 1);
        return job;
    }
};

} // namespace

TEST_F(QuitConfirmationTest, ClosingTheLastWindowOrCtrlQAsksFirstAndAConfirmedQuitStopsTheExportAndRemovesItsPartialFile)
{
    QWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QuitConfirmation confirmation(pipeline.coordinator, actions);
    QEventLoop quitting;
    bool quit = false;
    // Stands in for the program's own quit, so the test process lives on and can look at what is
    // left. The flag tells a real quit from the timeout below, which ends the same loop.
    confirmation.setQuit([&] {
        quit = true;
        quitting.quit();
    });
    const auto job = startExport();

    // The close button of the last window: asked, 取消 keeps everything as it was.
    prompter.script = {ScriptedPrompter::button(1)};
    // The scripted answer, button 1 of 退出 and 取消, is used up inside close(), which returns false
    // because the close was refused. The question is therefore already recorded on the next line.
    EXPECT_FALSE(window.close());
    ASSERT_EQ(prompter.requests.size(), 1);
    // A reference into the prompter's list, read before the second question is added, since adding
    // to the list may move its elements.
    const PromptRequest &asked = prompter.requests.first();
    EXPECT_EQ(asked.message, QStringLiteral("退出 Pelko？"));
    EXPECT_EQ(asked.informative, QStringLiteral("有 1 个任务正在进行，退出会停止它们。"));
    EXPECT_EQ(asked.buttons, (QStringList{QStringLiteral("退出"), QStringLiteral("取消")}));
    EXPECT_TRUE(asked.lastIsDefault) << "Return must choose 取消";
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(quit);
    EXPECT_EQ(job->state(), PipelineJob::State::Running);

    // Ctrl+Q in the window: asked again; 退出 stops the export, then the program quits.
    prompter.script = {ScriptedPrompter::button(0)};
    // Put off until the loop below runs: a quit() on a loop that has not started is lost, and
    // exec() would then wait for the timeout.
    QTimer::singleShot(0, &window, [&window] { QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); });
    // After 60 seconds the loop ends with the flag still false, so a quit that does not come fails
    // the test instead of hanging it.
    QTimer::singleShot(60000, &quitting, &QEventLoop::quit);
    quitting.exec();
    ASSERT_TRUE(quit);
    EXPECT_EQ(prompter.requests.size(), 2);
    // Nothing waits between the quit and these checks, so the job, the partial file and the FFmpeg
    // process must all be done with before the quit function is called.
    EXPECT_EQ(job->state(), PipelineJob::State::Cancelled);
    EXPECT_EQ(partialsIn(exports), QStringList()) << "the export's partial file is left";
    EXPECT_EQ(runningChildren(), 0) << "FFmpeg runs on";
}

TEST_F(QuitConfirmationTest, ALogoutAKillOrCtrlCInTheTerminalEndsAsAConfirmedQuit)
{
    // One round for each signal, with a new QuitConfirmation and a new export. The job cancelled
    // in one round leaves no partial file, so startExport can again expect exactly one.
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        QuitConfirmation confirmation(pipeline.coordinator, actions);
        QEventLoop quitting;
        bool quit = false;
        confirmation.setQuit([&] {
            quit = true;
            quitting.quit();
        });
        const auto job = startExport();

        // The signal goes to the whole test process. Its default action would end the run here, so
        // getting further already shows that it is handled.
        ASSERT_EQ(::kill(::getpid(), signalNumber), 0);
        QTimer::singleShot(60000, &quitting, &QEventLoop::quit);
        quitting.exec();
        ASSERT_TRUE(quit) << strsignal(signalNumber);
        // The list is not emptied between rounds, so a question asked for one signal also fails
        // the rounds after it.
        EXPECT_TRUE(prompter.requests.isEmpty()) << strsignal(signalNumber) << ": asked";
        EXPECT_EQ(job->state(), PipelineJob::State::Cancelled) << strsignal(signalNumber);
        EXPECT_EQ(partialsIn(exports), QStringList()) << strsignal(signalNumber) << ": the export's partial file is left";
        EXPECT_EQ(runningChildren(), 0) << strsignal(signalNumber) << ": FFmpeg runs on";
    }
}

TEST_F(QuitConfirmationTest, NothingRunningQuitsWithoutAQuestion)
{
    QWindow window;
    window.show();
    QuitConfirmation confirmation(pipeline.coordinator, actions);
    bool quit = false;
    confirmation.setQuit([&] { quit = true; });
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    // No loop is run after the key press: with no job to stop, the quit has to be called before
    // keyClick returns.
    EXPECT_TRUE(quit);
    EXPECT_TRUE(prompter.requests.isEmpty());
}

TEST(QuitConfirmationWindows, OnlyOtherOpenWindowsOfTheirOwnKeepTheProgramRunning)
{
    QWindow closing, other, hidden, popup, alert;
    closing.show();
    popup.setFlags(Qt::Popup);
    // The transient parent ties the alert to the closing window, which sets it apart from other, a
    // plain window with no parent.
    alert.setTransientParent(&closing);
    const struct {
        const char *what;
        QList<QWindow *> shown;
        bool last;
    } cases[] = {
        {"alone", {}, true},
        {"with an alert over it", {&alert}, true},
        {"with an open menu", {&popup}, true},
        {"with a window it once hid", {}, true},
        {"with a second window", {&other}, false},
    };
    for (const auto &check : cases) {
        // Sets all four windows anew, so nothing carries over between rounds. In the fourth round
        // the popup shown in the third is hidden again, yet it still stands in the list passed
        // below.
        for (QWindow *window : {&other, &hidden, &popup, &alert})
            window->setVisible(check.shown.contains(window));
        // The closing window is in the list too and must not count as another one. Of the rest,
        // other alone turns the result to false when shown.
        EXPECT_EQ(QuitConfirmation::isLastWindow(&closing, {&closing, &other, &hidden, &popup, &alert}), check.last)
            << check.what;
    }
}

namespace {
// A window that will not close, as an open alert does while it waits for its answer.
class RefusingWindow : public QWindow
{
protected:
    bool event(QEvent *event) override
    {
        // Returning here keeps the event from QWindow, so the window stays open and close()
        // returns false.
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QWindow::event(event);
    }
};
} // namespace

TEST_F(QuitConfirmationTest, ASignalEndsTheProgramWhileAWindowRefusesToClose)
{
    RefusingWindow alert;
    alert.show();
    // No quit function is set, so the one QuitConfirmation has by itself is tested. An end that
    // first needed the windows to close would be held up by the alert.
    QuitConfirmation confirmation(pipeline.coordinator, actions);
    bool gaveUp = false;
    // Sent from inside the application's loop, because an exit asked for before exec() has no
    // effect.
    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
    QTimer::singleShot(30000, [&] {
        gaveUp = true;
        // Exit code 1 marks the timeout, so a status of 0 below means that the signal ended the
        // loop.
        QCoreApplication::exit(1);
    });
    const int status = QCoreApplication::exec();
    EXPECT_FALSE(gaveUp) << "the program went on after SIGTERM";
    EXPECT_EQ(status, 0);
}
