#pragma once

#include "model/ClipSuggestion.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pelko {

// The texts and states of the sidebar's highlights tab: its header note, each row's times,
// which rows are lit at a time, and whether the hint stands under the list's place.
namespace HighlightRows {

// "3 段 · 共 1:05": every highlight counted and its length summed, overlaps too.
QString note(const QList<ClipSuggestion> &highlights);
// "0:02 – 0:04 · 0:02"
QString timesText(const ClipSuggestion &highlight);
// The identifiers of the highlights that hold `time` (start ≤ time < end), in stored order.
QStringList playingIds(const QList<ClipSuggestion> &highlights, double time);

struct HintInputs {
    bool hasHighlights = false;
    bool hasFinderChoice = false; // an LLM service is chosen for finding clips
    bool hasTranscript = false;
    bool isSuggesting = false;
    bool hasSuggestionError = false;
    bool foundNoSuggestions = false;
};
bool showsHint(const HintInputs &inputs);

QString title();      // "精彩片段"
QString hint();       // "找到的片段会标在进度条上，工作室里也能直接用。"
QString footer();     // "点一段从开头播放。…"
QString openStudio(); // "在工作室打开"
QString rowTip();     // "从这里开始播放"

} // namespace HighlightRows
} // namespace pelko
