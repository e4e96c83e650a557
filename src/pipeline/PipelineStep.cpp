#include "pipeline/PipelineStep.h"

#include "model/SubtitleLanguage.h"
#include "model/SubtitleTrack.h"

#include <QCoreApplication>

namespace pelko {
namespace {

QString tr(const char *text, const char *comment = nullptr)
{
    return QCoreApplication::translate("Downloads", text, comment);
}

JobStage stage(const char *id, const char *title, const char *comment = nullptr)
{
    return JobStage{QString::fromLatin1(id), tr(title, comment), JobStage::State::Pending};
}

} // namespace

QString steps::Translate::targetTrackID() const { return SubtitleTrack::makeID(language, options.variant); }

QList<JobStage> stagesOf(const PipelineStep &step)
{
    if (const auto *download = stepAs<steps::Download>(step)) {
        if (download->request.quality == DownloadQuality::AudioOnly)
            return {stage("parse", "解析", "Pipeline stage: reading the video link"),
                    stage("audio", "音频", "Pipeline stage: audio track"),
                    stage("process", "处理", "Pipeline stage: final processing")};
        return {stage("parse", "解析", "Pipeline stage: reading the video link"), stage("video", "视频"),
                stage("audio", "音频", "Pipeline stage: audio track"),
                stage("process", "合并", "Pipeline stage: merging video and audio")};
    }
    if (stepAs<steps::Transcribe>(step))
        return {stage("transcribe", "识别语音")};
    if (const auto *translate = stepAs<steps::Translate>(step)) {
        const QString title = tr("%1字幕").arg(SubtitleLanguage::forCode(translate->language).shortName);
        return {JobStage{QStringLiteral("translate-") + translate->targetTrackID(), title, JobStage::State::Pending}};
    }
    if (stepAs<steps::Render>(step))
        return {stage("render", "渲染")};
    return {stage("video", "视频"), stage("audio", "音频", "Pipeline stage: audio track"),
            stage("process", "合并", "Pipeline stage: merging video and audio")};
}

QString stepName(const PipelineStep &step)
{
    switch (step.index()) {
    case 0: return QStringLiteral("download");
    case 1: return QStringLiteral("transcribe");
    case 2: return QStringLiteral("translate");
    case 3: return QStringLiteral("render");
    default: return QStringLiteral("download_video");
    }
}

} // namespace pelko
