#pragma once

#include <QString>

#include <optional>

namespace pelko {

// What pressing the inline control of a track's status line does. The popover maps each to
// its own operation, so the status stays a plain, comparable value.
enum class TrackAction {
    none,
    stopWork,                 // cancel the work's whole job
    retryWork,                // collapse the popover, then retry the work's job
    retranslateOutdated,      // translate the row's track again with its recorded settings
    openTranslationSettings,  // close the popover and show the AI-provider settings
    installSetupRequirements, // install what the pipeline's setup request asks for
};

// The inline action of a status line: its title, an optional symbol and what it does.
struct SourceTrackAction {
    QString title;
    QString systemImage; // empty: no symbol
    TrackAction action = TrackAction::none;

    bool operator==(const SourceTrackAction &) const = default;
};

// The line under a subtitle track row.
struct SourceTrackStatus {
    enum class Kind { source, progress, note, warning, failure };

    Kind kind = Kind::source;
    QString text;
    // progress only: a fraction from 0 to 1, absent for an indeterminate bar.
    std::optional<double> fraction;
    // progress: always the stop action; note, warning, failure: optional.
    std::optional<SourceTrackAction> action;

    bool operator==(const SourceTrackStatus &) const = default;

    static SourceTrackStatus source(QString text) { return {Kind::source, std::move(text), {}, {}}; }
    static SourceTrackStatus progress(QString text, std::optional<double> fraction)
    {
        return {Kind::progress, std::move(text), fraction, SourceTrackAction{{}, {}, TrackAction::stopWork}};
    }
    static SourceTrackStatus of(Kind kind, QString text, std::optional<SourceTrackAction> action = {})
    {
        return {kind, std::move(text), {}, std::move(action)};
    }
};

// A finite fraction clamped to 0…1; anything else (NaN, ±inf) counts as 0.
double clampedFraction(double value);
// The integer part of a clamped fraction × 100, so 0.999 reads 99 and never 100 early.
int percentOf(double fraction);

} // namespace pelko
