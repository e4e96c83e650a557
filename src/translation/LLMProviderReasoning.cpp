/*
 * Turns a provider's reasoning style into the levels a user can pick, and names those levels for
 * display. The factories fill the kind, levels and enabled type, and supportedLevels() later reads
 * the kind first and consults the level list just for the two kinds that carry one. Titles are
 * translated on each call, so they follow the translator installed at that moment.
 */
#include "translation/LLMProviderReasoning.h"

#include <QCoreApplication>

#include <array>

namespace pelko {
QString reasoningLevelTitle(ReasoningLevel level)
{
    switch (level) {
    case ReasoningLevel::Automatic:
        return QCoreApplication::translate("Subtitles", "默认");
    case ReasoningLevel::Off:
        return QCoreApplication::translate("Subtitles", "关闭");
    case ReasoningLevel::Minimal:
        return QCoreApplication::translate("Subtitles", "极低");
    case ReasoningLevel::Low:
        return QCoreApplication::translate("Subtitles", "低");
    case ReasoningLevel::Medium:
        return QCoreApplication::translate("Subtitles", "中", "Reasoning effort: medium");
    case ReasoningLevel::High:
        return QCoreApplication::translate("Subtitles", "高");
    }
    // Reached only by a value outside the enum; such a level gets an empty title.
    return {};
}

ReasoningStyle ReasoningStyle::reasoningEffort(QList<ReasoningLevel> levels)
{
    return {Kind::ReasoningEffort, std::move(levels), {}};
}

ReasoningStyle ReasoningStyle::thinkingType(QString enabledType, QList<ReasoningLevel> effort)
{
    return {Kind::ThinkingType, std::move(effort), std::move(enabledType)};
}

ReasoningStyle ReasoningStyle::simple(Kind kind)
{
    return {kind, {}, {}};
}

QList<ReasoningLevel> ReasoningStyle::supportedLevels() const
{
    using L = ReasoningLevel;
    switch (kind) {
    case Kind::ReasoningEffort:
        // Off is not added here, unlike below: it is offered only when the preset lists it.
        return QList<L>{L::Automatic} + levels;
    case Kind::ThinkingType:
        // An empty list means thinking can just be switched, so High stands for "on": {} gives
        // Automatic, Off, High, while {Low, High} gives Automatic, Off, Low, High.
        return QList<L>{L::Automatic, L::Off} + (levels.isEmpty() ? QList<L>{L::High} : levels);
    case Kind::None:
        return {L::Automatic};
    case Kind::OpenRouter:
        return {L::Automatic, L::Off, L::Minimal, L::Low, L::Medium, L::High};
    case Kind::EnableThinking:
        return {L::Automatic, L::Off, L::High};
    case Kind::AnthropicEffort:
        return {L::Automatic, L::Low, L::Medium, L::High};
    case Kind::GeminiThinking:
        return {L::Automatic, L::Minimal, L::Low, L::Medium, L::High};
    }
    return {L::Automatic};
}

} // namespace pelko
