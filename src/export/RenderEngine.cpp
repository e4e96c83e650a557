/*
 * Renders an export from checks to finished file. The render method refuses bad input at once,
 * then runRender probes the source if needed, prepares the speaker, watermark and subtitle files
 * in a temporary folder, waits for its turn at the gate and runs ffmpeg there. RenderLayout::make
 * turns request and facts into the filter plan, cues and canvas, and also serves the planned
 * arguments. ffmpeg writes to a hidden file beside the output, which is renamed into place only
 * after success; a sidecar follows.
 */
#include "export/RenderEngine.h"

#include "platform/TemporaryWorkFolder.h"
#include "async/MainThread.h"
#include "common/AtomicWrite.h"
#include "common/FileSystemError.h"
#include "export/CascadePersonDetector.h"
#include "export/ExportError.h"
#include "export/RenderFontConfig.h"
#include "model/ASSWriter.h"
#include "model/SRTCodec.h"
#include "model/SubtitleComposer.h"
#include "platform/AppDirectories.h"
#include "platform/LeftoverJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace pelko {
namespace {

// A URL without a scheme is taken as a plain path. Any other non-file URL gives an empty string,
// which validate refuses as an output and sidecarPath treats as not set.
QString localPathOf(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme().isEmpty())
        return url.path();
    return {};
}

QString outputPathOf(const ExportRequest &request)
{
    return localPathOf(request.output);
}

double renderDuration(const RenderInput &input, const SourceFacts &facts)
{
    // The probed duration wins over the stored one. 0 means that neither is usable, and callers
    // then skip clamping or progress.
    if (facts.duration > 0 && std::isfinite(facts.duration))
        return facts.duration;
    return std::isfinite(input.storedDuration) && input.storedDuration > 0 ? input.storedDuration : 0;
}

// Removes the unfinished output in every outcome.
struct RenderLeftovers {
    // Empty means there is nothing to remove. Copying is off because two owners would both delete
    // the file.
    QString partialOutput;
    RenderLeftovers() = default;
    RenderLeftovers(const RenderLeftovers &) = delete;
    RenderLeftovers &operator=(const RenderLeftovers &) = delete;
    ~RenderLeftovers()
    {
        if (!partialOutput.isEmpty()) {
            // The file goes before its journal entry, so a process that dies between the two steps
            // still leaves a record of it.
            QFile::remove(partialOutput);
            LeftoverJournal::forget(partialOutput);
        }
    }
};

// The longest file name the file systems we write to take, in bytes.
constexpr qsizetype maximumNameBytes = 255;

// At most `bytes` bytes of `text` in UTF-8, cut between characters.
QByteArray leadingBytes(const QString &text, qsizetype bytes)
{
    QByteArray kept;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one step of two units, since half a pair has no valid UTF-8
        // form.
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray next = text.mid(i, step).toUtf8();
        // Stops at the first character that does not fit, even if a later one would: with 3 bytes
        // allowed, "éé" keeps one "é" of 2 bytes.
        if (kept.size() + next.size() > bytes)
            break;
        kept += next;
        i += step;
    }
    return kept;
}

// A new empty file beside the output, with the output's extension so that FFmpeg picks the
// same container. Its name fits whatever the output's name is: the stem is shortened to leave
// room for the marks of a temporary file.
QString makePartialOutput(const QString &outputPath)
{
    const QFileInfo info(outputPath);
    QString suffix = info.suffix().isEmpty() ? QStringLiteral("mp4") : info.suffix();
    // The same 14 bytes the name pattern below adds around stem and extension; the two must change
    // together. With "mp4" the stem may take 255 − 14 − 3 = 238 bytes.
    const QByteArray marks = QByteArrayLiteral(".-XXXXXX.part.");
    // An extension too long to fit beside the marks would make the room for the stem negative, so
    // it is replaced.
    if (marks.size() + suffix.toUtf8().size() > maximumNameBytes)
        suffix = QStringLiteral("mp4");
    const QByteArray stem = leadingBytes(info.completeBaseName(), maximumNameBytes - marks.size() - suffix.toUtf8().size());
    // Both values go into one arg call, which replaces in a single pass; with two calls a "%2"
    // inside the stem would be replaced as well.
    const QString name = QStringLiteral(".%1-XXXXXX.part.%2").arg(QString::fromUtf8(stem), suffix);
    // Noted before it is made, so that a start after a run that died removes it. The user
    // knows the output's name, not the hidden one.
    try {
        return LeftoverJournal::createFile(info.dir().filePath(name), 0666);
    } catch (const FileSystemError &error) {
        throw FileSystemError::cannotWrite(outputPath, error.detail());
    }
}

