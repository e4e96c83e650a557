/*
 * Describes a pipeline step to the outside: which stages a job shows for it and which fixed name
 * it goes by. Both functions depend on the alternatives of the PipelineStep variant, so a new kind
 * of step needs a branch in each.
 */
#include "pipeline/PipelineStep.h"

#include "model/SubtitleLanguage.h"
#include "model/SubtitleTrack.h"

#include <QCoreApplication>

namespace pelko {
namespace {

QString tr(const char *text, const char *comment = nullptr)
{
    // The text is itself the lookup key, so editing a literal here detaches it from its
    // translation.
    return QCoreApplication::translate("Downloads", text, comment);
}

JobStage stage(StageKind kind, const char *title, const char *comment = nullptr)
{
    return JobStage{kind, tr(title, comment), JobStage::State::Pending};
}

} // namespace

QString steps::Translate::targetTrackID() const { return SubtitleTrack::makeID(language, options.variant); }

QList<JobStage> stagesOf(const PipelineStep &step)
{
    if (const auto *download = stepAs<steps::Download>(step)) {
        if (download->request.quality == DownloadQuality::AudioOnly)
            return {stage(StageKind::Parse, "解析", "Pipeline stage: reading the video link"),
                    stage(StageKind::Audio, "音频", "Pipeline stage: audio track"),
                    stage(StageKind::Process, "处理", "Pipeline stage: final processing")};
        // Video and audio come as separate stages, so the Process stage is titled as a merge here,
        // while audio only calls it processing.
        return {stage(StageKind::Parse, "解析", "Pipeline stage: reading the video link"), stage(StageKind::Video, "视频"),
                stage(StageKind::Audio, "音频", "Pipeline stage: audio track"),
                stage(StageKind::Process, "合并", "Pipeline stage: merging video and audio")};
    }
    if (stepAs<steps::Transcribe>(step))
        return {stage(StageKind::Transcribe, "识别语音")};
    if (const auto *translate = stepAs<steps::Translate>(step)) {
        const QString title = tr("%1字幕").arg(SubtitleLanguage::forCode(translate->language).shortName);
        // The id is built from the track id, so two variants of one language get different stages
        // although their titles are the same.
        return {JobStage{StageID::translation(translate->targetTrackID()), title, JobStage::State::Pending}};
    }
    if (stepAs<steps::Render>(step))
        return {stage(StageKind::Render, "渲染")};
    // Only DownloadVideo is left; it shows no Parse stage.
    return {stage(StageKind::Video, "视频"), stage(StageKind::Audio, "音频", "Pipeline stage: audio track"),
            stage(StageKind::Process, "合并", "Pipeline stage: merging video and audio")};
}

QString stepName(const PipelineStep &step)
{
    // The numbers are positions in the variant's type list, so reordering that list would silently
    // change the names.
    switch (step.index()) {
    case 0: return QStringLiteral("download");
    case 1: return QStringLiteral("transcribe");
    case 2: return QStringLiteral("translate");
    case 3: return QStringLiteral("render");
    default: return QStringLiteral("download_video");
    }
}

} // namespace pelko
