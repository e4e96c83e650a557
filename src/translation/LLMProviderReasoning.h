#pragma once

#include "common/RawValue.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// The reasoning effort a user picks per provider. `Automatic` sends nothing and lets the
// provider decide.
enum class ReasoningLevel { Automatic, Off, Minimal, Low, Medium, High };

// Display text, looked up at call time in the table "Subtitles".
QString reasoningLevelTitle(ReasoningLevel level);

// How a provider accepts reasoning options on the wire.
struct ReasoningStyle {
    enum class Kind {
        ReasoningEffort, // top-level "reasoning_effort"; `levels` are those accepted
        ThinkingType,    // "thinking" {"type": enabledType}, plus an effort from `levels`
        None,
        OpenRouter,
        EnableThinking,
        AnthropicEffort,
        GeminiThinking,
    };

    Kind kind = Kind::None;
    QList<ReasoningLevel> levels; // reasoningEffort: accepted levels; thinkingType: efforts
    QString enabledType;          // thinkingType only

    static ReasoningStyle reasoningEffort(QList<ReasoningLevel> levels);
    static ReasoningStyle thinkingType(QString enabledType, QList<ReasoningLevel> effort);
    static ReasoningStyle simple(Kind kind);

    // The levels a settings page may offer, `Automatic` first.
    QList<ReasoningLevel> supportedLevels() const;

    friend bool operator==(const ReasoningStyle &, const ReasoningStyle &) = default;
};

template <>
struct RawValues<ReasoningLevel> {
    static constexpr std::array<std::string_view, 6> texts{"automatic", "off", "minimal", "low", "medium", "high"};
};

} // namespace pelko
