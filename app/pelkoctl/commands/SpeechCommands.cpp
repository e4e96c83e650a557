// Subcommands over speech recognition: the model catalogue and store, audio extraction, the
// line breaker and the two transcribers.
#include "CommandRegistry.h"

#include "async/BlockingWait.h"
#include "async/MainThread.h"
#include "model/SubtitleCue.h"
#include "platform/AppDirectories.h"
#include "process/ToolDiscovery.h"
#include "settings/MachineFacts.h"
#include "speech/AudioExtraction.h"
#include "speech/ModelFileFormat.h"
#include "speech/MossTranscriber.h"
#include "speech/SpeechConstants.h"
#include "speech/SpeechModelStore.h"
#include "speech/SubtitleSegmenter.h"
#include "speech/WhisperTranscriber.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace pelkoctl {
namespace {

using namespace pelko;

// The setting "huggingFaceEndpoint" as stored, else the public hub; PELKO_HUGGINGFACE_ENDPOINT
// or --endpoint override it.
QString endpointSetting(CommandContext &context)
{
    // The sources are tried from the most specific to the most general, and the first hit returns.
    // The option is taken before anything else, so it is gone from the arguments even if a later
    // source would have done.
    if (const auto option = context.takeOption("endpoint"))
        return *option;
    // A variable that is set but empty counts as not set, and the search goes on to the settings
    // file.
    if (const QByteArray variable = qgetenv("PELKO_HUGGINGFACE_ENDPOINT"); !variable.isEmpty())
        return QString::fromUtf8(variable);
    QFile settings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Pelko/settings.json");
    // A file that cannot be opened, broken JSON, a missing key and a value that is not a string
    // all end the same way: the stored text is empty and the default endpoint is used.
    if (settings.open(QIODevice::ReadOnly)) {
        const QString stored = QJsonDocument::fromJson(settings.readAll()).object().value("huggingFaceEndpoint").toString();
        if (!stored.isEmpty())
            return stored;
    }
    return SpeechConstants::defaultHubEndpoint();
}

// Passes no custom path, so the one in the settings has no effect on the speech commands. If
// nothing is found, the bare name is returned and the lookup is left to whoever starts the
// program.
QString ffmpegPath()
{
    return ToolDiscovery::resolvePath(ExternalTool::FFmpeg, QString()).value_or(QStringLiteral("ffmpeg"));
}

// Speakers are matched to cues by position. With three cues and two speakers the third cue has no
// "speaker" key, and without a speaker list no cue has one.
QJsonArray cuesJson(const QList<SubtitleCue> &cues, const std::optional<QList<qint64>> &speakers = {})
{
    QJsonArray array;
    for (qsizetype k = 0; k < cues.size(); ++k) {
        QJsonObject cue{{"id", cues[k].id}, {"start", cues[k].start}, {"end", cues[k].end}, {"text", cues[k].text}};
        if (speakers && k < speakers->size())
            cue.insert("speaker", speakers->at(k));
        array.append(cue);
    }
    return array;
}

// Progress goes through printError so that it stays apart from the result, which the commands
// write with print or printJson. A fraction of 0.5 prints as "progress 0.500".
void printProgress(CommandContext &context, double fraction)
{
    context.printError(QStringLiteral("progress %1").arg(fraction, 0, 'f', 3));
}

const RegisterCommand modelsList({{"models", "list"}, "models list", AppKind::Core, [](CommandContext &context) {
    // Listing downloads nothing, so the store gets no callbacks here, unlike in modelsDownload,
    // which supplies the endpoint.
    SpeechModelStore store({}, AppDirectories::modelsFolder());
    // Comes before installedModelIDs and partialBytes are read, since the list below reports the
    // state the store holds at that moment.
    store.refresh();
    QJsonArray list;
    for (const SpeechModel &model : SpeechModel::all())
        list.append(QJsonObject{{"id", model.id},
                                {"engine", rawValue(model.engine)},
                                {"installed", store.installedModelIDs().contains(model.id)},
                                {"partialBytes", store.partialBytes().value(model.id, 0)}});
    context.printJson(list);
    return 0;
}});

const RegisterCommand modelsDownload({{"models", "download"}, "models download ID [--endpoint URL]", AppKind::Core,
    [](CommandContext &context) {
        // Resolved before the model ID is read: this takes --endpoint out of the arguments, so the
        // ID is found at position 0 even when the option comes before it.
        const QString endpoint = endpointSetting(context);
        const auto model = SpeechModel::model(context.arg(0));
        if (!model)
            throw AppError(QStringLiteral("没有这个语音模型：%1").arg(context.arg(0)));
        SpeechModelStore store({[endpoint] { return endpoint; }, {}, {}}, AppDirectories::modelsFolder());
        store.refresh();
        // Only while the download runs: its end removes the state, which says nothing.
        std::optional<SpeechModelStore::DownloadState> printed;
        // The signal tells that something changed but not what, so the state of this model is
        // looked up and compared with the one printed last. A repeated signal with the same
        // numbers prints nothing.
        QObject::connect(&store, &SpeechModelStore::downloadsChanged, &store, [&] {
            const auto state = store.downloads().constFind(model->id);
            if (state == store.downloads().constEnd() || printed == *state)
                return;
            printed = *state;
            context.printError(QStringLiteral("received %1 of %2").arg(state->received).arg(state->expected));
        });
        // The cancel callback may run outside the main thread, so it posts the call instead of
        // touching the store directly. The registration is kept in a variable so that it lasts
        // through the wait below, and being declared after the store it is destroyed before it.
        const CancelRegistration interrupt = context.interruptToken().onCancel([&store, model] {
            postToMainThread([&store, model] { store.cancelDownload(*model); });
        });
        // False covers both a failure and a cancelled download. A failure leaves its text in
        // lastError; when there is none, the message says the download was cancelled.
        const bool installed = blockingWait(store.ensureInstalled(*model));
        if (!installed)
            throw AppError(store.lastError().value_or(QStringLiteral("下载已取消")));
        context.print(store.filePath(*model));
        return 0;
    }});

const RegisterCommand extractAudio({{"extract-audio"}, "extract-audio VIDEO OUT.f32 [--duration SECONDS]", AppKind::Core,
    [](CommandContext &context) {
        // Taken before the positions are read, so that the two paths are arguments 0 and 1.
        // Without the option the duration is 0, and text that is not a number gives 0 as well.
        const double duration = context.takeOption("duration").value_or("0").toDouble();
        if (context.arg(0).isEmpty() || context.arg(1).isEmpty())
            throw AppError(QStringLiteral("用法：extract-audio VIDEO OUT.f32"));
        blockingWait(AudioExtraction::extract(ffmpegPath(), context.arg(0), context.arg(1), duration,
                                              [&context](double f) { printProgress(context, f); },
                                              context.interruptToken()));
        // The count comes from reading the written file back, so it shows what really landed on
        // disk.
        context.print(QString::number(AudioExtraction::loadSamples(context.arg(1)).size()));
        return 0;
    }});

// [{"start": 10, "end": 16.4, "pieces": [{"text": " Today", "time": 10}, …]}, …] → cues.
const RegisterCommand segment({{"segment"}, "segment LANG < SEGMENTS.json", AppKind::Core, [](CommandContext &context) {
    const QJsonDocument document = QJsonDocument::fromJson(context.readStandardInput());
    if (!document.isArray())
        throw AppError(QStringLiteral("标准输入不是 JSON 数组"));
    QList<TimedSegment> segments;
    // Elements are read leniently: one that is not an object turns into a segment from 0 to 0
    // without pieces, and a missing start or end reads as 0. Just the outer array is required.
    for (const QJsonValue value : document.array()) {
        const QJsonObject object = value.toObject();
        TimedSegment segment{object.value("start").toDouble(), object.value("end").toDouble(), {}};
        for (const QJsonValue piece : object.value("pieces").toArray()) {
            const QJsonObject p = piece.toObject();
            // A time counts when it is a JSON number. A missing one, or the string "10", becomes
            // an empty optional and not 0, which would place the piece at the very start.
            segment.pieces.append({p.value("text").toString(),
                                   p.value("time").isDouble() ? std::optional<double>(p.value("time").toDouble()) : std::nullopt});
        }
        segments.append(segment);
    }
    const QString language = context.arg(0);
    // An empty language argument is passed as no language at all, not as an empty code.
    context.printJson(cuesJson(SubtitleSegmenter::segment(
        segments, language.isEmpty() ? std::nullopt : std::optional<QString>(language))));
    return 0;
}});

const RegisterCommand transcribe({{"transcribe"},
    "transcribe VIDEO --model ID [--language CODE] [--smart] [--threads N] [--duration SECONDS]", AppKind::Core,
    [](CommandContext &context) {
        // The options are taken here, before the video path is read as argument 0 further down, so
        // they may stand before or after it.
        const QString modelID = context.takeOption("model").value_or(QString());
        const QString language = context.takeOption("language").value_or("auto");
        // The program's own default; the helper limits any count to the machine's cores.
        const int threads = context.takeOption("threads").value_or(QString::number(defaultWhisperThreads())).toInt();
        const double duration = context.takeOption("duration").value_or("0").toDouble();
        const bool smart = context.takeFlag("smart");
        const auto model = SpeechModel::model(modelID);
        if (!model)
            throw AppError(QStringLiteral("没有这个语音模型：%1").arg(modelID));
        const QString path = AppDirectories::modelsFolder() + '/' + model->fileName();
        // Checks the file against the format of the model's engine before any work starts. A model
        // that is not there is an error; this command does not download it.
        if (!ModelFileFormat::isUsableModelFile(path, model->engine))
            throw AppError(QStringLiteral("语音模型 %1 尚未下载").arg(model->name));
        auto progress = [&context](double f) { printProgress(context, f); };
        // Declared outside the branches so that both engines share the same output code below.
        TranscriptionResult result;
        // The Moss branch takes no thread count and no line break setting, so --threads and
        // --smart take effect just with Whisper models.
        if (model->engine == SpeechModel::Engine::Moss) {
            MossTranscriber moss;
            moss.ffmpeg = ffmpegPath();
            moss.model = path;
            moss.language = language;
            result = blockingWait(moss.transcribe(context.arg(0), duration, progress, context.interruptToken()));
        } else {
            WhisperTranscriber whisper;
            whisper.ffmpeg = ffmpegPath();
            whisper.model = path;
            whisper.language = language;
            whisper.threads = threads;
            whisper.smartLineBreaks = smart;
            whisper.modelID = model->id;
            // The transcriber is local to this branch, so the wait must finish here, before it is
            // destroyed.
            result = blockingWait(whisper.transcribe(context.arg(0), duration, progress, context.interruptToken()));
        }
        // The language goes through printError, which leaves the JSON of the cues as the whole
        // result.
        if (result.language)
            context.printError(QStringLiteral("language %1").arg(*result.language));
        context.printJson(cuesJson(result.cues, result.speakers));
        return 0;
    }});

} // namespace
} // namespace pelkoctl
