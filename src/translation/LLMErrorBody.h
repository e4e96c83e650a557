#pragma once

#include <QString>

#include <optional>

namespace pelko {

// The service's own message in an error response body, in the shapes the providers send:
// {"error":{"message":…}} (OpenAI-compatible, Gemini), {"type":"error","error":{"message":…}}
// (Anthropic), [{"error":{…}}] (Gemini's streaming form), {"error":"…"} (Ollama) and a bare
// {"message":…}. None for a body that is not JSON or carries no message text.
std::optional<QString> errorBodyMessage(const QString &body);

} // namespace pelko
