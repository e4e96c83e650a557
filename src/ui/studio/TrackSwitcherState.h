#pragma once

#include "model/SubtitleTrack.h"
#include "pipeline/SubtitleWork.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko::TrackSwitcher {

struct Inputs {
    std::optional<SubtitleTrack> primary;   // the transcript's first line, when it names a track
    std::optional<SubtitleTrack> secondary; // its second line, likewise
    QList<SubtitleWork> work;               // the film's subtitle work, in the pipeline's order
};

struct State {
    QString badge;         // the primary language's badge, or "–"
    QString name;          // the primary track's name, or "选择字幕"
    QString secondName;    // the secondary language's name; empty without one
    QString status;        // "原文 50%", "英语"; empty without work under way
    double progressWidth = 0;   // share of the progress line (0 … 1)
    double progressOpacity = 0;
    bool showsProgress = false;
    bool operator==(const State &) const = default;
};

// The work shown: the first entry that is running, blocked or waiting, whatever its language.
std::optional<SubtitleWork> shownWork(const QList<SubtitleWork> &work);

State state(const Inputs &in);

} // namespace pelko::TrackSwitcher
