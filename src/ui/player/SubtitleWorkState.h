#pragma once

#include "pipeline/SubtitleWork.h"

#include <QList>
#include <QString>

namespace pelko {

// Whether the transcript tab says that subtitles are being made, and how its bar shows it.
namespace SubtitleWorkState {

struct State {
    bool generating = false; // some work of the film is running, blocked or waiting
    double progress = 0;     // 0 … 1: the first such work while it runs with a known progress
    double barOpacity = 0.35;
    bool operator==(const State &) const = default;
};

State of(const QList<SubtitleWork> &work);

QString title();  // "正在生成字幕…"
QString detail(); // "生成好的部分会出现在这里"

} // namespace SubtitleWorkState
} // namespace pelko
