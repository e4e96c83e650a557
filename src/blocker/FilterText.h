#pragma once

#include <QStringView>

#include <algorithm>

// Small text tests shared by the filter converter's parts: filter lines are ASCII in the
// main, and blanks around their parts are spaces and tabs only.
namespace pelko::FilterText {

inline bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

inline QStringView trimmedBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

inline bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace pelko::FilterText
