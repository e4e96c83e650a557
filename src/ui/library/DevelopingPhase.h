#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace pelko {

class PipelineJob;

// How far a job has brought its film, in the darkroom's words. Derived from the job's state,
// steps, stages, progress and film id on every read; it drives a card's status line, gauge
// and glow.
struct DevelopingPhase {
    enum class Kind { Downloading, Listening, Translating, Reading, Processing, Finished };

    Kind kind = Kind::Finished;
    double progress = 0; // for downloading, listening and translating only

    static DevelopingPhase forJob(const PipelineJob *job);
    static DevelopingPhase of(Kind kind, double progress = 0) { return {kind, progress}; }

    bool hasProgress() const;
    bool isFinished() const { return kind == Kind::Finished; }
    // "下载", "语音识别", "翻译" for the phases with progress; absent otherwise.
    std::optional<QString> title() const;
    // The truncated percentage, "0%" … "100%", of a finite progress clamped to 0…1.
    QString percentText() const;
    int percent() const;
    // The glow's brightness: the progress (finite, 0…1) of a phase with progress, 1 while
    // processing, else 0.
    double level() const;
    QColor glowTint() const;

    // Same case and, with progress, equal progress; a NaN progress equals nothing.
    bool operator==(const DevelopingPhase &other) const;
};

} // namespace pelko
