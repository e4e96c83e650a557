/*
 * Wires the pipeline together: the services adapter is built first, because the coordinator takes
 * a reference to it, and the coordinator then gets its step bodies through a factory. The factory
 * hands ownership to the coordinator but notes the bodies' address, so that cookies can be passed
 * on later.
 */
#include "pipeline/PipelineStack.h"

#include "pipeline/AppPipelineServices.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineSteps.h"

namespace pelko {

PipelineStack::PipelineStack(const Parts &parts, QObject *parent)
    : m_services(std::make_unique<AppPipelineServices>(parts.library, parts.settings, parts.tools, parts.models,
                                                       parts.usage))
{
    // The factory keeps its own copy of the parts, since `parts` refers to the caller's object.
    const Parts p = parts;
    m_coordinator = new PipelineCoordinator(
        *m_services,
        [this, p](PipelineCoordinator &coordinator) -> std::unique_ptr<PipelineStepBodies> {
            auto steps = std::make_unique<PipelineSteps>(coordinator, p.library, p.settings, p.tools, p.models);
            steps->setBrowserCookies(p.cookies);
            steps->setRequestLimiter(p.requestLimiter);
            m_steps = steps.get();
            return steps;
        },
        parent);
    m_coordinator->setRequestLimiter(parts.requestLimiter);
}

void PipelineStack::setBrowserCookies(BrowserCookies *cookies)
{
    if (m_steps)
        m_steps->setBrowserCookies(cookies);
}

PipelineStack::~PipelineStack()
{
    delete m_coordinator;
}

} // namespace pelko