PersonDetectorFactory detectorFactory(const RenderHooks &hooks)
{
    if (hooks.makeDetector)
        return hooks.makeDetector;
    return []() -> std::unique_ptr<PersonDetector> { return std::make_unique<CascadePersonDetector>(); };
}

} // namespace

RenderLayout RenderLayout::make(const RenderInput &input, const SourceFacts &facts, bool followFileWritten)
{
    const ExportRequest &request = input.request;
    RenderLayout layout;
    // The style arranges the whole cue list first and the range is cut from the result. Neither
    // step uses the facts, which lets render test for empty cues before any probe.
    layout.cues = request.style.arrange(input.cues);
    if (request.range)
        layout.cues = SubtitleComposer::trim(layout.cues, request.range->lower, request.range->upper);
    layout.progressDuration = request.range ? request.range->length() : renderDuration(input, facts);

    RenderPlanInputs plan;
    plan.sourceSize = facts.displaySize;
    plan.frame = request.frame;
    plan.cap = qualityCap(request.quality);
    if (request.subtitles == SubtitleDelivery::BurnIn)
        plan.subtitlesFile = RenderEngine::subtitlesFileName;
    // Set only when the command file exists, or is assumed to for planned arguments, since ffmpeg
    // fails on a filter file it cannot open.
    if (followFileWritten)
        plan.sendcmdFile = SpeakerFollowing::commandFileName;
    plan.fontsDirectory = SubtitleStyle::systemFontsDirectory();
    layout.plan = RenderPlan::make(plan);

    // The watermark's geometry depends on the output size, which only a finished plan knows. The
    // plan is therefore made once without it and again with it. A portrait crop to 606 × 1080 is
    // measured by its short side of 606.
    if (request.watermark) {
        const PixelSize base = layout.plan.outputSize.value_or(facts.displaySize.value_or(PixelSize{1920, 1080}));
        const WatermarkGeometry geometry =
            WatermarkGeometry::forShortSide(double(std::min(base.width, base.height)));
        layout.watermark = geometry;
        layout.watermarkShortSide = double(std::min(base.width, base.height));
        plan.watermark = WatermarkPlacement{RenderEngine::watermarkFileName, geometry.right, geometry.bottom};
        layout.plan = RenderPlan::make(plan);
    }
    layout.assCanvas = layout.plan.outputSize ? layout.plan.outputSize : facts.displaySize;
    layout.style = request.style;
    // Burnt-in subtitles are lifted clear of the watermark; taking the larger value keeps a margin
    // that is already higher. Only the layout's copy of the style changes, not the request.
    if (layout.watermark && request.subtitles == SubtitleDelivery::BurnIn) {
        const PixelSize canvas = layout.assCanvas.value_or(PixelSize{1920, 1080});
        layout.style.marginVertical = std::max(
            layout.style.marginVertical, WatermarkLabel::subtitleClearance(double(canvas.width), double(canvas.height)));
    }
    return layout;
}

