/*
 * Holds the rules of the step rail: which steps a source has, what blocks each one, whether it is
 * on, and its texts. Everything starts from blocker, which looks at the tools, the speech model
 * and the AI provider afresh on each call; isStepEnabled, stepState, stepNeedsFix and the captions
 * build on its answer. The switches are not stored per step: recognition and translation share one
 * subtitle plan setting, and toggleStep moves that plan between its values.
 */
#include "DownloadWorkflow.h"

#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "speech/SpeechModelStore.h"

#include <QCoreApplication>

namespace pelko::DownloadWorkflow {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("Downloads", text); }

struct StepRow {
    Step step;
    const char *raw;
    const char *symbol;
};

// rowOf uses the enum value as the index, so the rows must stay in the order of Step, one for each
// value. The raw names are also what stepFromRawValue matches.
constexpr StepRow stepTable[] = {
    {Step::ImportVideo, "importVideo", "square.and.arrow.down"},
    {Step::Download, "download", "arrow.down.circle"},
    {Step::PlatformSubtitles, "platformSubtitles", "captions.bubble"},
    {Step::Recognition, "recognition", "waveform"},
    {Step::Translation, "translation", "character.bubble"},
};

const StepRow &rowOf(Step step) { return stepTable[int(step)]; }

bool isOwnStep(Step step, Source source)
{
    return source == Source::Download ? step == Step::Download : step == Step::ImportVideo;
}

// Collects every tool that is missing or failed, so that one install can cover them all. The kind
// keeps its default, which must be Tools for stepNeedsFix to recognise it.
std::optional<Blocker> toolsBlocker(const ToolManager &tools)
{
    Blocker blocker;
    for (ExternalTool tool : {ExternalTool::YtDlp, ExternalTool::FFmpeg}) {
        const ToolStatus status = tools.status(tool);
        if (status.kind() == ToolStatus::Kind::Missing) {
            blocker.tools << tool;
        } else if (status.kind() == ToolStatus::Kind::Failed) {
            // A failed install keeps the step blocked with its message, so that it can be retried.
            blocker.tools << tool;
            // Keeps the first failure's message: if both tools failed, both are listed but the
            // yt-dlp message is shown.
            if (!blocker.toolsFailed)
                blocker.failureMessage = status.failureMessage();
            blocker.toolsFailed = true;
        }
    }
    if (blocker.tools.isEmpty())
        return std::nullopt;
    return blocker;
}

std::optional<Blocker> recognitionBlocker(const Context &context)
{
    const SpeechModel model = chosenModel(context.settings);
    // The engine is checked first, as an installed model is of no use without the engine that runs
    // it. Either blocker carries the model, so the caller knows which one is meant.
    if (!context.models.engineAvailable(model))
        return Blocker{Blocker::Kind::EngineMissing, {}, false, {}, model};
    if (context.models.installedModelIDs().contains(model.id))
        return std::nullopt;
    return Blocker{Blocker::Kind::Model, {}, false, {}, model};
}

std::optional<Blocker> translationBlocker(const Context &context)
{
    // Translation works on recognised speech, so whatever blocks recognition blocks it too and is
    // reported first. After that the provider must be active, enabled and have a ready endpoint.
    if (auto recognition = recognitionBlocker(context))
        return recognition;
    const Blocker notConfigured{Blocker::Kind::TranslationNotConfigured, {}, false, {}, std::nullopt};
    const auto provider = context.settings.providers()->activeTranslationProvider();
    if (!provider || !context.settings.providers()->enabledProviders().contains(*provider))
        return notConfigured;
    if (!context.settings.providers()->endpointForProvider(*provider).isReady())
        return notConfigured;
    return std::nullopt;
}

} // namespace

QList<Step> steps(Source source)
{
    if (source == Source::Download)
        return {Step::Download, Step::PlatformSubtitles, Step::Recognition, Step::Translation};
    return {Step::ImportVideo, Step::Recognition, Step::Translation};
}

QString rawValue(Step step) { return QString::fromLatin1(rowOf(step).raw); }

// Matches the exact raw name; unknown text gives nullopt.
std::optional<Step> stepFromRawValue(const QString &text)
{
    for (const StepRow &row : stepTable) {
        if (text == QLatin1String(row.raw))
            return row.step;
    }
    return std::nullopt;
}

QString stepSymbol(Step step) { return QString::fromLatin1(rowOf(step).symbol); }

SpeechModel chosenModel(const AppSettings &settings) { return SpeechModel::modelOrDefault(settings.whisperModelID()); }

std::optional<Blocker> blocker(Step step, const Context &context)
{
    switch (step) {
    case Step::ImportVideo:
        return std::nullopt;
    case Step::Download:
    case Step::PlatformSubtitles:
        return toolsBlocker(context.tools);
    case Step::Recognition:
        return recognitionBlocker(context);
    case Step::Translation:
        return translationBlocker(context);
    }
    return std::nullopt;
}

