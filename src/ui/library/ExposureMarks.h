#pragma once

#include "pipeline/JobStage.h"

#include <QColor>
#include <QList>
#include <QString>

namespace pelko {

class PipelineJob;

// The stage gauge under a working card: one section per kind of work (download, speech
// recognition, translation), lit from the left as far as its work has come.
namespace ExposureMarks {

struct Mark {
    QString id;    // "download", "listen", "translate"
    QString title; // "下载", "语音识别", "翻译" (table "Library")
    JobStage::State state = JobStage::State::Pending; // never skipped
    double fill = 0;                                  // finite, 0…1

    bool showsNeedle() const { return state == JobStage::State::Active || state == JobStage::State::Failed; }
    bool operator==(const Mark &) const = default;
};

// The sections of the job's stages, in the fixed order; kinds without unskipped stages are left out.
QList<Mark> marks(const PipelineJob &job);

// Lit ticks and the needle: coral when failed, grey when paused, else amber.
QColor sectionColor(const Mark &mark, bool isPaused);
QColor titleColor(const Mark &mark, bool isPaused);

// The x of each tick in a track `width` wide: the full-height first tick at 0, then one every
// 4 points while x < width.
QList<double> tickPositions(double width);
inline constexpr double shortTickRatio = 0.6;

// Left edge of the 7-point-wide needle frame over a track `width` wide: its stem stands on
// the fill point.
double needleX(const Mark &mark, double width);

} // namespace ExposureMarks
} // namespace pelko
