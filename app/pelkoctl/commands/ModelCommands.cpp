// Subcommands over the shared media and subtitle model.
#include "CommandRegistry.h"

#include "model/ASSWriter.h"
#include "platform/KeychainStore.h"
#include "model/MediaItemRecord.h"
#include "model/SRTCodec.h"
#include "model/SubtitleComposer.h"
#include "model/SubtitleLanguage.h"
#include "model/SubtitleStyle.h"
#include "common/RecordJson.h"

#include <QFile>
#include <QJsonArray>

namespace pelkoctl {
namespace {

using namespace pelko;

// Runs the subtitle, media record and style code on text from standard input or files and prints
// what comes out as JSON, SRT or ASS. The helpers at the top turn JSON arrays into cues and cues
// into JSON, and the commands hand the values to the codec, the composer or the ASS writer. What
// compose prints has the same keys that ass reads, so one can feed the other. Bad input is mostly
// thrown as an AppError and left to the caller, while two further commands read and write stored
// secrets.
QJsonArray objectsOf(const QByteArray &text)
{
    const QJsonValue value = RecordJson::decode(text);
    if (!value.isArray())
        throw AppError(QStringLiteral("输入应为 JSON 数组"));
    return value.toArray();
}

// An element that is not an object turns into an empty object in toObject, so it is
// SubtitleCue::fromJson that decides what becomes of it.
QList<SubtitleCue> cuesFrom(const QByteArray &text)
{
    QList<SubtitleCue> cues;
    for (const QJsonValue &value : objectsOf(text))
        cues.append(SubtitleCue::fromJson(value.toObject()));
    return cues;
}

QJsonArray jsonOf(const QList<SubtitleCue> &cues)
{
    QJsonArray array;
    for (const SubtitleCue &cue : cues)
        array.append(cue.toJson());
    return array;
}

// Optional parts are left out, not written as null. The keys must stay the same as those in
// composedFrom, which reads this form back.
QJsonObject jsonOf(const ComposedCue &cue)
{
    QJsonObject object{{QStringLiteral("start"), cue.start}, {QStringLiteral("end"), cue.end},
                       {QStringLiteral("primary"), cue.primary}};
    if (cue.secondary)
        object.insert(QStringLiteral("secondary"), *cue.secondary);
    if (cue.speaker)
        object.insert(QStringLiteral("speaker"), *cue.speaker);
    return object;
}

// The braces fill ComposedCue by position, so the order start, end, primary, secondary, speaker
// has to follow its fields. The first three are read as required values, the last two as optional
// ones.
ComposedCue composedFrom(const QJsonValue &value)
{
    const RecordReader reader(value.toObject(), QStringLiteral("cue"));
    return {reader.number(QStringLiteral("start")), reader.number(QStringLiteral("end")),
            reader.string(QStringLiteral("primary")), reader.optionalString(QStringLiteral("secondary")),
            reader.optionalInteger(QStringLiteral("speaker"))};
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取文件“%1”").arg(path), {}, file.errorString());
    return file.readAll();
}

// Missing text leaves ok false and is refused just like text that is not a number. The test is
// written as !(value > 0) so that NaN, for which every comparison is false, is refused together
// with 0 and negative values.
double positiveNumber(const std::optional<QString> &text, const char *what)
{
    bool ok = false;
    const double value = text ? text->toDouble(&ok) : 0;
    if (!ok || !(value > 0))
        throw AppError(QStringLiteral("%1 必须是正数").arg(QLatin1String(what)));
    return value;
}

const RegisterCommand recordNormalize({{"record", "normalize"}, "record normalize < item.json", AppKind::Core,
    [](CommandContext &context) {
        try {
            const MediaItemRecord record = MediaItemRecord::decode(context.readStandardInput());
            context.print(QString::fromUtf8(record.encode()));
        } catch (const AppError &error) {
            // The error is caught here so that its detail is printed after the message; when there
            // is no detail, the message stands alone.
            context.printError(error.detail().isEmpty() ? error.userMessage()
                                                        : error.userMessage() + QStringLiteral("：") + error.detail());
            return 1;
        }
        return 0;
    }});

const RegisterCommand srtParse({{"srt", "parse"}, "srt parse < SRT", AppKind::Core, [](CommandContext &context) {
    context.printJson(jsonOf(SRTCodec::parse(QString::fromUtf8(context.readStandardInput()))));
    return 0;
}});

const RegisterCommand srtWrite({{"srt", "write"}, "srt write < CUES.json", AppKind::Core, [](CommandContext &context) {
    QString text = SRTCodec::write(cuesFrom(context.readStandardInput()));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1); // print ends the line
    // Empty text prints nothing at all, where print would otherwise add a blank line.
    if (!text.isEmpty())
        context.print(text);
    return 0;
}});

const RegisterCommand srtClean({{"srt", "clean"}, "srt clean < CUES.json", AppKind::Core, [](CommandContext &context) {
    context.printJson(jsonOf(SRTCodec::clean(cuesFrom(context.readStandardInput()))));
    return 0;
}});

const RegisterCommand compose({{"compose"}, "compose PRIMARY.srt [SECONDARY.srt]", AppKind::Core,
    [](CommandContext &context) {
        if (context.arg(0).isEmpty())
            throw AppError(QStringLiteral("请给出第一行字幕的 SRT 文件"));
        const auto primary = SRTCodec::parseFile(context.arg(0));
        // Without a second file the composer gets an empty secondary list and works from the
        // primary cues alone.
        const auto secondary = context.arg(1).isEmpty() ? QList<SubtitleCue>() : SRTCodec::parseFile(context.arg(1));
        QJsonArray array;
        for (const ComposedCue &cue : SubtitleComposer::compose(primary, secondary))
            array.append(jsonOf(cue));
        context.printJson(array);
        return 0;
    }});

const RegisterCommand ass({{"ass"}, "ass --width W --height H [--style STYLE.json] < COMPOSED.json", AppKind::Core,
    [](CommandContext &context) {
        const auto width = context.takeOption(QStringLiteral("width"));
        const auto height = context.takeOption(QStringLiteral("height"));
        const auto stylePath = context.takeOption(QStringLiteral("style"));
        std::optional<QSizeF> size;
        // Giving one side makes both required: --width 1920 alone fails on --height. With neither,
        // size stays empty and the writer is called without a picture size.
        if (width || height)
            size = QSizeF(positiveNumber(width, "--width"), positiveNumber(height, "--height"));
        const SubtitleStyle style = stylePath ? SubtitleStyle::fromJson(RecordJson::decode(readFile(*stylePath)))
                                              : SubtitleStyle();
        QList<ComposedCue> cues;
        for (const QJsonValue &value : objectsOf(context.readStandardInput()))
            cues.append(composedFrom(value));
        QString document = makeASSDocument(cues, style, size);
        // print ends the line itself, so the last character is taken off first. This relies on the
        // document ending with a line break.
        document.chop(1);
        context.print(document);
        return 0;
    }});

const RegisterCommand lang({{"lang"}, "lang CODE", AppKind::Core, [](CommandContext &context) {
    const SubtitleLanguage language = SubtitleLanguage::forCode(context.arg(0));
    context.printJson(QJsonObject{{QStringLiteral("code"), language.code},
                                  {QStringLiteral("name"), language.name},
                                  {QStringLiteral("englishName"), language.englishName},
                                  {QStringLiteral("shortName"), language.shortName},
                                  {QStringLiteral("badge"), language.badge}});
    return 0;
}});

const RegisterCommand secretGet({{"secret", "get"}, "secret get NAME", AppKind::Core, [](CommandContext &context) {
    const auto value = SecretServiceKeychain().get(context.arg(0));
    // A name with no stored value gives exit code 1 and a message through printError, so a script
    // can tell it from a value that was found.
    if (!value) {
        context.printError(QStringLiteral("没有保存名为“%1”的密钥").arg(context.arg(0)));
        return 1;
    }
    context.print(*value);
    return 0;
}});

const RegisterCommand secretSet({{"secret", "set"}, "secret set NAME [VALUE]", AppKind::Core,
    [](CommandContext &context) {
        if (context.arg(0).isEmpty())
            throw AppError(QStringLiteral("请给出密钥的名称"));
        const QString value = context.arg(1);
        // A value that is left out and one that is empty are treated alike: both reach set as
        // nullopt, so an empty string is never passed on as a secret.
        SecretServiceKeychain().set(value.isEmpty() ? std::nullopt : std::optional<QString>(value), context.arg(0));
        return 0;
    }});

} // namespace
} // namespace pelkoctl
