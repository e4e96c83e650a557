#include "common/SecretMasking.h"

#include <QRegularExpression>

namespace pelko {

namespace {

// Each pattern keeps its first group (the name or the key's prefix) and masks the rest. Values
// shorter than six characters are left alone, so "••••" itself is never masked again.
const QRegularExpression &pattern(int index)
{
    using O = QRegularExpression;
    static const QRegularExpression patterns[] = {
        // The user-info of a link ("http://user:password@proxy:8080"), whatever its length: a
        // proxy's password travels in it, and the tools echo the proxy in their errors. It goes
        // first, so that no field rule below cuts the link; the run reaches the last "@" before
        // the host, so a password holding "@" goes too.
        O(QStringLiteral(R"re((\b[a-zA-Z][a-zA-Z0-9+.-]*://)[^\s/?#"'<>@]*(?:@[^\s/?#"'<>@]*)*@)re")),
        O(QStringLiteral(R"re((\bauthorization"?\s*[:=]\s*"?(?:bearer|basic|token)\s+)[A-Za-z0-9._~+/=-]{6,})re"),
          O::CaseInsensitiveOption),
        O(QStringLiteral(R"re((\bbearer\s+)[A-Za-z0-9._~+/=-]{6,})re"), O::CaseInsensitiveOption),
        O(QStringLiteral(R"re((\b(?:x-goog-api-key|x-api-key|api[-_]?key|access[-_]?token|secret[-_]?key|key|token|secret|password|passwd)"?\s*[:=]\s*"?)[^\s"'&,;}]{6,})re"),
          O::CaseInsensitiveOption),
        O(QStringLiteral(R"re((\b(?:sk-ant-|sk-proj-|sk-|gsk_|xai-|AIza))[A-Za-z0-9_-]{12,})re")),
    };
    return patterns[index];
}

constexpr int patternCount = 5;

} // namespace

QString maskSecrets(const QString &text)
{
    QString masked = text;
    for (int i = 0; i < patternCount; ++i)
        masked.replace(pattern(i), i == 0 ? QStringLiteral("\\1••••@") : QStringLiteral("\\1••••"));
    return masked;
}

} // namespace pelko
