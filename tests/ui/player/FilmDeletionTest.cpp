#include "FilmDeletion.h"

#include "library/LibraryActions.h"
#include "library/LibraryTestSupport.h"
#include "pipeline/StandInServices.h"
#include "settings/SettingsFixture.h"
#include "support/MediaFixtures.h"
#include "ui/library/ScriptedPrompter.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

class FilmDeletionTest : public SettingsTest {
protected:
    OpenLibrary library;
    StandInServices services;
    // Declared above pipeline because the factory below sets it while the pipeline is being built;
    // placed after it, the nullptr initializer would wipe the pointer again.
    StandInSteps *m_steps = nullptr;
    // The steps are handed over as a unique_ptr, so m_steps is only a borrowed pointer, used to
    // fill in step bodies.
    PipelineCoordinator pipeline{services, [this](PipelineCoordinator &owner) {
                                     auto steps = std::make_unique<StandInSteps>(services);
                                     steps->coordinator = &owner;
                                     m_steps = steps.get();
                                     return steps;
                                 }};
    ScriptedPrompter prompter;
    std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, keychain, &usage);
    LibraryActions actions{*library.service, *settings, pipeline, prompter};
};

} // namespace

TEST_F(FilmDeletionTest, TheFolderGoesToTheTrashOnlyAfterTheCancelledJobHasEnded)
{
    const MediaItem::Ptr film = await(library.service->importVideo(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound),
                                                                   VideoImportMode::Copy));
    const QString folder = film->folderPath();
    services.items.insert(film->id(), film);
    QObject stepStarted; // names itself when the step runs
    QSignalSpy startSpy(&stepStarted, &QObject::objectNameChanged);
    // Stays empty if the step never reaches its end, which is different from false, meaning the
    // folder had already gone.
    std::optional<bool> folderAtJobEnd;
    // Like a process that takes a while to stop, the step goes on after it sees the cancellation,
    // longer than moving a folder to the Trash takes.
    m_steps->bodies["translate"] = [&](PipelineJob &, CancelToken token) -> Task<> {
        stepStarted.setObjectName("running");
        try {
            // An hour is far beyond the test's run, so in practice only cancellation ends this
            // sleep.
            co_await sleepFor(std::chrono::hours(1), token);
        } catch (const CancelledError &) {
        }
        // Takes no token, so the cancellation cannot cut it short. It stands after the handler
        // because C++ does not allow co_await inside a catch block.
        co_await sleepFor(std::chrono::milliseconds(300));
        folderAtJobEnd = QFileInfo::exists(folder);
        // Thrown again after being swallowed above, so that the job ends as Cancelled and not as
        // finished.
        throw CancelledError();
    };
    auto job = std::make_shared<PipelineJob>(film->title(), QList<PipelineStep>{steps::Translate{"zh-Hans", LLMProviderID::OpenAI, {}}},
                                             film->id());
    pipeline.add(job);
    // The step may have started already inside add(), and wait() would miss that signal, so the
    // count is looked at first.
    ASSERT_TRUE(startSpy.count() > 0 || startSpy.wait());

    await(FilmDeletion::deleteFilm(pipeline, actions, *library.service, film, FilmDeletion::Mode::ToTrash));

    // With no wait between deleteFilm and this line, a value here proves that the deletion itself
    // waited for the step.
    ASSERT_TRUE(folderAtJobEnd.has_value());
    EXPECT_TRUE(*folderAtJobEnd);
    EXPECT_EQ(job->state(), PipelineJob::State::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(library.service->items().isEmpty());
    EXPECT_TRUE(prompter.requests.isEmpty());
}
