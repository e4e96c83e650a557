// Recognitions and translations cut off by a quit come back at the next start; what the user
// stopped, what failed and what completed does not.
#include "StandInServices.h"

#include "async/Sleep.h"
#include "common/AppError.h"
#include "pipeline/UnfinishedSubtitleWork.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// One run of the program's pipeline over the same records folder and the same films.
struct ProgramRun {
    StandInServices &services;
    // Not owned: the coordinator receives the unique_ptr, and this pointer lets the test script
    // the bodies. It is declared before the coordinator because members are initialised in that
    // order; placed after it, the nullptr initialiser would wipe out what the factory had stored.
    StandInSteps *steps = nullptr;
    PipelineCoordinator coordinator{services, [this](PipelineCoordinator &owner) {
                                        auto made = std::make_unique<StandInSteps>(services);
                                        made->coordinator = &owner;
                                        steps = made.get();
                                        return made;
                                    }};
    ProgramRun(StandInServices &services, const QString &folder) : services(services)
    {
        // Has to come before jobs are added or resumed, since this is the folder their records go
        // to and come from.
        coordinator.keepUnfinishedSubtitleWorkIn(folder);
    }
};

void waitUntilRunning(const PipelineCoordinator::JobPointer &job)
{
    QSignalSpy changed(job.get(), &PipelineJob::stateChanged);
    // The state is read before each wait, so a job that is already running returns at once. A
    // failed assertion leaves just this helper, after ten seconds without a change.
    while (job->state() != PipelineJob::State::Running)
        ASSERT_TRUE(changed.wait(10000));
}

QStringList recordsIn(const QString &folder) { return QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files); }

// Everything but the language and fresh is fixed, so two results compare equal unless one of those
// differs.
steps::Translate translation(const QString &language, bool fresh)
{
    TranslateOptions options;
    options.model = QStringLiteral("gpt-test");
    options.variant = QStringLiteral("formal");
    options.fullContext = true;
    options.fresh = fresh;
    return steps::Translate{language, LLMProviderID::OpenAI, options};
}

} // namespace

TEST(UnfinishedSubtitleWork, WorkCutOffByAQuitComesBackAtTheNextStartAndWhatEndedDoesNot)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("unfinished"));
    StandInServices services;
    const auto film = services.addItem("Film");
    const auto other = services.addItem("Other");

    std::vector<PipelineJob *> jobs;
    {
        // The block is the life of the first run: at its end the coordinator is destroyed, and
        // just the records folder and the films are carried over.
        ProgramRun first(services, folder);
        // Each body runs until it is stopped, except the one that fails.
        for (const char *name : {"transcribe", "translate"})
            first.steps->bodies[name] = [](PipelineJob &job, CancelToken token) -> Task<> {
                // The bodies are shared by all jobs of a step, so the title picks out the one that
                // fails.
                if (job.title() == QLatin1String("fails"))
                    throw AppError(QStringLiteral("ERROR: Read timed out"));
                // The token ends the sleep early, so a job stays unfinished until cancel or
                // stopAll reaches it.
                co_await sleepFor(std::chrono::hours(1), token);
            };
        auto translating = std::make_shared<PipelineJob>("Film", QList<PipelineStep>{translation("zh-Hans", true)}, film->id());
        auto recognising = std::make_shared<PipelineJob>("Other", QList<PipelineStep>{steps::Transcribe{"en", QStringLiteral("large-v3-turbo-q5_0"), true}}, other->id());
        auto stopped = std::make_shared<PipelineJob>("Film", QList<PipelineStep>{translation("ja", false)}, film->id());
        auto failing = std::make_shared<PipelineJob>("fails", QList<PipelineStep>{translation("fr", false)}, film->id());
        for (const auto &job : {translating, recognising, stopped, failing})
            first.coordinator.add(job);
        // The two translations must be under way before one is cancelled and the other cut off.
        // The recognition is not waited for, so its record may not depend on how far it has got.
        waitUntilRunning(translating);
        waitUntilRunning(stopped);
        first.coordinator.cancel(stopped); // by the user: it does not come back
        // The failure has to be settled before the quit. Otherwise stopAll could cut this job off
        // too, and it would count as unfinished.
        await(failing->task.join());
        ASSERT_EQ(failing->state(), PipelineJob::State::Failed);
        // The quit: every job is stopped and the program ends.
        await(first.coordinator.stopAll());
        // The state is Cancelled after a quit as well, so the state alone does not tell a quit
        // from a stop by the user; the difference lies in whether the record is kept.
        EXPECT_EQ(translating->state(), PipelineJob::State::Cancelled);
    }
    // Of the four jobs, the translation into zh-Hans and the recognition keep their records; the
    // one the user stopped and the one that failed have lost theirs.
    EXPECT_EQ(recordsIn(folder).size(), 2);

    // The bodies have no scripts in this run, so the resumed jobs complete as soon as they are
    // allowed to run.
    ProgramRun second(services, folder);
    second.coordinator.resumeUnfinishedSubtitleWork();
    // Once only, however often the library reloads.
    second.coordinator.resumeUnfinishedSubtitleWork();
    ASSERT_EQ(second.coordinator.jobs().size(), 2);
    QList<PipelineStep> resumed;
    for (const auto &job : second.coordinator.jobs()) {
        ASSERT_EQ(job->steps().size(), 1);
        resumed << job->steps().first();
        // The step's type tells the two jobs apart, so each must be tied to the film it was
        // started for, whatever order they come back in.
        EXPECT_EQ(job->mediaID(), stepAs<steps::Translate>(job->steps().first()) ? film->id() : other->id());
    }
    // A translation goes on with the lines it had finished: the cache, not a fresh start.
    EXPECT_TRUE(resumed.contains(PipelineStep(translation("zh-Hans", false))));
    // The model and the line break choice come back as they were given, not as the settings of the
    // new run.
    EXPECT_TRUE(resumed.contains(PipelineStep(steps::Transcribe{"en", QStringLiteral("large-v3-turbo-q5_0"), true})));
    // Resuming does not use up the records: a second quit at this point would still find both.
    EXPECT_EQ(recordsIn(folder).size(), 2);

    // Completed now: nothing is left to come back.
    for (const auto &job : QList(second.coordinator.jobs()))
        await(job->task.join());
    // Completed jobs leave the coordinator's list, which is why the loop above walks over a copy
    // of it.
    EXPECT_TRUE(second.coordinator.jobs().isEmpty());
    EXPECT_EQ(recordsIn(folder), QStringList());
}