bool RenderEngine::isSameFile(const QString &a, const QString &b)
{
    // Canonical paths resolve symbolic links and are empty for a file that does not exist, so two
    // missing files do not count as the same.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    if (!canonicalA.isEmpty() && canonicalA == canonicalB)
        return true;
    struct stat first {};
    struct stat second {};
    // Device and inode also match hard links, whose paths differ. An output that does not exist
    // yet fails stat and counts as different.
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

QString RenderEngine::sidecarPath(const QString &outputPath)
{
    const QFileInfo info(outputPath);
    if (info.suffix().isEmpty())
        return outputPath + QStringLiteral(".srt");
    // Only the last extension is replaced: "clip.v2.mp4" gives "clip.v2.srt".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".srt"));
}

QString RenderEngine::sidecarPath(const ExportRequest &request)
{
    if (const QString path = localPathOf(request.sidecar); !path.isEmpty())
        return path;
    return sidecarPath(outputPathOf(request));
}

void RenderEngine::validate(const RenderInput &input)
{
    const ExportRequest &request = input.request;
    if (input.sourcePath.isEmpty() || !QFileInfo(input.sourcePath).isFile())
        throw ExportError::videoMissing();
    const QString output = outputPathOf(request);
    if (output.isEmpty() || QFileInfo(output).isDir())
        throw ExportError::noOutput();
    if (isSameFile(input.sourcePath, output))
        throw ExportError::outputIsSource();
    if (request.range) {
        const auto &range = *request.range;
        // Equal bounds pass here and are refused later by validateLength, which knows the frame
        // rate.
        if (!std::isfinite(range.lower) || !std::isfinite(range.upper) || range.upper < range.lower)
            throw ExportError::invalidRange();
    }
}

void RenderEngine::validateLength(const RenderInput &input, const SourceFacts &facts)
{
    if (!input.request.range)
        return;
    const double rate = facts.frameRate > 0 && std::isfinite(facts.frameRate) ? facts.frameRate : 30;
    const double duration = renderDuration(input, facts);
    double upper = input.request.range->upper;
    // An unknown duration of 0 must not clamp the range, or every range would be too short.
    if (duration > 0)
        upper = std::min(upper, duration);
    const double length = upper - std::max(input.request.range->lower, 0.0);
    // At least one frame must remain inside the film. With a 10 s film at 25 frames a second, 9.99
    // to 12 leaves 0.01 s, less than 0.04, and is refused. The negated form also refuses
    // not-a-number.
    if (!(length >= 1 / rate))
        throw ExportError::rangeTooShort();
}

QStringList RenderEngine::plannedArguments(const RenderInput &input, const SourceFacts &facts,
                                           const EncoderChoice &encoder)
{
    // Nothing is written here, so the command file is assumed to exist whenever following is
    // possible. The result names the real output, while a render gives ffmpeg the temporary name.
    const RenderLayout layout = RenderLayout::make(input, facts, input.request.canFollowSpeaker(facts.displaySize));
    return RenderArguments::build(input.sourcePath, input.request.range, layout.plan.filter, encoder,
                                  outputPathOf(input.request));
}

namespace {

// The shared pointers are taken by value, so the coroutine's frame keeps input and hooks alive
// across every suspension; the references below depend on that.
Task<RenderResult> runRender(std::shared_ptr<const RenderInput> shared, ProgressCallback progress, CancelToken token,
                               std::shared_ptr<const RenderHooks> sharedHooks)
{
    const RenderInput &input = *shared;
    const RenderHooks &hooks = *sharedHooks;
    const ExportRequest &request = input.request;
    const QString outputPath = outputPathOf(request);

    SourceFacts facts;
    // Facts that came with the input had their length checked in render; probed ones are checked
    // here, as soon as they are known.
    if (input.facts) {
        facts = *input.facts;
    } else {
        const QString source = input.sourcePath;
        facts = co_await runOnWorker([source] { return probeSource(source); });
        token.throwIfCancelled();
        RenderEngine::validateLength(input, facts);
    }

    // Must live until ffmpeg has ended, because the filters read their files from this folder.
    const TemporaryWorkFolder work;
    const QString workFolder = work.path();
    RenderLeftovers leftovers;
    const FFmpegClient ffmpeg(input.ffmpegPath);

    bool followFileWritten = false;
    // The dereferences below need this condition to imply a display size, a frame with a real
    // ratio and a target narrow enough for cropWindow to return a window.
    if (request.canFollowSpeaker(facts.displaySize)) {
        const auto window = OutputFrame::cropWindow(double(facts.displaySize->width),
                                                    double(facts.displaySize->height),
                                                    *ratioValue(request.frame->ratio));
        SpeakerFollowingInput follow;
        follow.source = input.sourcePath;
        // Clamped like the -ss argument, which writes a negative start as 0, so the sampled frames
        // and the rendered ones begin at the same point.
        follow.start = request.range ? std::max(request.range->lower, 0.0) : 0;
        follow.duration = request.range ? request.range->length() : renderDuration(input, facts);
        follow.window = *window;
        follow.displayWidth = double(facts.displaySize->width);
        follow.frameCenter = OutputFrame::clampCenter(request.frame->center);
        follow.workFolder = workFolder;
        const auto written = co_await SpeakerFollowing::writeCommands(ffmpeg, follow, detectorFactory(hooks), token);
        // Without a command file the layout simply has no sendcmd part and the crop stays fixed at
        // the frame's center.
        followFileWritten = written.has_value();
        token.throwIfCancelled();
    }

    const RenderLayout layout = RenderLayout::make(input, facts, followFileWritten);
    // The picture must be in the work folder under this exact name before ffmpeg starts, since the
    // plan refers to it by name only.
    if (layout.watermark)
        WatermarkLabel::renderPNG(QDir(workFolder).filePath(RenderEngine::watermarkFileName), layout.watermarkShortSide);

    EnvironmentOverrides environment;
    if (request.subtitles == SubtitleDelivery::BurnIn) {
        std::optional<QSizeF> canvas;
        // An unknown canvas is passed on as absent, not replaced by a default size.
        if (layout.assCanvas)
            canvas = QSizeF(double(layout.assCanvas->width), double(layout.assCanvas->height));
        writeFileAtomically(QDir(workFolder).filePath(RenderEngine::subtitlesFileName),
                            makeASSDocument(layout.cues, layout.style, canvas).toUtf8());
        const QString fontConfig = RenderFontConfig::write(
            workFolder, {request.style.translation.fontName, request.style.original.fontName});
        // Set for this child process alone, so that the burnt-in text finds its fonts through the
        // configuration written in the work folder.
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), fontConfig);
    }

    if (hooks.onQueued)
        hooks.onQueued();
    // Declared outside the block so that the permit is held until the coroutine ends, through the
    // rename and the sidecar. All preparation above happens before waiting for it.
    std::optional<AsyncSemaphore::Permit> permit;
    if (hooks.gate) {
        auto acquiring = hooks.gate->acquire(token);
        permit.emplace(co_await std::move(acquiring));
    }
    // The wait may have been long, so a cancelled job stops here before it probes a device or
    // creates a file.
    token.throwIfCancelled();

    const EncoderChoice encoder = co_await runOnWorker([codec = request.encoder] { return chooseEncoder(codec); });
    // Made only after the permit is obtained, so a waiting job leaves no hidden file beside the
    // output. Storing the path in leftovers at once means any later exception removes it.
    leftovers.partialOutput = makePartialOutput(outputPath);
    const QStringList arguments = RenderArguments::build(input.sourcePath, request.range, layout.plan.filter,
                                                         encoder, leftovers.partialOutput);
    if (hooks.onStarted)
        hooks.onStarted();
    // The work folder is the current directory, which is why the filters can use bare file names.
    co_await ffmpeg.run(arguments, workFolder, layout.progressDuration, progress, token, environment);
    // A cancel that arrives as ffmpeg finishes must not replace an existing output.
    token.throwIfCancelled();

    // The temporary file is in the output's own folder, so the rename stays on one file system and
    // replaces an older output in a single step.
    if (std::rename(QFile::encodeName(leftovers.partialOutput).constData(), QFile::encodeName(outputPath).constData()) != 0)
        throw FileSystemError::cannotMove(leftovers.partialOutput, outputPath, QString::fromLocal8Bit(std::strerror(errno)));
    LeftoverJournal::forget(leftovers.partialOutput);
    // Turns off the destructor's cleanup, as the file now carries the output's name and the old
    // path no longer belongs to this run.
    leftovers.partialOutput.clear();

    RenderResult result;
    result.outputPath = outputPath;
    result.encoderName = encoder.encoderName();
    // The video is already in place, so a failed sidecar is reported in the result and does not
    // fail the render. Without cues no sidecar is written.
    if (request.subtitles == SubtitleDelivery::Sidecar && !layout.cues.isEmpty()) {
        const QString sidecar = RenderEngine::sidecarPath(request);
        try {
            writeFileAtomically(sidecar, SRTCodec::write(SubtitleComposer::bilingualCues(layout.cues)).toUtf8());
            result.sidecarPath = sidecar;
        } catch (const AppError &error) {
            result.sidecarError = error.userMessage();
        }
    }
    co_return result;
}


} // namespace

// Everything that can be refused is checked here, before any coroutine frame exists.
Task<RenderResult> RenderEngine::render(RenderInput input, ProgressCallback progress, CancelToken token,
                                        RenderHooks hooks)
{
    token.throwIfCancelled();
    validate(input);
    // Empty facts are enough here because only the cues are looked at, and those depend on the
    // request alone.
    if (input.request.subtitles == SubtitleDelivery::BurnIn
        && RenderLayout::make(input, SourceFacts{}, false).cues.isEmpty())
        throw ExportError::noSubtitlesToBurn();
    if (input.facts)
        validateLength(input, *input.facts);
    // The moves come last because the checks above still read the input.
    return runRender(std::make_shared<const RenderInput>(std::move(input)), std::move(progress), std::move(token),
                     std::make_shared<const RenderHooks>(std::move(hooks)));
}

} // namespace pelko
