#include "SubtitleWorkState.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace pelko::SubtitleWorkState {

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
    if (kept->phase == Phase::Running && kept->progress && std::isfinite(*kept->progress)) {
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

} // namespace pelko::SubtitleWorkState