TEST(UnfinishedSubtitleWork, RecordsOfAbsentFilmsWaitAndUnreadableOnesAreLeftAlone)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("unfinished-absent"));
    StandInServices services;
    const QUuid elsewhere = QUuid::createUuid(); // a film of another library
    // The film's id is not among the services' items, so this record is readable but has no film
    // to work on.
    const UnfinishedSubtitleWork::Record record{QUuid::createUuid(), elsewhere, "Elsewhere", {translation("de", false)}};
    // The file is named after the job's id without braces and ends in .json.
    QFile written(folder + "/" + record.jobID.toString(QUuid::WithoutBraces) + ".json");
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(UnfinishedSubtitleWork::encode(record));
    written.close();
    QFile damaged(folder + "/damaged.json");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // JSON that breaks off in the middle of a string, as a write that was cut short would leave
    // it.
    damaged.write("{\"job\": \"12");
    damaged.close();

    ProgramRun run(services, folder);
    run.coordinator.resumeUnfinishedSubtitleWork();
    EXPECT_TRUE(run.coordinator.jobs().isEmpty());
    // Neither file is deleted: the readable one can still be resumed once its film is there, and
    // the damaged one is passed over.
    EXPECT_EQ(recordsIn(folder).size(), 2);
}

TEST(UnfinishedSubtitleWork, RecordsKeepEveryChoiceOfTheWork)
{
    const QUuid job = QUuid::createUuid(), film = QUuid::createUuid();
    TranslateOptions bare;
    // Between them the cases set the line break choice to false, true and nullopt. These must stay
    // distinct, because nullopt means that no choice was made, which is not the same as false.
    const struct {
        const char *what;
        QList<PipelineStep> steps;
    } cases[] = {
        {"recognition with a model and line breaks", {steps::Transcribe{"en", QStringLiteral("moss"), false}}},
        {"recognition with the defaults", {steps::Transcribe{"ja", std::nullopt, std::nullopt}}},
        {"recognition then translation", {steps::Transcribe{"en", {}, true}, translation("zh-Hans", false)}},
        {"translation with the defaults", {steps::Translate{"ko", LLMProviderID::OpenAI, bare}}},
    };
    for (const auto &check : cases) {
        const auto decoded = UnfinishedSubtitleWork::decode(UnfinishedSubtitleWork::encode({job, film, "影片", check.steps}));
        // Stops here when decoding fails, because the checks below dereference the result.
        ASSERT_TRUE(decoded) << check.what;
        EXPECT_EQ(decoded->jobID, job);
        EXPECT_EQ(decoded->mediaID, film);
        EXPECT_EQ(decoded->title, QStringLiteral("影片"));
        // Compares the whole list, so both the order of the steps and their options have to
        // survive.
        EXPECT_EQ(decoded->steps, check.steps) << check.what;
    }
    // Valid JSON, but an array where a record is expected.
    EXPECT_FALSE(UnfinishedSubtitleWork::decode("[]"));
    // A record without steps is refused even though it is otherwise complete, so no job with
    // nothing to do is brought back.
    EXPECT_FALSE(UnfinishedSubtitleWork::decode(UnfinishedSubtitleWork::encode({job, film, "x", {}})));
}
