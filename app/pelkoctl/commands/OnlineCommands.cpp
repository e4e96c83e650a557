// Subcommands over the yt-dlp client, its output lines and the site rules.
#include "CommandRegistry.h"

#include "async/BlockingWait.h"
#include "model/MediaSource.h"
#include "online/SiteClassification.h"
#include "online/YtDlpClient.h"
#include "platform/AppDirectories.h"
#include "common/RecordJson.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>

namespace pelkoctl {
namespace {

using namespace pelko;

// The managed tools folder first, then PATH, as the tool manager finds them.
std::optional<QString> locateTool(ExternalTool tool)
{
    const QString name = toolExecutableName(tool);
    const QFileInfo managed(QDir(AppDirectories::toolsFolder()).filePath(name));
    // A managed file that exists but cannot be executed is passed over, and the search goes on in
    // PATH.
    if (managed.isFile() && managed.isExecutable())
        return managed.absoluteFilePath();
    const QString found = QStandardPaths::findExecutable(name);
    // findExecutable reports a miss as an empty string, which is turned into nullopt here so that
    // callers have one way to test for it.
    return found.isEmpty() ? std::nullopt : std::optional<QString>(found);
}

// Takes --proxy out of the context as well, so the callers make the client before they read the
// positional arguments. locateTool is handed over as the way to find the programs, and no browser
// is chosen for cookies.
YtDlpClient makeClient(CommandContext &context)
{
    const QString proxy = context.takeOption(QStringLiteral("proxy")).value_or(QString());
    return YtDlpClient::fromTools(locateTool, CookieBrowser::None, proxy);
}

// Only a missing option falls back to the 1080 default. A misspelt quality is an error, so a
// download never runs with a quality other than the one asked for.
DownloadQuality takeQuality(CommandContext &context)
{
    const std::optional<QString> text = context.takeOption(QStringLiteral("quality"));
    if (!text)
        return DownloadQuality::Compatible1080;
    if (const std::optional<DownloadQuality> quality = parseRaw<DownloadQuality>(*text))
        return *quality;
    throw AppError(QStringLiteral("未知的画质：%1（可用 compatible1080、compatible720、best、audioOnly）").arg(*text));
}

// An empty argument counts as missing. The name in what is used only for the error text.
QString requireArg(CommandContext &context, int index, const char *what)
{
    const QString value = context.arg(index);
    if (value.isEmpty())
        throw AppError(QStringLiteral("缺少参数：%1").arg(QLatin1String(what)));
    return value;
}

// The tests ask whether a value is present, not whether it is above zero: 0 downloaded bytes is
// still written, while an unknown total leaves its key out.
QJsonObject progressJson(const YtDlpProgress &progress)
{
    QJsonObject object{{QStringLiteral("status"), progress.status}};
    if (progress.downloadedBytes)
        object.insert(QStringLiteral("downloadedBytes"), *progress.downloadedBytes);
    if (progress.totalBytes)
        object.insert(QStringLiteral("totalBytes"), *progress.totalBytes);
    if (progress.speed)
        object.insert(QStringLiteral("speed"), *progress.speed);
    if (progress.eta)
        object.insert(QStringLiteral("eta"), *progress.eta);
    return object;
}

// The compact form keeps an object on one line, so a program reading the output can handle it line
// by line as it arrives.
void printLine(CommandContext &context, const QJsonObject &object)
{
    context.print(QString::fromUtf8(RecordJson::encodeCompact(object)));
}

// Prints the argument list that the client would use, one argument to a line, without starting
// yt-dlp.
const RegisterCommand ytDlpArgs({{"ytdlp", "args"},
    "ytdlp args probe|stream|metadata|download|subtitles URL [--quality Q] [--dest DIR] [--languages a,b] [--proxy P]",
    AppKind::Core, [](CommandContext &context) {
        // The options are taken first, so that positions 0 and 1 below are the operation and the
        // URL.
        const DownloadQuality quality = takeQuality(context);
        const QString dest = context.takeOption(QStringLiteral("dest")).value_or(QDir::currentPath());
        // Empty parts are dropped: "en,,zh" gives two languages, and without the option the list
        // is empty instead of holding one empty name.
        const QStringList languages =
            context.takeOption(QStringLiteral("languages")).value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
        YtDlpClient client;
        try {
            client = makeClient(context);
        } catch (const AppError &) {
            client.executable = QStringLiteral("yt-dlp"); // the list does not need the program
        }
        const QString operation = requireArg(context, 0, "OPERATION");
        const QString url = requireArg(context, 1, "URL");
        QStringList arguments;
        if (operation == QLatin1String("probe"))
            arguments = client.probeArguments(url);
        else if (operation == QLatin1String("stream"))
            arguments = client.streamArguments(url, quality == DownloadQuality::Compatible720 ? 720 : 1080);
        else if (operation == QLatin1String("metadata"))
            arguments = client.metadataArguments(url);
        else if (operation == QLatin1String("download"))
            arguments = client.downloadArguments(url, quality, std::nullopt, dest);
        else if (operation == QLatin1String("subtitles"))
            arguments = client.subtitleArguments(url, languages, dest);
        else
            throw AppError(QStringLiteral("未知的操作：%1").arg(operation));
        for (const QString &argument : arguments)
            context.print(argument);
        return 0;
    }});

const RegisterCommand ytDlpProbe({{"ytdlp", "probe"}, "ytdlp probe URL", AppKind::Core, [](CommandContext &context) {
    const YtDlpClient client = makeClient(context);
    // The interrupt token is passed into the probe, so that an interrupt can reach the work while
    // this thread is blocked waiting for it.
    const QList<FoundVideo> found = blockingWait(client.probe(requireArg(context, 0, "URL"), context.interruptToken()));
    QJsonArray list;
    for (const FoundVideo &video : found)
        list.append(video.toJson());
    context.printJson(list);
    return 0;
}});

const RegisterCommand ytDlpMetadata({{"ytdlp", "metadata"}, "ytdlp metadata URL", AppKind::Core, [](CommandContext &context) {
    const YtDlpClient client = makeClient(context);
    const VideoMetadata metadata =
        blockingWait(client.metadata(requireArg(context, 0, "URL"), std::nullopt, context.interruptToken()));
    context.printJson(metadata.toJson());
    return 0;
}});

const RegisterCommand ytDlpDownload({{"ytdlp", "download"}, "ytdlp download URL DEST [--quality Q] [--proxy P]",
    AppKind::Core, [](CommandContext &context) {
        const DownloadQuality quality = takeQuality(context);
        const YtDlpClient client = makeClient(context);
        const QString url = requireArg(context, 0, "URL");
        // A relative folder is resolved against the current directory, so the client and the error
        // text below both get a full path.
        const QString dest = QDir(requireArg(context, 1, "DEST")).absolutePath();
        // mkpath creates missing parent folders too and succeeds if the folder is already there.
        if (!QDir().mkpath(dest))
            throw AppError(QStringLiteral("无法创建文件夹：%1").arg(dest));
        // The output is a stream of progress objects, one per line, followed by the path of the
        // file as the last line, which is plain text and not JSON. The callback holds context by
        // reference, which works because blockingWait keeps this call active until the download
        // has ended.
        const QString file = blockingWait(client.download(
            url, quality, std::nullopt, dest, {},
            [&context](const YtDlpProgress &progress, int part, int parts) {
                QJsonObject object = progressJson(progress);
                // part and parts are added to the progress object because a download can report on
                // more than one part.
                object.insert(QStringLiteral("part"), part);
                object.insert(QStringLiteral("parts"), parts);
                printLine(context, object);
            },
            context.interruptToken()));
        context.print(file);
        return 0;
    }});

const RegisterCommand ytDlpParseLine({{"ytdlp", "parse-line"}, "ytdlp parse-line TEXT", AppKind::Core,
    [](CommandContext &context) {
        // The arguments are joined with single spaces, so runs of spaces in the tested line
        // survive only if it is quoted.
        const YtDlpEvent event = YtDlpOutputParser::parse(context.args().join(QLatin1Char(' ')));
        QJsonObject object{{QStringLiteral("kind"), YtDlpOutputParser::kindName(event.kind)}};
        // An event carries either progress or text in the output, never both; kind tells the
        // reader which key to expect.
        if (event.kind == YtDlpEvent::Kind::Progress)
            object.insert(QStringLiteral("progress"), progressJson(event.progress));
        else
            object.insert(QStringLiteral("text"), event.text);
        context.printJson(object);
        return 0;
    }});

const RegisterCommand site({{"site"}, "site URL", AppKind::Core, [](CommandContext &context) {
    const QString text = requireArg(context, 0, "URL");
    const QUrl url(text);
    // The fully encoded host is plain ASCII, so an international domain reaches the site rules in
    // its "xn--" form. The base domain found here is also the key for the display name.
    const QString key = SiteClassification::baseDomain(url.host(QUrl::FullyEncoded));
    context.printJson(QJsonObject{
        {QStringLiteral("source"), rawValue(MediaSources::detect(text))},
        {QStringLiteral("baseDomain"), key},
        {QStringLiteral("displayName"), SiteClassification::siteDisplayName(key)},
        {QStringLiteral("pageKind"), SiteClassification::kindName(SiteClassification::videoPageKind(url))},
    });
    return 0;
}});

} // namespace
} // namespace pelkoctl
