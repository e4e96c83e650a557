/*
 * Replays short event sequences on a fresh OnboardingFlow and checks the step, animation flag and
 * progress flag it ends with. Each table row becomes one test, and apply turns its events into
 * calls on the flow. A separate test counts signals, since the table sees only the final state and
 * would miss a needless emission.
 */
#include "OnboardingFlow.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

using namespace pelko;

namespace {

// The start events differ in the two arguments of start: whether a library is open, then whether
// onboarding was completed before.
enum class Event { StartClosed, StartOpen, StartClosedCompleted, LibraryOpened, LibraryClosed, Continue, Back };

struct FlowCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char *name;
    std::vector<Event> events;
    OnboardingStep step;
    // The flag left after the last event, not whether that event moved: an ignored event keeps the
    // earlier value, as in the closing row, where it stays true from Continue.
    bool animated;
    bool showsProgress;
};
class OnboardingFlowMoves : public ::testing::TestWithParam<FlowCase> {};

void apply(OnboardingFlow &flow, Event event)
{
    switch (event) {
    case Event::StartClosed: flow.start(false, false); break;
    case Event::StartOpen: flow.start(true, false); break;
    case Event::StartClosedCompleted: flow.start(false, true); break;
    case Event::LibraryOpened: flow.libraryOpenChanged(true); break;
    case Event::LibraryClosed: flow.libraryOpenChanged(false); break;
    case Event::Continue: flow.continueFromSubtitles(); break;
    case Event::Back: flow.backFromComponents(); break;
    }
}

TEST_P(OnboardingFlowMoves, EndsOnTheRightStep)
{
    const FlowCase &c = GetParam();
    OnboardingFlow flow;
    for (Event event : c.events)
        apply(flow, event);
    EXPECT_EQ(flow.step(), c.step);
    EXPECT_EQ(flow.animatesMove(), c.animated);
    EXPECT_EQ(flow.showsProgress(), c.showsProgress);
}

using E = Event;
using S = OnboardingStep;
// Completed onboarding changes what opening a library does: after StartClosed it leads to
// subtitles, after StartClosedCompleted the step stays at library.
INSTANTIATE_TEST_SUITE_P(Events, OnboardingFlowMoves, ::testing::Values(
    FlowCase{"FirstLaunch", {E::StartClosed}, S::library, false, true},
    FlowCase{"OpenAtStartSkipsLibraryWithoutAnimation", {E::StartOpen}, S::subtitles, false, true},
    FlowCase{"OpeningALibraryMovesOn", {E::StartClosed, E::LibraryOpened}, S::subtitles, true, true},
    FlowCase{"ReturningUserStaysForTheRootView", {E::StartClosedCompleted, E::LibraryOpened}, S::library, false, false},
    FlowCase{"ContinueReachesComponents", {E::StartOpen, E::Continue}, S::components, true, true},
    FlowCase{"ContinueIgnoredOnLibraryStep", {E::StartClosed, E::Continue}, S::library, false, true},
    FlowCase{"BackReturnsToSubtitles", {E::StartOpen, E::Continue, E::Back}, S::subtitles, true, true},
    FlowCase{"NoWayBackToLibrary", {E::StartOpen, E::Back, E::Back}, S::subtitles, false, true},
    FlowCase{"ClosingTheLibraryLaterChangesNothing", {E::StartOpen, E::Continue, E::LibraryClosed, E::LibraryOpened},
             S::components, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OnboardingFlowSignals, TellsOnlyOnAChange)
{
    OnboardingFlow flow;
    QSignalSpy steps(&flow, &OnboardingFlow::stepChanged);
    QSignalSpy progress(&flow, &OnboardingFlow::showsProgressChanged);
    flow.start(false, false);
    EXPECT_EQ(steps.count(), 0);
    flow.continueFromSubtitles();
    EXPECT_EQ(steps.count(), 0);
    flow.libraryOpenChanged(true);
    EXPECT_EQ(steps.count(), 1);
    flow.setCompletedOnboarding(true);
    flow.setCompletedOnboarding(true);
    // The count covers the whole test, so the earlier moves must not emit this signal, and the
    // repeated true must stay silent.
    EXPECT_EQ(progress.count(), 1);
}

} // namespace
