#pragma once

#include <QString>

namespace pelko::SpeechText {

// A bracketed or parenthesised tag of its own ("[Music]", "(laughs)", "()"), whose inside holds
// no further bracket or parenthesis. Expects trimmed text.
inline bool isNonSpeechAnnotation(const QString &text)
{
    if (text.size() < 2)
        return false;
    const bool bracketed = text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
    const bool parenthesised = text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'));
    if (!bracketed && !parenthesised)
        return false;
    for (const QChar c : QStringView(text).mid(1, text.size() - 2))
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('(') || c == QLatin1Char(')'))
            return false;
    return true;
}

} // namespace pelko::SpeechText
