#include "SubtitleWorkState.h"

#include "pipeline/PipelineJob.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace pelko::SubtitleWorkState {
namespace {

QString player(const char *text) { return QCoreApplication::translate("Player", text); }

// A job held for a component waits; it is not making anything yet.
void describeBlocker(State &state, const std::optional<SetupRequirement> &blocker)
{
    using Kind = SetupRequirement::Kind;
    const Kind kind = blocker ? blocker->kind : Kind::Tool;
    switch (kind) {
    case Kind::WhisperModel:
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

State of(const QList<SubtitleWork> &work)
{
    using Phase = SubtitleWork::Phase;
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
        describeBlocker(state, kept->blocker);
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
    return offer == Offer::InstallSetup ? player("下载") : QString();
}

QString cancelTitle()
{
    return player("取消");
}

} // namespace pelko::SubtitleWorkState
