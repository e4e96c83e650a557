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

constexpr StepRow stepTable[] = {
    {Step::importVideo, "importVideo", "square.and.arrow.down"},
    {Step::download, "download", "arrow.down.circle"},
    {Step::platformSubtitles, "platformSubtitles", "captions.bubble"},
    {Step::recognition, "recognition", "waveform"},
    {Step::translation, "translation", "character.bubble"},
};

const StepRow &rowOf(Step step) { return stepTable[int(step)]; }

bool isOwnStep(Step step, Source source)
{
    return source == Source::download ? step == Step::download : step == Step::importVideo;
}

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
    if (context.models.installedModelIDs().contains(model.id))
        return std::nullopt;
    return Blocker{Blocker::Kind::model, {}, false, {}, model};
}

std::optional<Blocker> translationBlocker(const Context &context)
{
    if (auto recognition = recognitionBlocker(context))
        return recognition;
    const Blocker notConfigured{Blocker::Kind::translationNotConfigured, {}, false, {}, std::nullopt};
    const auto provider = context.settings.activeTranslationProvider();
    if (!provider || !context.settings.enabledProviders().contains(*provider))
        return notConfigured;
    if (!context.settings.endpointForProvider(*provider).isReady())
        return notConfigured;
    return std::nullopt;
}

} // namespace

QList<Step> steps(Source source)
{
    if (source == Source::download)
        return {Step::download, Step::platformSubtitles, Step::recognition, Step::translation};
    return {Step::importVideo, Step::recognition, Step::translation};
}

QString rawValue(Step step) { return QString::fromLatin1(rowOf(step).raw); }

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
    case Step::importVideo:
        return std::nullopt;
    case Step::download:
    case Step::platformSubtitles:
        return toolsBlocker(context.tools);
    case Step::recognition:
        return recognitionBlocker(context);
    case Step::translation:
        return translationBlocker(context);
    }
    return std::nullopt;
}

bool isStepEnabled(Step step, const Context &context)
{
    if (blocker(step, context))
        return step == Step::download;
    const DownloadSubtitlePlan plan = context.settings.downloadSubtitlePlan();
    switch (step) {
    case Step::importVideo:
    case Step::download:
        return true;
    case Step::platformSubtitles:
        return context.settings.downloadPlatformSubtitles();
    case Step::recognition:
        return plan != DownloadSubtitlePlan::none;
    case Step::translation:
        return plan == DownloadSubtitlePlan::translated;
    }
    return false;
}

StepState stepState(Step step, Source source, const Context &context)
{
    if (isOwnStep(step, source))
        return StepState::always;
    if (blocker(step, context))
        return StepState::unavailable;
    return isStepEnabled(step, context) ? StepState::on : StepState::off;
}

bool stepNeedsFix(Step step, const Context &context)
{
    const auto found = blocker(step, context);
    if (!found)
        return false;
    switch (step) {
    case Step::download:
        return found->kind == Blocker::Kind::tools;
    case Step::recognition:
        return found->kind == Blocker::Kind::model;
    case Step::translation:
        return found->kind == Blocker::Kind::translationNotConfigured;
    case Step::importVideo:
    case Step::platformSubtitles:
        return false;
    }
    return false;
}

void toggleStep(Step step, const Context &context)
{
    AppSettings &settings = context.settings;
    switch (step) {
    case Step::platformSubtitles:
        settings.setDownloadPlatformSubtitles(!settings.downloadPlatformSubtitles());
        return;
    case Step::recognition:
        settings.setDownloadSubtitlePlan(isStepEnabled(step, context) ? DownloadSubtitlePlan::none
                                                                      : DownloadSubtitlePlan::original);
        return;
    case Step::translation:
        settings.setDownloadSubtitlePlan(isStepEnabled(step, context) ? DownloadSubtitlePlan::original
                                                                      : DownloadSubtitlePlan::translated);
        return;
    case Step::importVideo:
    case Step::download:
        return;
    }
}

void setStepEnabled(Step step, bool enabled, const Context &context)
{
    if (isStepEnabled(step, context) != enabled)
        toggleStep(step, context);
}

QString stepTitle(Step step)
{
    switch (step) {
    case Step::importVideo:
        return tr("导入视频");
    case Step::download:
        return tr("下载视频");
    case Step::platformSubtitles: {
        //: Workflow tile title; keep very short
        const QString text = QCoreApplication::translate("Downloads", "workflow.platformSubtitles");
        return text == QLatin1String("workflow.platformSubtitles") ? tr("自带字幕") : text;
    }
    case Step::recognition:
        return tr("语音识别");
    case Step::translation:
        return tr("翻译");
    }
    return {};
}

QString stepCaption(Step step, bool playsOnline, const Context &context)
{
    switch (step) {
    case Step::importVideo:
        return tr("总是执行");
    case Step::download:
        return playsOnline ? tr("总是执行 · 只下载声音") : tr("总是执行");
    case Step::platformSubtitles:
        return blocker(step, context) ? tr("需要先安装下载组件") : tr("视频带字幕就直接用，没有再识别");
    case Step::recognition:
        return tr("在这台电脑上识别原文，不上传");
    case Step::translation: {
        const auto found = blocker(step, context);
        if (!found)
            return tr("用 AI 服务翻译，生成双语字幕");
        return found->kind == Blocker::Kind::model ? tr("语音识别准备好后可用") : tr("需要一个 AI 服务");
    }
    }
    return {};
}

} // namespace pelko::DownloadWorkflow
