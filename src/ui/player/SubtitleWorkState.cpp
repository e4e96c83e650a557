/*
 * Picks the one piece of work the user should hear about and words it as a title, a detail, a bar
 * and an offer. of() recomputes everything from its arguments on each call. Blocked work goes
 * through describeBlocker(), waiting work gets a fixed text, and running work gets title(),
 * detail() and its progress.
 */
#include "SubtitleWorkState.h"

#include "common/TextFormat.h"
#include "pipeline/PipelineJob.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace pelko::SubtitleWorkState {
namespace {

QString player(const char *text) { return QCoreApplication::translate("Player", text); }

// A job held for a component waits; it is not making anything yet.
void describeBlocker(State &state, const std::optional<SetupRequirement> &blocker, const ModelDownloads &downloads)
{
    using Kind = SetupRequirement::Kind;
    // Blocked work that names no blocker is described as a missing tool, which also keeps the
    // model branch from reading an empty optional.
    const Kind kind = blocker ? blocker->kind : Kind::Tool;
    switch (kind) {
    case Kind::WhisperModel:
        // A running download is looked up before a failure, so a retry in progress hides the
        // reason left by an earlier attempt.
        if (const auto running = downloads.downloads.constFind(blocker->modelID); running != downloads.downloads.constEnd()) {
            const double fraction = running->expected > 0 ? double(running->received) / double(running->expected) : 0.0;
            state.progress = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
            state.barOpacity = running->expected > 0 ? 1 : 0.35;
            // Rounding down keeps 99.6 % at 99 instead of announcing 100 early. An unknown
            // expected size shows 0 % with the bar dimmed to 0.35.
            state.title = player("正在下载语音模型 · %1%").arg(int(std::floor(state.progress * 100)));
            state.detail = formatByteCount(running->received) + QStringLiteral(" / ") + formatByteCount(running->expected)
                           + QStringLiteral(" · ") + player("模型下好后自动开始识别");
            return;
        }
        if (const auto failed = downloads.failures.constFind(blocker->modelID); failed != downloads.failures.constEnd()) {
            state.title = player("语音模型没有下载成功");
            state.detail = *failed;
            state.offer = Offer::Retry;
            return;
        }
        state.title = player("等待下载语音模型…");
        state.detail = player("模型下好后自动开始识别");
        state.offer = Offer::InstallSetup;
        return;
    case Kind::TranslationService:
        state.title = player("等待翻译接口…");
        state.detail = player("在 设置 › AI 服务 中配置好后自动开始翻译");
        return;
    case Kind::Tool:
    case Kind::SubtitleFFmpeg:
        state.title = player("等待安装组件…");
        state.detail = player("组件装好后自动开始");
        state.offer = Offer::InstallSetup;
        return;
    }
}

} // namespace

State of(const QList<SubtitleWork> &work, const ModelDownloads &downloads)
{
    using Phase = SubtitleWork::Phase;
    // List order decides, not phase: a waiting entry ahead of a running one is the one described.
    // With no match the default state, not generating, is returned.
    const auto kept = std::find_if(work.begin(), work.end(), [](const SubtitleWork &entry) {
        return entry.phase == Phase::Running || entry.phase == Phase::Blocked || entry.phase == Phase::Waiting;
    });
    State state;
    if (kept == work.end())
        return state;
    state.generating = true;
    if (kept->job)
        state.job = kept->job->id();
    switch (kept->phase) {
    case Phase::Blocked:
        describeBlocker(state, kept->blocker, downloads);
        return state;
    case Phase::Waiting:
        state.title = player("排队等待…");
        state.detail = player("前面的任务完成后开始");
        return state;
    default:
        break;
    }
    state.title = title();
    state.detail = detail();
    // Without a finite progress value the bar keeps its defaults, 0 and dimmed.
    if (kept->progress && std::isfinite(*kept->progress)) {
        state.progress = std::clamp(*kept->progress, 0.0, 1.0);
        state.barOpacity = 1;
    }
    return state;
}

QString title()
{
    return QCoreApplication::translate("Player", "正在生成字幕…");
}

QString detail()
{
    return QCoreApplication::translate("Player", "生成好的部分会出现在这里");
}

QString offerTitle(Offer offer)
{
    switch (offer) {
    case Offer::InstallSetup:
        return player("下载");
    case Offer::Retry:
        return player("重试");
    case Offer::None:
        break;
    }
    return {};
}

QString cancelTitle()
{
    return player("取消");
}

} // namespace pelko::SubtitleWorkState
