// Subcommands over the studio's waveform, timecodes and clip suggestions.
#include "CommandRegistry.h"

#include "common/AppError.h"
#include "common/RawValue.h"
#include "common/RecordJson.h"
#include "studio/AudioPeaks.h"
#include "studio/ClipSuggester.h"
#include "studio/StudioTimecode.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace pelkoctl {
namespace {

using pelko::AppError;

// Stricter than the segment command: one element that is not an object rejects the whole list, so
// no cue is dropped silently. Broken or empty JSON gives a document that is not an array and fails
// at the first test.
QList<pelko::ComposedCue> cuesFrom(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray())
        throw AppError(QStringLiteral("字幕不是 JSON 数组"));
    QList<pelko::ComposedCue> cues;
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            throw AppError(QStringLiteral("每条字幕都应是一个对象"));
        const pelko::RecordReader cue(value.toObject(), QStringLiteral("cue"));
        // The fields are given in the order in which ComposedCue declares them. The secondary text
        // and the speaker are read as optional; start, end and the primary text are not.
        cues.append({cue.number(QStringLiteral("start")), cue.number(QStringLiteral("end")),
                     cue.string(QStringLiteral("primary")), cue.optionalString(QStringLiteral("secondary")),
                     cue.optionalInteger(QStringLiteral("speaker"))});
    }
    return cues;
}

// A file that cannot be opened throws, with the system's reason passed along separately. An empty
// file is no error here and returns no bytes, which cuesFrom then refuses.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取文件“%1”").arg(path), {}, file.errorString());
    return file.readAll();
}

const RegisterCommand studioPeaks({{"studio", "peaks"}, "studio peaks FILE", AppKind::Core,
    [](CommandContext &context) {
        const QString path = context.arg(0);
        if (path.isEmpty())
            throw AppError(QStringLiteral("请给出媒体文件"));
        // No result and an empty result differ: the first is reported as unreadable sound, while
        // the second goes on and prints a count of 0.
        const std::optional<pelko::AudioPeaks> peaks = pelko::AudioPeaks::read(path, context.interruptToken());
        if (!peaks)
            throw AppError(QStringLiteral("读不出这个文件的声音：%1").arg(path));
        // max_element returns the end iterator for an empty list, and that must not be
        // dereferenced, so the empty case gets 0 directly.
        const float largest = peaks->values.isEmpty()
                                  ? 0.0f
                                  : *std::max_element(peaks->values.cbegin(), peaks->values.cend());
        context.printJson(QJsonObject{{QStringLiteral("count"), qint64(peaks->values.size())},
                                      {QStringLiteral("max"), double(largest)},
                                      {QStringLiteral("perSecond"), pelko::AudioPeaks::perSecond}});
        return 0;
    }});

const RegisterCommand studioTimecode({{"studio", "timecode"}, "studio timecode --fps N SECONDS", AppKind::Core,
    [](CommandContext &context) {
        bool fpsOK = false;
        bool secondsOK = false;
        // The default is text as well, so it passes through the same conversion and sets fpsOK.
        // The option is taken before argument 0 is read: "--fps 25 12.5" leaves 12.5 as the
        // seconds.
        const double fps = context.takeOption(QStringLiteral("fps")).value_or(QStringLiteral("30")).toDouble(&fpsOK);
        const double seconds = context.arg(0).toDouble(&secondsOK);
        if (!fpsOK || !secondsOK)
            throw AppError(QStringLiteral("请给出帧率（--fps）和秒数"));
        context.print(pelko::studioTimecode(seconds, fps));
        return 0;
    }});

const RegisterCommand clipsPrompt({{"clips", "prompt"}, "clips prompt --title T [--amount few|some|many] < CUES_JSON",
    AppKind::Core, [](CommandContext &context) {
        const QString title = context.takeOption(QStringLiteral("title")).value_or(QString());
        const QString amountText = context.takeOption(QStringLiteral("amount")).value_or(QStringLiteral("some"));
        // Checked before standard input is read, so a misspelt amount fails at once instead of
        // waiting for the cues.
        const std::optional<pelko::ClipAmount> amount = pelko::parseRaw<pelko::ClipAmount>(amountText);
        if (!amount)
            throw AppError(QStringLiteral("数量只能是 few、some 或 many"));
        const pelko::ClipSuggester::Prompt prompt =
            pelko::ClipSuggester::makePrompt(cuesFrom(context.readStandardInput()), title, *amount);
        // The notice that some lines were left out goes through printError, so the messages
        // printed below remain valid JSON on their own.
        if (prompt.isTrimmed())
            context.printError(QStringLiteral("字幕较长，只发送了前 %1 行").arg(prompt.sentLines));
        QJsonArray messages;
        for (const pelko::ChatMessage &message : prompt.messages)
            messages.append(QJsonObject{{QStringLiteral("role"), message.role}, {QStringLiteral("content"), message.content}});
        // The command stops at the messages and sends them to no provider; clips parse takes a
        // reply in a separate run.
        context.printJson(messages);
        return 0;
    }});

const RegisterCommand clipsParse({{"clips", "parse"}, "clips parse --cues CUES_JSON < REPLY", AppKind::Core,
    [](CommandContext &context) {
        // The cues must come from a file because standard input already carries the reply.
        const std::optional<QString> cues = context.takeOption(QStringLiteral("cues"));
        if (!cues)
            throw AppError(QStringLiteral("请用 --cues 给出字幕文件"));
        // C++ does not fix which argument is evaluated first, so the cue file may be read before
        // or after standard input. Nothing may depend on that order.
        const QList<pelko::ClipSuggestion> suggestions = pelko::ClipSuggester::parseReply(
            QString::fromUtf8(context.readStandardInput()), cuesFrom(readFile(*cues)));
        QJsonArray array;
        for (const pelko::ClipSuggestion &suggestion : suggestions) {
            QJsonObject object = suggestion.toJson();
            object.remove(QStringLiteral("id")); // new on every run
            array.append(object);
        }
        // Without suggestions this prints an empty array, so a reader gets a JSON array in that
        // case too.
        context.printJson(array);
        return 0;
    }});

} // namespace
} // namespace pelkoctl
