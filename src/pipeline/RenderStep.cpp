// The render step: one export request becomes a video file through the render engine, one
// FFmpeg render at a time behind the coordinator's render gate.
#include "pipeline/PipelineSteps.h"

#include "export/RenderEngine.h"
#include "model/ItemSubtitles.h"
#include "model/MediaItem.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineError.h"
#include "pipeline/PipelineJob.h"
#include "process/ToolManager.h"

#include <QCoreApplication>

namespace pelko {
namespace {
QString tr(const char *text) { return QCoreApplication::translate("Downloads", text); }
} // namespace

Task<> PipelineSteps::render(Item item, ExportRequest request, Job job, CancelToken token)
{    QPointer<PipelineCoordinator> coordinator = m_coordinator;

    const std::optional<QUrl> video = item->videoURL();
    if (!video || !item->hasPlayableVideo())
        throw PipelineError(item->isLinked() ? tr("原视频文件已被移动或删除") : tr("视频文件不存在"));

    RenderInput input;
    input.request = request;
    input.sourcePath = video->toLocalFile();
    input.ffmpegPath = m_tools.executablePath(ExternalTool::FFmpeg);
    // Rendered subtitles never carry speaker names.
    const ItemSubtitles::LoadedCues loaded = ItemSubtitles::loadCues(*item);
    input.cues = ItemSubtitles::compose(request.selection.primary, request.selection.secondary, *item, loaded, std::nullopt);
    input.storedDuration = item->duration();
    if (request.subtitles == SubtitleDelivery::BurnIn && RenderLayout::make(input, SourceFacts{}, false).cues.isEmpty())
        throw PipelineError(tr("没有可烧录的字幕"));

    job->beginStage(StageKind::Render);
    const bool mayFollow = request.followsSpeaker && request.frame && request.frame->fill == FrameFill::Crop &&
                           request.frame->ratio != FrameRatio::Original;
    job->setStatusText(mayFollow ? tr("正在找画面里的人") : tr("排队中"));
    job->setIsWaitingForRender(true);

    if (!coordinator)
        throw CancelledError();
    RenderHooks hooks;
    // The gate belongs to the coordinator; the pointer does not own it.
    hooks.gate = std::shared_ptr<AsyncSemaphore>(std::shared_ptr<void>(), &coordinator->renderGate());
    std::weak_ptr<PipelineJob> weak = job;
    // After the search for people, the job waits for its turn like any other.
    hooks.onQueued = [weak] {
        if (auto job = weak.lock()) {
            job->setStatusText(tr("排队中"));
            job->setIsWaitingForRender(true);
        }
    };
    hooks.onStarted = [weak] {
        if (auto job = weak.lock()) {
            job->setIsWaitingForRender(false);
            job->stageStartedAt = QDateTime::currentDateTimeUtc();
        }
    };
    const int stepIndex = job->currentStepIndex();
    const QString label = tr("渲染");
    ProgressCallback progress = [coordinator, weak, stepIndex, label](double fraction) {
        if (auto job = weak.lock(); job && coordinator)
            coordinator->reportStepProgress(job, stepIndex, label, fraction);
    };

    RenderResult result;
    try {
        result = co_await RenderEngine::render(input, progress, token, hooks);
    } catch (...) {
        job->setIsWaitingForRender(false);
        throw;
    }
    job->setIsWaitingForRender(false);
    if (result.sidecarError)
        throw AppError(*result.sidecarError, QStringLiteral("sidecar"));
    job->setOutputURL(QUrl::fromLocalFile(result.outputPath));
}

} // namespace pelko
