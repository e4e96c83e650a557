#include "common/ToolOutputReason.h"

#include "common/SystemErrorText.h"

#include <QCoreApplication>

#include <cerrno>

namespace pelko {
namespace {

enum class Cause { NoSpace, ReadOnly, Permission, TooLarge, Missing, BadData, Refused, TimedOut };

struct Phrase {
    const char *text; // lower case, as the tools (and the C library under them) write it
    Cause cause;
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
    {"avformat_open_input() failed", Cause::BadData},
    {"could not find codec parameters", Cause::BadData},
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

std::optional<QString> toolOutputReason(const QString &output, bool disksOnly)
{
    const QString lowered = output.toLower();
    for (const Phrase &phrase : phrases) {
        if (disksOnly && !isDiskCause(phrase.cause))
            continue;
        if (lowered.contains(QLatin1String(phrase.text)))
            return textOf(phrase.cause);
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
