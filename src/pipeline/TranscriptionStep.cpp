// The transcription step: a film's speech becomes its original subtitle track, one
// recognition at a time.
#include "pipeline/PipelineSteps.h"

#include "library/LibraryService.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineError.h"
#include "pipeline/PipelineJob.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "speech/MossTranscriber.h"
#include "speech/SpeechModel.h"
#include "speech/SpeechModelStore.h"
#include "speech/WhisperTranscriber.h"

#include <QCoreApplication>

#include <memory>

namespace pelko {
namespace {

QString tr(const char *text) { return QCoreApplication::translate("Downloads", text); }

// Tries the step's own model, then the one in the settings, then the built-in default. An ID that
// SpeechModel does not know is passed over instead of failing, so the job may run with another
// model than the step named.
SpeechModel chosenModel(const steps::Transcribe &step, const AppSettings &settings)
{
    if (step.model) {
        if (auto model = SpeechModel::model(*step.model))
            return *model;
    }
    if (auto model = SpeechModel::model(settings.whisperModelID()))
        return *model;
    return SpeechModel::defaultModel();
}

} // namespace

Task<> PipelineSteps::transcribe(Item item, steps::Transcribe step, Job job, CancelToken token)
{
    const std::optional<QUrl> video = item->videoURL();
    if (!video || !item->hasPlayableVideo())
        throw PipelineError(item->isLinked() ? tr("原视频文件已被移动或删除") : tr("视频文件不存在"));
    const SpeechModel model = chosenModel(step, m_settings);
    // chosenModel does not look at what is installed, so its pick, the default included, can still
    // be missing here. Checked before queueing, so such a job fails at once.
    if (!m_models.installedModelIDs().contains(model.id))
        throw PipelineError(tr("尚未下载语音模型"));
    const QString ffmpeg = m_tools.executablePath(ExternalTool::FFmpeg);
    const QString modelFile = m_models.filePath(model);

    std::shared_ptr<const Transcriber> transcriber;
    // Stays empty for Moss, so the saved track records no line-break choice for an engine that was
    // given none.
    std::optional<bool> smartLineBreaks;
    if (model.engine == SpeechModel::Engine::Moss) {
        auto moss = std::make_shared<MossTranscriber>();
        moss->ffmpeg = ffmpeg;
        moss->model = modelFile;
        moss->language = step.spokenLanguage;
        transcriber = moss;
    } else {
        auto whisper = std::make_shared<WhisperTranscriber>();
        whisper->ffmpeg = ffmpeg;
        whisper->model = modelFile;
        whisper->language = step.spokenLanguage;
        // A setting of 0 or below becomes 1 thread.
        whisper->threads = int(std::max<qint64>(1, m_settings.whisperThreads()));
        whisper->smartLineBreaks = step.smartLineBreaks.value_or(m_settings.smartLineBreaks());
        whisper->modelID = model.id;
        smartLineBreaks = whisper->smartLineBreaks;
        transcriber = whisper;
    }

    job->beginStage(StageKind::Transcribe);
    job->setStatusText(tr("排队中"));
    job->setDetailText(tr("等待其他识别任务完成"));
    const int stepIndex = job->currentStepIndex();
    QPointer<PipelineCoordinator> coordinator = m_coordinator;
    const QString label = QCoreApplication::translate("Downloads", "识别", "Pipeline stage: speech recognition");
    // The progress callback can outlive the job, so it holds only a weak reference, and the job is
    // locked again on the main thread just before use.
    std::weak_ptr<PipelineJob> weak = job;
    // Called on the engine's threads; the coordinator hops to the main thread.
    TranscriptionProgress progress = [coordinator, weak, stepIndex, label](double fraction) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [coordinator, weak, stepIndex, label, fraction] {
            if (auto job = weak.lock(); job && coordinator)
                coordinator->reportStepProgress(job, stepIndex, label, fraction);
        }, Qt::QueuedConnection);
    };

    const double duration = item->duration();
    // With the coordinator gone there is no gate to wait at, so the step ends as a cancellation,
    // not as a failure.
    if (!coordinator)
        throw CancelledError();
    TranscriptionResult result;
    {
        // A queued job keeps its place when cancelled; the engine run then ends at once.
        AsyncSemaphore::Permit permit = co_await coordinator->transcriptionGate().acquire();
        // A job cancelled while it waited throws here, and unwinding gives its permit to the next
        // one. The inner block also releases the permit before the track is saved, so saving does
        // not hold up the queue.
        token.throwIfCancelled();
        // Set again after the wait, so time spent queueing does not count as recognition time.
        job->stageStartedAt = QDateTime::currentDateTimeUtc();
        result = co_await transcriber->transcribe(video->toLocalFile(), duration, progress, token);
    }
    // No cues counts as a failure, so an empty original track is never saved.
    if (result.cues.isEmpty())
        throw PipelineError(tr("没有识别到语音"));

    SubtitleSource source;
    source.whisperModel = model.id;
    source.spokenLanguage = step.spokenLanguage;
    source.smartLineBreaks = smartLineBreaks;
    SubtitleTrackContent content;
    content.cues = result.cues;
    // This is the language the engine reported, while source.spokenLanguage keeps the one asked
    // for. Without a usable code the track is filed under "und".
    content.languageCode = safeNamePiece(result.language.value_or(QString())).value_or(QStringLiteral("und"));
    content.isOriginal = true;
    content.origin = SubtitleOrigin::Recognized;
    content.source = source;
    content.speakers = result.speakers;
    co_await m_library.saveSubtitleTrack(content, item);
}

} // namespace pelko
