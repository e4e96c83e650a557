#pragma once

#include "pipeline/SubtitleWork.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko::TranscriptColumn {

enum class Content {
    Lines,          // the transcript's lines
    Progress,       // side column: recognition under way
    Failure,        // side column: recognition failed, with a retry
    Prompt,         // side column: nothing yet, with the recognize button
    StageWorking,   // stage: cover and "正在识别"
    StageRecognize, // stage: cover and the recognize button
    StageCover,     // stage: cover only
};

struct Inputs {
    qsizetype transcriptLines = 0;
    bool isStage = false;
    bool hasSubtitleTracks = false;
    QList<SubtitleWork> work; // the pipeline's subtitle work of the film, in its order
};

struct State {
    Content content = Content::Prompt;
    // Side column progress: the bar's value (0 … 1) and opacity (1 only with a known fraction).
    double progress = 0;
    double progressOpacity = 0.35;
    QString failureTitle;
    // Stage: "42%" while running with a known fraction, else empty.
    QString percent;
    bool showsTrackSwitcher = false;
    bool showsCopyButton = false;
    bool operator==(const State &) const = default;
};

// The recognition entry each presentation follows: the side column the first one whatever
// its phase, the stage the first one that is running, blocked or waiting.
std::optional<SubtitleWork> recognitionWork(const QList<SubtitleWork> &work, bool isStage);

// A progress fraction as a whole percentage, cut down: 0.427 gives "42%". Fractions outside
// 0 … 1 are held to its ends; a fraction that is not a number counts as 0.
QString percentText(double fraction);
double clampedFraction(double fraction);

State state(const Inputs &in);

// The make-clip bar: "已选 3 句" with selected lines, else "入点到出点"; then the range line.
QString makeClipTitle(std::optional<qsizetype> selectedLineCount);
QString makeClipRange(double in, double out);

} // namespace pelko::TranscriptColumn
