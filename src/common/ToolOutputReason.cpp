#include "common/ToolOutputReason.h"

#include "common/SystemErrorText.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

#include <cerrno>

namespace pelko {
namespace {

enum class Cause { NoSpace, ReadOnly, Permission, TooLarge, Missing, BadData, Refused, TimedOut };

// Where a phrase stands in a line when the tool says it: ending the message (the C library's
// words after "path: " or "function(): "), or opening the line.
enum class Place { Ends, Starts };

struct Phrase {
    const char *text; // lower case, as the tools (and the C library under them) write it
    Cause cause;
    Place place = Place::Ends;
};

// The file-system causes first: "Invalid argument" after a full disk is the disk's fault.
constexpr Phrase phrases[] = {
    {"no space left on device", Cause::NoSpace},
    {"disk quota exceeded", Cause::NoSpace},
    {"read-only file system", Cause::ReadOnly},
    {"permission denied", Cause::Permission},
    {"operation not permitted", Cause::Permission},
    {"file too large", Cause::TooLarge},
    {"no such file or directory", Cause::Missing},
    {"invalid data found when processing input", Cause::BadData},
    {"unrecognized file format", Cause::BadData},
    {"failed to recognize file format", Cause::BadData},
    {"moov atom not found", Cause::BadData},
    {"avformat_open_input() failed", Cause::BadData, Place::Starts},
    {"could not find codec parameters", Cause::BadData, Place::Starts},
    {"connection refused", Cause::Refused},
    {"timed out", Cause::TimedOut},
};

QString textOf(Cause cause)
{
    switch (cause) {
    case Cause::NoSpace: return systemErrorText(ENOSPC);
    case Cause::ReadOnly: return systemErrorText(EROFS);
    case Cause::Permission: return systemErrorText(EACCES);
    case Cause::TooLarge: return systemErrorText(EFBIG);
    case Cause::Missing: return systemErrorText(ENOENT);
    case Cause::BadData: return QCoreApplication::translate("Files", "文件已损坏，或不是可以识别的音视频格式");
    case Cause::Refused: return QCoreApplication::translate("Files", "连接被拒绝");
    case Cause::TimedOut: return QCoreApplication::translate("Files", "连接超时");
    }
    return {};
}

bool isDiskCause(Cause cause)
{
    return cause == Cause::NoSpace || cause == Cause::ReadOnly || cause == Cause::TooLarge;
}

} // namespace

namespace {

// The tools quote the paths they were given, and a file can be called anything ("Permission
// Denied (2019).mp4"): a phrase counts only where the tool's own message stands, never inside
// a path or a quoted name.
struct MessageLine {
    QString opening; // the line after its "[demuxer @ 0x…] " prefixes
    QString ending;  // its last part after ": ", without closing punctuation; empty when it quotes
};

std::optional<MessageLine> messageLine(const QString &line)
{
    // Indented lines are the tool's listing of the input (its streams, its metadata), whose
    // values come from the file.
    if (line.isEmpty() || line.front().isSpace())
        return std::nullopt;
    QString text = line.trimmed().toLower();
    while (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(QLatin1String("] "));
        if (close < 0)
            break;
        text = text.mid(close + 2).trimmed();
    }
    MessageLine message{text, {}};
    // The message is the last part after ": ", or the part before a quoted name that follows
    // it (Python's "[Errno 28] No space left on device: '/path'", as yt-dlp prints it).
    QStringList parts = text.split(QLatin1String(": "));
    while (parts.size() > 1) {
        const QString last = parts.last().trimmed();
        if (!(last.startsWith(u'\'') || last.startsWith(u'"') || last.startsWith(u'/')))
            break;
        parts.removeLast();
    }
    QString ending = parts.last();
    while (!ending.isEmpty() && (ending.back() == u'.' || ending.back() == u'!' || ending.back().isSpace()))
        ending.chop(1);
    if (!ending.contains(u'/') && !ending.contains(u'\'') && !ending.contains(u'"'))
        message.ending = ending;
    return message;
}

bool says(const MessageLine &line, const Phrase &phrase)
{
    const QLatin1String text(phrase.text);
    if (phrase.place == Place::Starts)
        return line.opening.startsWith(text);
    if (!line.ending.endsWith(text))
        return false;
    const qsizetype before = line.ending.size() - text.size();
    return before == 0 || line.ending.at(before - 1).isSpace();
}

} // namespace

std::optional<QString> toolOutputReason(const QString &output, bool disksOnly)
{
    QList<MessageLine> lines;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (std::optional<MessageLine> message = messageLine(line))
            lines << *message;
    }
    for (const Phrase &phrase : phrases) {
        if (disksOnly && !isDiskCause(phrase.cause))
            continue;
        for (const MessageLine &line : std::as_const(lines)) {
            if (says(line, phrase))
                return textOf(phrase.cause);
        }
    }
    return std::nullopt;
}

QString toolOutputLine(const QString &output)
{
    QString last;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (toolOutputReason(trimmed))
            return trimmed;
        last = trimmed;
    }
    return last;
}

} // namespace pelko
