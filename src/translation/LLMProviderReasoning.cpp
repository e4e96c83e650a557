#include "translation/LLMProviderReasoning.h"

#include <QCoreApplication>

#include <array>

namespace pelko {
QString reasoningLevelTitle(ReasoningLevel level)
{
    switch (level) {
    case ReasoningLevel::automatic:
        return QCoreApplication::translate("Subtitles", "默认");
    case ReasoningLevel::off:
        return QCoreApplication::translate("Subtitles", "关闭");
    case ReasoningLevel::minimal:
        return QCoreApplication::translate("Subtitles", "极低");
    case ReasoningLevel::low:
        return QCoreApplication::translate("Subtitles", "低");
    case ReasoningLevel::medium:
        return QCoreApplication::translate("Subtitles", "中", "Reasoning effort: medium");
    case ReasoningLevel::high:
        return QCoreApplication::translate("Subtitles", "高");
    }
    return {};
}

ReasoningStyle ReasoningStyle::reasoningEffort(QList<ReasoningLevel> levels)
{
    return {Kind::reasoningEffort, std::move(levels), {}};
}

ReasoningStyle ReasoningStyle::thinkingType(QString enabledType, QList<ReasoningLevel> effort)
{
    return {Kind::thinkingType, std::move(effort), std::move(enabledType)};
}

ReasoningStyle ReasoningStyle::simple(Kind kind)
{
    return {kind, {}, {}};
}

QList<ReasoningLevel> ReasoningStyle::supportedLevels() const
{
    using L = ReasoningLevel;
    switch (kind) {
    case Kind::reasoningEffort:
        return QList<L>{L::automatic} + levels;
    case Kind::thinkingType:
        return QList<L>{L::automatic, L::off} + (levels.isEmpty() ? QList<L>{L::high} : levels);
    case Kind::none:
        return {L::automatic};
    case Kind::openRouter:
        return {L::automatic, L::off, L::minimal, L::low, L::medium, L::high};
    case Kind::enableThinking:
        return {L::automatic, L::off, L::high};
    case Kind::anthropicEffort:
        return {L::automatic, L::low, L::medium, L::high};
    case Kind::geminiThinking:
        return {L::automatic, L::minimal, L::low, L::medium, L::high};
    }
    return {L::automatic};
}

} // namespace pelko
