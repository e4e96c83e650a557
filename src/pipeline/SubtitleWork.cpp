/*
 * Builds the text id of a piece of subtitle work from its job and track.
 */
#include "pipeline/SubtitleWork.h"

#include "model/SubtitleTrack.h"
#include "pipeline/PipelineJob.h"
#include "common/RecordJson.h"

namespace pelko {

QString SubtitleWork::id() const
{
    const QString track = languageCode ? SubtitleTrack::makeID(*languageCode, variant) : SubtitleTrack::originalID();
    // Work without a job uses the null UUID.
    return RecordJson::formatUuid(job ? job->id() : QUuid()) + QLatin1Char('-') + track;
}

} // namespace pelko
