#pragma once

#include "common/RawValue.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace pelko {

// The kinds of progress checkpoint a step's work passes through.
enum class StageKind { Parse, Video, Audio, Process, Transcribe, Translate, Render };

template <>
struct RawValues<StageKind> {
    static constexpr std::array<std::string_view, 7> texts{"parse",      "video",     "audio", "process",
                                                           "transcribe", "translate", "render"};
};

// Names one stage of a job. A translation stage belongs to the subtitle track it makes, so two
// translations of one job are told apart; every other kind stands alone. Converts from a bare
// kind, so `job.beginStage(StageKind::Video)` reads as it means.
struct StageID {
    StageKind kind = StageKind::Parse;
    QString trackID; // the target track of a translation, empty for every other kind

    StageID() = default;
    StageID(StageKind stageKind) : kind(stageKind) {}
    static StageID translation(const QString &trackID);

    // Video, audio and process: the stages whose bytes and weights make a download's progress.
    bool isDownload() const;

    // The text the stage is exchanged as: the kind's raw value, a translation's followed by "-"
    // and its track ("translate-zh-Hans#openai-gpt"). parse() reads exactly these texts back.
    QString rawValue() const;
    static std::optional<StageID> parse(const QString &text);

    bool operator==(const StageID &) const = default;
};

inline size_t qHash(const StageID &id, size_t seed = 0) noexcept
{
    return qHashMulti(seed, static_cast<int>(id.kind), id.trackID);
}

} // namespace pelko
