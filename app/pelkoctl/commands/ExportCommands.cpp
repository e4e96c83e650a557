// Subcommands over the export engine: the FFmpeg arguments of a render, a real render, and
// FCPXML timelines.
#include "CommandRegistry.h"

#include "async/BlockingWait.h"
#include "export/ExportError.h"
#include "export/FCPXMLWriter.h"
#include "export/FFmpegClient.h"
#include "export/RenderEngine.h"
#include "export/SourceProbe.h"
#include "platform/LeftoverJournal.h"
#include "model/Clip.h"
#include "common/RecordJson.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>

namespace pelkoctl {
namespace {

using namespace pelko;

// Does not return, which is what lets parsed() dereference its optional after the check.
[[noreturn]] void invalid(const QString &what)
{
    throw AppError(QStringLiteral("请求文件无效：%1").arg(what), QStringLiteral("invalid_request"));
}

// Turns a name that parseRaw did not recognise into an error that names the field `what`.
template <typename T>
T parsed(const std::optional<T> &value, const QString &what)
{
    if (!value)
        invalid(what);
    return *value;
}

QList<ComposedCue> readCues(const QJsonArray &array)
{
    QList<ComposedCue> cues;
    for (const QJsonValue &value : array) {
        // One bad entry fails the whole request; skipping it would render a film with a subtitle
        // silently missing.
        if (!value.isObject())
            invalid(QStringLiteral("cues"));
        const RecordReader cue(value.toObject(), QStringLiteral("cue"));
        cues << ComposedCue{cue.number("start"), cue.number("end"), cue.string("primary"),
                            cue.optionalString("secondary"), cue.optionalInteger("speaker")};
    }
    return cues;
}

// The request file: source, output, range, quality, encoder, frame, subtitles, cues, style,
// watermark, followsSpeaker.
RenderInput readRequest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取请求文件：%1").arg(path), QStringLiteral("invalid_request"));
    const RecordReader json(RecordJson::decodeObject(file.readAll()), QStringLiteral("request"));

