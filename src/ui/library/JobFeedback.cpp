/*
 * Reduces a job to the source text and lines that FeedbackContext derives from it.
 */
#include "JobFeedback.h"

#include "feedback/FeedbackContext.h"

namespace pelko {

JobFeedback JobFeedback::of(const PipelineJob &job)
{
    const FeedbackContext context = FeedbackContext::fromJob(job);
    return {context.sourceText(), context.lines};
}

} // namespace pelko
