// Subcommands that run one pipeline job through the real coordinator and step bodies:
// a download (with recognition and translation) and a render of a film.
#include "CommandRegistry.h"

#include "async/BlockingWait.h"
#include "async/Sleep.h"
#include "pipeline/HeadlessPipeline.h"
#include "pipeline/PipelineCoordinator.h"
#include "platform/TemporaryWorkFolder.h"
#include "platform/AppDirectories.h"
#include "settings/AppSettings.h"
#include "platform/UsageEvents.h"
#include "translation/LLMProviderPreset.h"
#include "common/RecordJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <memory>

namespace pelkoctl {
namespace {

using namespace pelko;

// Remembers the reason code of the last failed step; the coordinator reports it as a usage event.
class ReasonRecorder final : public UsageEvents {
public:
    // Empty until a step fails, and overwritten by each later failure. runJob reads it after the
    // job has ended to fill in the code of the outcome.
    QString lastReason;
    bool isStarted() const override { return true; }
    void capture(const QString &event, const QVariantMap &properties) override
    {
        // Other events are dropped: this recorder keeps one string and passes nothing on.
        if (event == QLatin1String("pipeline_step_failed"))
            lastReason = properties.value(QStringLiteral("reason")).toString();
    }
};

// These parts form a base class of their own because of construction order. Bases are built in the
// order listed and destroyed in reverse, so the folder and the recorder exist before
// HeadlessPipeline's constructor uses them and outlive its destructor. As plain members of
// PipelineRig they would be created too late and destroyed too early.
struct PipelineRigParts {
    TemporaryWorkFolder settingsFolder;
    ReasonRecorder usage;
};

// The pipeline over the given library. Settings live in a private folder of this run, so that
// the user's own settings are never changed; the folder goes after the pipeline.
struct PipelineRig : PipelineRigParts, HeadlessPipeline {
    explicit PipelineRig(const QString &libraryFolder)
        : HeadlessPipeline(settingsFolder.file(QStringLiteral("settings.json")), usage)
    {
        // Runs when both bases are complete. Callers look up films in the library straight after
        // building the rig.
        openLibrary(libraryFolder);
    }
};

QString stateName(PipelineJob::State state)
{
    // There is no default case, so compilers that check switches over enums can point out a newly
    // added state. The empty string after the switch is reached only by a value outside the cases.
    switch (state) {
    case PipelineJob::State::Queued: return QStringLiteral("queued");
    case PipelineJob::State::Running: return QStringLiteral("running");
    case PipelineJob::State::WaitingForSetup: return QStringLiteral("waitingForSetup");
    case PipelineJob::State::Completed: return QStringLiteral("completed");
    case PipelineJob::State::Failed: return QStringLiteral("failed");
    case PipelineJob::State::Cancelled: return QStringLiteral("cancelled");
    }
    return {};
}

QJsonObject snapshot(const PipelineJob &job)
{
    QString stage;
    // The loop does not stop at the first match, so if several stages are active the last one is
    // reported.
    for (const JobStage &candidate : job.stages()) {
        if (candidate.state == JobStage::State::Active)
            stage = candidate.id.rawValue();
    }
    // All five keys are present each time. With no active stage or no known progress the value is
    // null, which keeps "not known" apart from a progress of 0.
    return {{QStringLiteral("state"), stateName(job.state())},
            {QStringLiteral("stage"), stage.isEmpty() ? QJsonValue() : QJsonValue(stage)},
            {QStringLiteral("progress"), job.progress() ? QJsonValue(*job.progress()) : QJsonValue()},
            {QStringLiteral("status"), job.statusText()},
            {QStringLiteral("detail"), job.detailText()}};
}

QJsonArray tracksOf(const MediaItem &item)
{
    QJsonArray tracks;
    for (const SubtitleTrack &track : item.subtitleTracks())
        tracks.append(track.toJson());
    return tracks;
}

// Runs the job to its end, printing every change as one JSON line; an interrupt cancels it.
int runJob(CommandContext &context, PipelineRig &rig, const std::shared_ptr<PipelineJob> &job)
{
    // Starts as an empty object, which no snapshot equals, so the first report is always printed.
    QJsonObject last;
    auto report = [&] {
        const QJsonObject now = snapshot(*job);
        // Several signals can lead to the same snapshot, and an unchanged one is not printed
        // again. This also lets the direct call after the job's end repeat nothing.
        if (now == last)
            return;
        last = now;
        context.print(QString::fromUtf8(RecordJson::encodeCompact(now)));
    };
    // One line per turn of the event loop, after all of a change's setters have run.
    bool scheduled = false;
    auto schedule = [&] {
        // exchange sets the flag and returns its old value. The first signal of a turn finds false
        // and starts the timer, and later ones find true and return: a change of state, stages and
        // status text in one turn gives one line, not three.
        if (std::exchange(scheduled, true))
            return;
        // The job is the timer's context object, so a pending call is dropped if the job is
        // destroyed first. The flag is cleared before the report, so that later changes can
        // schedule a new line.
        QTimer::singleShot(0, job.get(), [&] {
            scheduled = false;
            report();
        });
    };
    // The braced list needs one common type, so only signals of PipelineJob with the same
    // signature can be added to it.
    for (auto signal : {&PipelineJob::stateChanged, &PipelineJob::stagesChanged, &PipelineJob::progressChanged,
                        &PipelineJob::statusTextChanged, &PipelineJob::detailTextChanged})
        QObject::connect(job.get(), signal, job.get(), schedule);

    CancelToken interrupt = context.interruptToken();
    PipelineCoordinator &coordinator = rig.coordinator;
    // The callback does not cancel directly: it queues the call, which then runs in the
    // coordinator's own thread from its event loop. The job is captured by value, so it stays
    // alive until that call has run, and the registration is held in stop until this function
    // returns.
    const CancelRegistration stop = interrupt.onCancel([&coordinator, job] {
        QMetaObject::invokeMethod(&coordinator, [&coordinator, job] { coordinator.cancel(job); }, Qt::QueuedConnection);
    });
    // The job is added only after the signals and the interrupt callback are connected, so its
    // first changes and an early interrupt are not missed.
    rig.coordinator.add(job);
    try {
        // What the join throws is swallowed below, because the result is read from the job's own
        // state afterwards. Letting an exception out would skip the outcome line and the exit
        // code.
        blockingWait(job->task.join());
    } catch (const CancelledError &) {
        // The job's end is printed below, cancelled or not.
    } catch (...) {
    }
    // A cancelled download's staging folder goes once the job's task has ended.
    for (int waited = 0; job->partialDownloadFolder && QFileInfo::exists(*job->partialDownloadFolder) && waited < 50; ++waited)
        blockingWait(sleepFor(std::chrono::milliseconds(100)));
    // The last change may still be waiting for its timer, so the final state is printed directly
    // here, before the outcome.
    report();

    // The closing line has the key "result" where the progress lines have "state", so a reader can
    // recognise it.
    QJsonObject outcome{{QStringLiteral("result"), stateName(job->state())}};
    if (job->mediaID())
        outcome.insert(QStringLiteral("filmID"), RecordJson::formatUuid(*job->mediaID()));
    if (job->state() == PipelineJob::State::Failed) {
        outcome.insert(QStringLiteral("title"), job->failureTitle());
        outcome.insert(QStringLiteral("message"), job->failureDetail());
        // The reason code comes from the recorder in the rig, while title and message come from
        // the job. It is the last code seen, so it belongs to the step that failed last.
        outcome.insert(QStringLiteral("code"), rig.usage.lastReason);
    }
    // A job can end without a film, and a film ID may no longer be found in the library; in both
    // cases folder and tracks are left out.
    if (const MediaItem::Ptr item = job->mediaID() ? rig.library.item(*job->mediaID()) : nullptr) {
        outcome.insert(QStringLiteral("folder"), item->folderPath());
        outcome.insert(QStringLiteral("tracks"), tracksOf(*item));
    }
    if (job->outputURL())
        outcome.insert(QStringLiteral("output"), job->outputURL()->toLocalFile());
    context.print(QString::fromUtf8(RecordJson::encodeCompact(outcome)));
    switch (job->state()) {
    case PipelineJob::State::Completed: return 0;
    // 130 is the exit code shells give for a program ended by Ctrl-C (128 plus signal 2), so a
    // cancelled job can be told from a failed one.
    case PipelineJob::State::Cancelled: return 130;
    default: return 1;
    }
}

// An option given with an empty value counts as missing, so callers can use the result without
// testing it again.
QString requiredOption(CommandContext &context, const QString &name)
{
    const auto value = context.takeOption(name);
    if (!value || value->isEmpty())
        throw AppError(QStringLiteral("缺少 --%1 参数").arg(name), QStringLiteral("usage"));
    return *value;
}

const RegisterCommand pipelineDownload({{"pipeline", "download"},
    "pipeline download URL --library LIB [--quality Q] [--platform-subtitles] [--transcribe [--speech-model ID] "
    "[--language CODE]] [--translate CODE --provider ID [--base-url URL] --model M [--api-key-env VAR]]",
    AppKind::Gui, [](CommandContext &context) {
        const QString library = requiredOption(context, QStringLiteral("library"));
        DownloadRequest request;
        if (const auto quality = context.takeOption(QStringLiteral("quality"))) {
            const auto parsed = parseRaw<DownloadQuality>(*quality);
            // An unknown quality is refused before the rig is built, so the library is not opened
            // for it. Without the option, the request keeps its own default.
            if (!parsed)
                throw AppError(QStringLiteral("未知的画质：%1").arg(*quality), QStringLiteral("usage"));
            request.quality = *parsed;
        }
        request.platformSubtitles = context.takeFlag(QStringLiteral("platform-subtitles"));
        const bool transcribe = context.takeFlag(QStringLiteral("transcribe"));
        const std::optional<QString> speechModel = context.takeOption(QStringLiteral("speech-model"));
        const QString spokenLanguage = context.takeOption(QStringLiteral("language")).value_or(QStringLiteral("auto"));
        const std::optional<QString> target = context.takeOption(QStringLiteral("translate"));

        // From here on the library is open. The provider values set below go into the rig's
        // private settings file and last only for this run.
        PipelineRig rig(library);
        QList<PipelineStep> steps;
        std::optional<LLMProviderID> provider;
        if (target) {
            // The provider and the model are required only when --translate is given, since
            // nothing else in this command uses them.
            const QString id = requiredOption(context, QStringLiteral("provider"));
            provider = parseRaw<LLMProviderID>(id);
            if (!provider)
                throw AppError(QStringLiteral("未知的翻译接口：%1").arg(id), QStringLiteral("usage"));
            const QString model = requiredOption(context, QStringLiteral("model"));
            if (const auto baseURL = context.takeOption(QStringLiteral("base-url")))
                rig.settings.providers()->setBaseURLForProvider(*baseURL, *provider);
            rig.settings.providers()->setModelForProvider(model, *provider);
            // The option holds the name of an environment variable, not the key, so the key itself
            // does not appear among the arguments. An unset variable gives an empty string.
            if (const auto variable = context.takeOption(QStringLiteral("api-key-env")))
                rig.settings.providers()->setProviderKeys({{*provider, qEnvironmentVariable(variable->toLocal8Bit().constData())}});
            rig.settings.providers()->setProviderEnabled(true, *provider);
            rig.settings.providers()->storeTranslationProvider(*provider);
            request.subtitleLanguage = *target;
        }
        // The URL is read after the options have been taken, when position 0 is the first argument
        // left.
        request.url = context.arg(0);
        if (request.url.isEmpty())
            throw AppError(QStringLiteral("缺少链接"), QStringLiteral("usage"));
        // The list is built in working order: download, then recognition, then translation. With
        // both --transcribe and --translate it has three steps, with neither just the download.
        steps << steps::Download{request};
        if (transcribe)
            steps << steps::Transcribe{spokenLanguage, speechModel, std::nullopt};
        // The provider can be dereferenced here because the block above either sets it when target
        // is given or throws.
        if (target)
            steps << steps::Translate{*target, *provider, TranslateOptions{}};
        return runJob(context, rig, std::make_shared<PipelineJob>(request.url, steps));
    }});

// The request file: output, selection {primary, secondary}, range [lower, upper], quality,
// encoder, subtitles, frame {ratio, fill, center}, style, watermark, followsSpeaker.
ExportRequest readExportRequest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取请求文件：%1").arg(path), QStringLiteral("invalid_request"));
    const RecordReader json(RecordJson::decodeObject(file.readAll()), QStringLiteral("request"));
    auto invalid = [](const QString &what) {
        return AppError(QStringLiteral("请求文件无效：%1").arg(what), QStringLiteral("invalid_request"));
    };
    ExportRequest request;
    // A relative output path is resolved against the directory the command runs in, not the folder
    // of the request file.
    request.output = QUrl::fromLocalFile(QFileInfo(json.string("output")).absoluteFilePath());
    // When the key is absent or not an object, the request keeps its default selection. Inside the
    // object both tracks are optional.
    if (const auto selection = json.object().value("selection"); selection.isObject()) {
        const RecordReader s(selection.toObject(), QStringLiteral("selection"));
        request.selection = SubtitleSelection{s.optionalString("primary"), s.optionalString("secondary")};
    }
    if (const auto range = json.object().value("range"); range.isArray()) {
        const QJsonArray bounds = range.toArray();
        // An array must hold exactly two numbers: [12.5, 40] becomes the range from 12.5 to 40,
        // while [12.5] or ["0", 40] is refused.
        if (bounds.size() != 2 || !bounds.at(0).isDouble() || !bounds.at(1).isDouble())
            throw invalid(QStringLiteral("range"));
        request.range = TimeRange{bounds.at(0).toDouble(), bounds.at(1).toDouble()};
    }
    // A missing key takes the default named here, but a name that cannot be parsed is an error.
    // The three are checked together, so the message lists all three keys.
    const auto quality = parseRaw<ExportQuality>(json.optionalString("quality").value_or("p1080"));
    const auto encoder = parseRaw<VideoEncoder>(json.optionalString("encoder").value_or("x264"));
    const auto subtitles = parseRaw<SubtitleDelivery>(json.optionalString("subtitles").value_or("burnIn"));
    if (!quality || !encoder || !subtitles)
        throw invalid(QStringLiteral("quality / encoder / subtitles"));
    request.quality = *quality;
    request.encoder = *encoder;
    request.subtitles = *subtitles;
    // The frame as a whole is optional, but once given it needs both ratio and fill. Only center
    // has a default, 0.5.
    if (const auto frame = json.object().value("frame"); frame.isObject()) {
        const RecordReader f(frame.toObject(), QStringLiteral("frame"));
        const auto ratio = parseRaw<FrameRatio>(f.string("ratio"));
        const auto fill = parseRaw<FrameFill>(f.string("fill"));
        if (!ratio || !fill)
            throw invalid(QStringLiteral("frame"));
        request.frame = OutputFrame{*ratio, *fill, f.optionalNumber("center").value_or(0.5)};
    }
    // The key is tested first so that a request without a style keeps the default of
    // ExportRequest.
    if (json.has("style"))
        request.style = SubtitleStyle::fromJson(json.object().value("style"));
    request.watermark = json.optionalBoolean("watermark").value_or(false);
    request.followsSpeaker = json.optionalBoolean("followsSpeaker").value_or(false);
    return request;
}

const RegisterCommand pipelineRender({{"pipeline", "render"},
    "pipeline render FILM-ID --library LIB --request REQUEST.json", AppKind::Gui, [](CommandContext &context) {
        const QString library = requiredOption(context, QStringLiteral("library"));
        // The request file and the film ID are checked before the rig is built, so a mistake in
        // either ends the command without opening the library.
        const ExportRequest request = readExportRequest(requiredOption(context, QStringLiteral("request")));
        const std::optional<QUuid> id = RecordJson::parseUuid(context.arg(0));
        if (!id)
            throw AppError(QStringLiteral("影片编号无效：%1").arg(context.arg(0)), QStringLiteral("usage"));
        PipelineRig rig(library);
        const MediaItem::Ptr item = rig.library.item(*id);
        if (!item)
            throw AppError(QStringLiteral("资料库里没有这部影片：%1").arg(context.arg(0)), QStringLiteral("usage"));
        // Render carries only the request, so the film is named by the ID passed to the job. The
        // film's title serves as the job's title, where a download uses its URL.
        auto job = std::make_shared<PipelineJob>(item->title(), QList<PipelineStep>{steps::Render{request}}, item->id());
        return runJob(context, rig, job);
    }});

} // namespace
} // namespace pelkoctl
