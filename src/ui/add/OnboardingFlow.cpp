/*
 * Moves the onboarding between its steps, each handler acting only when the flow is on the step it
 * belongs to, so late or repeated calls do nothing. All moves pass through moveTo(), which sets
 * step and animation flag together before its single signal.
 */
#include "OnboardingFlow.h"

namespace pelko {

void OnboardingFlow::start(bool libraryOpen, bool completedOnboarding)
{
    setCompletedOnboarding(completedOnboarding);
    moveTo(libraryOpen ? OnboardingStep::subtitles : OnboardingStep::library, false);
}

void OnboardingFlow::libraryOpenChanged(bool libraryOpen)
{
    // Closing a library is ignored, so the flow never returns to the library step here.
    if (libraryOpen && !m_completedOnboarding && m_step == OnboardingStep::library)
        moveTo(OnboardingStep::subtitles, true);
}

void OnboardingFlow::setCompletedOnboarding(bool completed)
{
    if (m_completedOnboarding == completed)
        return;
    m_completedOnboarding = completed;
    emit showsProgressChanged();
}

void OnboardingFlow::continueFromSubtitles()
{
    if (m_step == OnboardingStep::subtitles)
        moveTo(OnboardingStep::components, true);
}

void OnboardingFlow::backFromComponents()
{
    if (m_step == OnboardingStep::components)
        moveTo(OnboardingStep::subtitles, true);
}

void OnboardingFlow::moveTo(OnboardingStep step, bool animated)
{
    if (m_step == step && m_animatesMove == animated)
        return;
    m_step = step;
    m_animatesMove = animated;
    emit stepChanged();
}

} // namespace pelko
