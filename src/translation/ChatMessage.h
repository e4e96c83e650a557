#pragma once

#include <QString>

namespace pelko {

// One message of a conversation; `role` is "system", "user" or "assistant".
struct ChatMessage {
    QString role;
    QString content;

    static ChatMessage system(QString content) { return {QStringLiteral("system"), std::move(content)}; }
    static ChatMessage user(QString content) { return {QStringLiteral("user"), std::move(content)}; }

    friend bool operator==(const ChatMessage &, const ChatMessage &) = default;
};

} // namespace pelko