// A blocked step counts as off whatever its setting says, except the download, which a download
// job cannot do without. With the plan Translated and no model installed, recognition and
// translation are both off; the plan stays stored, so both come on once the model is there.
bool isStepEnabled(Step step, const Context &context)
{
    if (blocker(step, context))
        return step == Step::Download;
    const DownloadSubtitlePlan plan = context.settings.downloadSubtitlePlan();
    switch (step) {
    case Step::ImportVideo:
    case Step::Download:
        return true;
    case Step::PlatformSubtitles:
        return context.settings.downloadPlatformSubtitles();
    case Step::Recognition:
        return plan != DownloadSubtitlePlan::None;
    case Step::Translation:
        return plan == DownloadSubtitlePlan::Translated;
    }
    return false;
}

StepState stepState(Step step, Source source, const Context &context)
{
    // Checked before the blocker, so the source's own step stays Always even while its tools are
    // missing; stepNeedsFix reports that case.
    if (isOwnStep(step, source))
        return StepState::Always;
    if (blocker(step, context))
        return StepState::Unavailable;
    return isStepEnabled(step, context) ? StepState::On : StepState::Off;
}

// Marks a problem only on the step where it belongs. Missing tools show on the download and not on
// the platform subtitles, and a missing speech model shows on recognition and not on translation,
// although both steps are blocked.
bool stepNeedsFix(Step step, const Context &context)
{
    const auto found = blocker(step, context);
    if (!found)
        return false;
    switch (step) {
    case Step::Download:
        return found->kind == Blocker::Kind::Tools;
    case Step::Recognition:
        return found->kind == Blocker::Kind::Model || found->kind == Blocker::Kind::EngineMissing;
    case Step::Translation:
        return found->kind == Blocker::Kind::TranslationNotConfigured;
    case Step::ImportVideo:
    case Step::PlatformSubtitles:
        return false;
    }
    return false;
}

void toggleStep(Step step, const Context &context)
{
    AppSettings &settings = context.settings;
    switch (step) {
    case Step::PlatformSubtitles:
        settings.setDownloadPlatformSubtitles(!settings.downloadPlatformSubtitles());
        return;
    // One plan serves both switches. Turning recognition off sets None, which ends translation
    // too; turning translation on sets Translated, which brings recognition along, and turning it
    // off goes back to Original and keeps recognition.
    case Step::Recognition:
        settings.setDownloadSubtitlePlan(isStepEnabled(step, context) ? DownloadSubtitlePlan::None
                                                                      : DownloadSubtitlePlan::Original);
        return;
    case Step::Translation:
        settings.setDownloadSubtitlePlan(isStepEnabled(step, context) ? DownloadSubtitlePlan::Original
                                                                      : DownloadSubtitlePlan::Translated);
        return;
    case Step::ImportVideo:
    case Step::Download:
        return;
    }
}

void setStepEnabled(Step step, bool enabled, const Context &context)
{
    // Toggling only on a difference matters for more than saving a write: asking for recognition
    // while the plan is Translated leaves it alone, where a plain toggle would set None.
    if (isStepEnabled(step, context) != enabled)
        toggleStep(step, context);
}

QString stepTitle(Step step)
{
    switch (step) {
    case Step::ImportVideo:
        return tr("导入视频");
    case Step::Download:
        return tr("下载视频");
    case Step::PlatformSubtitles: {
        //: Workflow tile title; keep very short
        const QString text = QCoreApplication::translate("Downloads", "workflow.platformSubtitles");
        // The key itself comes back when the loaded language has no entry for it, so the ordinary
        // title takes its place.
        return text == QLatin1String("workflow.platformSubtitles") ? tr("自带字幕") : text;
    }
    case Step::Recognition:
        return tr("语音识别");
    case Step::Translation:
        return tr("翻译");
    }
    return {};
}

QString stepCaption(Step step, bool playsOnline, const Context &context)
{
    switch (step) {
    case Step::ImportVideo:
        return tr("总是执行");
    case Step::Download:
        return playsOnline ? tr("总是执行 · 只下载声音") : tr("总是执行");
    case Step::PlatformSubtitles:
        return blocker(step, context) ? tr("需要先安装下载组件") : tr("视频带字幕就直接用，没有再识别");
    case Step::Recognition:
        return tr("在这台电脑上识别原文，不上传");
    case Step::Translation: {
        // The caption names the obstacle to clear first: while recognition is not ready it points
        // there, and only then to the AI service.
        const auto found = blocker(step, context);
        if (!found)
            return tr("用 AI 服务翻译，生成双语字幕");
        return found->kind == Blocker::Kind::Model || found->kind == Blocker::Kind::EngineMissing
            ? tr("语音识别准备好后可用")
            : tr("需要一个 AI 服务");
    }
    }
    return {};
}

} // namespace pelko::DownloadWorkflow
