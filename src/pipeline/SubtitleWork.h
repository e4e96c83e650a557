#pragma once

#include "pipeline/SetupRequirement.h"

#include <QString>

#include <memory>
#include <optional>

namespace pelko {

class PipelineJob;

// How far recognition or a translation of one subtitle language of a film has got.
struct SubtitleWork {
    enum class Phase { Running, Blocked, Failed, Waiting, NotStarted, Cancelled };

    std::optional<QString> languageCode; // absent for recognition: the original track
    std::optional<QString> variant;
    Phase phase = Phase::Waiting;
    // Payloads: running (progress, status, detail), blocked (the first blocker), failed (title, detail).
    std::optional<double> progress;
    QString status;
    QString detail;
    QString reached; // failed: how far it had got, in words; may be empty
    QString notice;  // running: what it waits on beyond its progress; may be empty
    bool noticeIsWarning = false;
    std::optional<SetupRequirement> blocker;
    std::shared_ptr<PipelineJob> job;

    // The job id in upper-case text, "-", then the track id or "original".
    QString id() const;
};

} // namespace pelko