    RenderInput input;
    input.sourcePath = json.string("source");
    ExportRequest &request = input.request;
    // A relative output is resolved against the working directory before it becomes a URL:
    // "out/a.mp4" run from /work names /work/out/a.mp4. The source path above is passed on as
    // written.
    request.output = QUrl::fromLocalFile(QFileInfo(json.string("output")).absoluteFilePath());
    // An absent or null range leaves the request's default. [12.5, 40] becomes TimeRange{12.5,
    // 40}, and any other shape is an error. Only the count and the type are checked here, not the
    // order of the bounds.
    if (const auto range = json.object().value("range"); range.isArray()) {
        const QJsonArray bounds = range.toArray();
        if (bounds.size() != 2 || !bounds.at(0).isDouble() || !bounds.at(1).isDouble())
            invalid(QStringLiteral("range"));
        request.range = TimeRange{bounds.at(0).toDouble(), bounds.at(1).toDouble()};
    } else if (!range.isNull() && !range.isUndefined()) {
        invalid(QStringLiteral("range"));
    }
    // The default stands in for an absent name only. No "quality" means p1080, while a name that
    // parseRaw does not know is refused by parsed() and never replaced by the default.
    request.quality = parsed(parseRaw<ExportQuality>(json.optionalString("quality").value_or("p1080")), "quality");
    request.encoder = parsed(parseRaw<VideoEncoder>(json.optionalString("encoder").value_or("videoToolbox")), "encoder");
    request.subtitles =
        parsed(parseRaw<SubtitleDelivery>(json.optionalString("subtitles").value_or("burnIn")), "subtitles");
    // Follows the same rule as the range: absent or null keeps the default, and anything else that
    // is no object is an error. Inside the object only "center" has a fallback, 0.5.
    if (const auto frame = json.object().value("frame"); frame.isObject()) {
        const RecordReader f(frame.toObject(), QStringLiteral("frame"));
        request.frame = OutputFrame{parsed(parseRaw<FrameRatio>(f.string("ratio")), "frame.ratio"),
                                    parsed(parseRaw<FrameFill>(f.string("fill")), "frame.fill"),
                                    f.optionalNumber("center").value_or(0.5)};
    } else if (!frame.isNull() && !frame.isUndefined()) {
        invalid(QStringLiteral("frame"));
    }
    if (json.has("style"))
        request.style = SubtitleStyle::fromJson(json.object().value("style"));
    request.watermark = json.optionalBoolean("watermark").value_or(false);
    request.followsSpeaker = json.optionalBoolean("followsSpeaker").value_or(false);
    input.cues = readCues(json.optionalArray("cues").value_or(QJsonArray{}));

    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // The environment variable wins over the ffmpeg found on PATH. The fallback applies only when
    // the variable is not set: one set to an empty text gives an empty path. If neither exists,
    // the path is empty too.
    input.ffmpegPath = qEnvironmentVariable("PELKO_FFMPEG", ffmpeg);
    return input;
}

QString requestPath(CommandContext &context)
{
    const auto path = context.takeOption(QStringLiteral("request"));
    if (!path)
        throw AppError(QStringLiteral("缺少 --request 参数"), QStringLiteral("usage"));
    return *path;
}

// Plans a render without running it: the request is validated, the source probed and the arguments
// printed one per line, without shell quoting.
const RegisterCommand renderArgs({{"render-args"}, "render-args --request REQUEST.json", AppKind::Core,
    [](CommandContext &context) {
        const RenderInput input = readRequest(requestPath(context));
        RenderEngine::validate(input);
        const SourceFacts facts = probeSource(input.sourcePath);
        const QStringList arguments = FFmpegClient::fixedArguments()
            + RenderEngine::plannedArguments(input, facts, chooseEncoder(input.request.encoder));
        for (const QString &argument : arguments)
            context.print(argument);
        return 0;
    }});

const RegisterCommand render({{"render"}, "render --request REQUEST.json", AppKind::Gui,
    [](CommandContext &context) {
        // As the program does at its start: what a render that was killed left goes first.
        LeftoverJournal::removeLeftoversOfEndedRuns();
        const RenderInput input = readRequest(requestPath(context));
        // Starts below zero so that the first report is printed even when it is 0.
        double shown = -1;
        const RenderResult result = blockingWait(RenderEngine::render(
            input,
            [&](double fraction) {
                // Prints in steps of at least a hundredth: after 0.500, a report of 0.505 is held
                // back and 0.511 is shown. The second condition lets the end through when the last
                // step was smaller, as from 0.995 to 1, and prints it only once.
                if (fraction - shown >= 0.01 || (fraction >= 1 && shown < 1)) {
                    shown = fraction;
                    context.print(QString::number(fraction, 'f', 3));
                }
            },
            context.interruptToken()));
        QJsonObject json{{"output", result.outputPath}, {"encoder", result.encoderName}};
        if (result.sidecarPath)
            json.insert("sidecar", *result.sidecarPath);
        // A sidecar error does not fail the command: it is reported beside the finished output,
        // and the status stays 0.
        if (result.sidecarError)
            json.insert("sidecarError", *result.sidecarError);
        context.printJson(json);
        return 0;
    }});

// {"title", "video" (path or URL), "width", "height", "frameRate", "duration", "clips": [Clip…]}
const RegisterCommand fcpxml({{"fcpxml"}, "fcpxml < FILM.json", AppKind::Core,
    [](CommandContext &context) {
        const RecordReader json(RecordJson::decodeObject(context.readStandardInput()), QStringLiteral("film"));
        FCPXMLWriter::Source source;
        source.title = json.string("title");
        const QString video = json.string("video");
        // Only a text containing "://" is taken as a URL; anything else is a local path, so its
        // special characters are not read as URL syntax.
        source.video = video.contains(QStringLiteral("://")) ? QUrl(video) : QUrl::fromLocalFile(video);
        // An absent size counts as 1920 by 1080, while an absent frame rate or duration reaches
        // the writer as 0.
        source.width = json.optionalNumber("width").value_or(1920);
        source.height = json.optionalNumber("height").value_or(1080);
        source.frameRate = json.optionalNumber("frameRate").value_or(0);
        source.duration = json.optionalNumber("duration").value_or(0);
        QList<Clip> clips;
        // An entry that is no object becomes an empty one, so Clip::fromJson decides what happens
        // to it.
        for (const QJsonValue &clip : json.optionalArray("clips").value_or(QJsonArray{}))
            clips << Clip::fromJson(clip.toObject());
        // Written straight to the stream, because print() would add a line break after the
        // document.
        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        out.write(FCPXMLWriter::write(source, clips).toUtf8());
        return 0;
    }});

} // namespace
} // namespace pelkoctl
