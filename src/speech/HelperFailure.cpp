#include "speech/HelperFailure.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <csignal>

namespace pelko::HelperFailure {
namespace {

QString subtitlesText(const char *text)
{
    return QCoreApplication::translate("Subtitles", text);
}

// A source file named with the folders of the machine the library was built on keeps only its
// name: "/home/b/whisper.cpp/ggml/src/ggml.c:1804" reads "ggml.c:1804".
QString withoutSourceFolders(const QString &line)
{
    static const QRegularExpression folders(QStringLiteral("(?:/[^\\s/:]+)+/([^\\s/:]+:\\d+)"));
    QString text = line;
    return text.replace(folders, QStringLiteral("\\1"));
}

// The last error line, without the helper's mark.
QString lastErrorLine(const QString &errorTail)
{
    const QStringList lines = errorTail.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString text = line->trimmed();
        if (isErrorLine(text))
            return withoutSourceFolders(text.startsWith(errorMark) ? text.mid(errorMark.size()).trimmed() : text);
    }
    return QString();
}

// The signals that ask a process to end, by their names.
const char *stopSignalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return nullptr;
    }
}

} // namespace

bool isErrorLine(const QString &line)
{
    const QString text = line.trimmed();
    return (text.startsWith(errorMark) && text.size() > errorMark.size()) || text.contains(QLatin1String("GGML_ASSERT("))
        || text.contains(QLatin1String("Assertion `"));
}

WhisperError describe(bool bySignal, int code, const QString &errorTail)
{
    QString how;
    if (bySignal && stopSignalName(code))
        how = subtitlesText("语音识别程序被外部结束（信号 %1，%2）").arg(code).arg(QLatin1String(stopSignalName(code)));
    else if (bySignal && code == SIGKILL)
        how = subtitlesText("语音识别程序被强行结束（信号 %1），可能是内存不足").arg(code);
    else if (bySignal)
        how = subtitlesText("语音识别程序异常终止（信号 %1）").arg(code);
    else
        how = subtitlesText("语音识别程序意外退出（退出码 %1）").arg(code);
    // A helper ended from outside did not fail by itself: the library's last words are no reason.
    const bool fromOutside = bySignal && (stopSignalName(code) || code == SIGKILL);
    const QString words = fromOutside ? QString() : lastErrorLine(errorTail);
    return WhisperError::recognitionFailed(words.isEmpty() ? how : how + QStringLiteral("：") + words);
}

} // namespace pelko::HelperFailure
