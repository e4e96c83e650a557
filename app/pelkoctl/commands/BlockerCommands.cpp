// Subcommands over the content blocker's conversion and compile step.
#include "CommandRegistry.h"

#include "blocker/RuleCompiler.h"
#include "blocker/RuleEngine.h"
#include "blocker/RuleJson.h"
#include "blocker/RuleListIdentifiers.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <vector>
#include <QJsonArray>
#include <QJsonObject>

namespace pelkoctl {
namespace {

using namespace pelko;

const RegisterCommand convert({{"blocker", "convert"}, "blocker convert < FILTER-LINES", AppKind::Core,
    [](CommandContext &context) {
        // The whole of standard input goes in as one list text, not as one text per line, and
        // nothing is converted before the input ends.
        const QString lines = QString::fromUtf8(context.readStandardInput());
        context.print(QString::fromUtf8(RuleJson::encodeConverted(RuleCompiler::convertTexts({lines}))));
        return 0;
    }});

// The pieces are named as the blocker names them, each file counting as a ready list named
// after the file, downloaded when it was last modified.
const RegisterCommand compile({{"blocker", "compile"}, "blocker compile LIST…", AppKind::Core,
    [](CommandContext &context) {
        const QStringList files = context.args();
        if (files.isEmpty()) {
            context.printError(QStringLiteral("用法：pelkoctl blocker compile 列表文件…"));
            return 2;
        }
        QList<std::pair<QString, double>> ready;
        for (const QString &file : files) {
            const QFileInfo info(file);
            // A directory or a device gets its own message here; a missing path falls through to
            // the next check. Every file is checked before the compile starts, so a bad path ends
            // the command without a partial result.
            if (info.exists() && !info.isFile()) {
                context.printError(QStringLiteral("过滤列表不是普通文件，没有读取：%1").arg(file));
                return 1;
            }
            if (!info.isFile() || !info.isReadable()) {
                context.printError(QStringLiteral("无法读取过滤列表：%1").arg(file));
                return 1;
            }
            // The name loses only its last suffix, so "ads.list.txt" becomes "ads.list". The time
            // is in seconds with a fraction: 1500 ms becomes 1.5.
            ready.append({info.completeBaseName(), info.lastModified().toMSecsSinceEpoch() / 1000.0});
        }
        const CompiledRules compiled = RuleCompiler::compileFilterFiles(files);
        // As many identifiers are asked for as there are rule counts, because the loop below pairs
        // the two lists by index.
        const QStringList identifiers =
            RuleListIdentifiers::numbered(RuleListIdentifiers::base(ready), compiled.ruleCounts.size());
        QJsonArray pieces;
        for (qsizetype i = 0; i < identifiers.size(); ++i)
            pieces.append(QJsonObject{{"identifier", identifiers[i]}, {"rules", qint64(compiled.ruleCounts[i])}});
        context.printJson(QJsonObject{
            {"pieces", pieces},
            {"popups", QJsonObject{{"blocks", qint64(compiled.popupBlockCount)}, {"allows", qint64(compiled.popupAllowCount)}}}});
        return 0;
    }});

// "--lists A B …": the files after the flag, up to the next option.
QStringList takeLists(CommandContext &context)
{
    // Works on a copy: unlike takeOption, this leaves the flag and the files in the context.
    // {"--lists", "a.txt", "b.txt", "--smart"} gives a.txt and b.txt. A flag with no file after it
    // gives an empty list, just as a missing flag does, and the callers answer both with their
    // usage line.
    QStringList args = context.args();
    QStringList files;
    const qsizetype flag = args.indexOf(QStringLiteral("--lists"));
    if (flag < 0)
        return files;
    for (qsizetype i = flag + 1; i < args.size() && !args[i].startsWith(QLatin1String("--")); ++i)
        files << args[i];
    return files;
}

// Gives the texts in the order of the files, or nullopt at the first file that fails. The error is
// printed here, so a caller only has to return its status.
std::optional<QStringList> readLists(CommandContext &context, const QStringList &files)
{
    QStringList texts;
    for (const QString &path : files) {
        const RuleCompiler::ListFileBytes file = RuleCompiler::readListFile(path);
        if (!file.error.isEmpty()) {
            context.printError(file.error);
            return std::nullopt;
        }
        texts << QString::fromUtf8(file.bytes);
    }
    return texts;
}

// One request line {"url","sourceUrl","type"}; the source is the top document.
std::optional<RuleRequest> requestOf(QByteArrayView line)
{
    // A line that is not a JSON object decodes to an empty object, so it ends at the same check as
    // one without a "url". A missing "sourceUrl" is passed on as an empty text.
    const QJsonObject object = QJsonDocument::fromJson(line.toByteArray()).object();
    const QString url = object.value(QLatin1String("url")).toString();
    if (url.isEmpty())
        return std::nullopt;
    return RuleRequest::make(url.toStdString(), object.value(QLatin1String("sourceUrl")).toString().toStdString(),
                             ResourceTypes::fromWebExtension(object.value(QLatin1String("type")).toString()));
}

// Prints one decision for each request line that is not blank, in input order, so that a caller
// can pair answers with requests by position.
const RegisterCommand match({{"blocker", "match"}, "blocker match --lists LIST… < REQUESTS", AppKind::Core,
    [](CommandContext &context) {
        const QStringList files = takeLists(context);
        if (files.isEmpty()) {
            context.printError(QStringLiteral("用法：pelkoctl blocker match --lists 列表文件… < 请求"));
            return 2;
        }
        const std::optional<QStringList> texts = readLists(context, files);
        if (!texts)
            return 1;
        const RuleEngine engine = RuleEngine::fromFilterLists(*texts);
        // The input is read to its end before the first answer, so a caller that waits for an
        // answer before closing its side of the pipe would wait forever.
        for (const QByteArray &line : context.readStandardInput().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const std::optional<RuleRequest> request = requestOf(line);
            // A line that gives no request still prints "allow"; skipping it would shift every
            // later answer by one.
            context.print(request && engine.blocks(*request) ? QStringLiteral("block") : QStringLiteral("allow"));
        }
        return 0;
    }});

const RegisterCommand bench({{"blocker", "bench"}, "blocker bench --lists LIST… --requests FILE", AppKind::Core,
    [](CommandContext &context) {
        // Taken before the lists are read, because takeLists stops at the next option: with
        // "--lists a --requests r b", removing the pair first leaves "--lists a b", and b counts
        // as a list too.
        const std::optional<QString> requestsFile = context.takeOption(QStringLiteral("requests"));
        const QStringList files = takeLists(context);
        if (files.isEmpty() || !requestsFile) {
            context.printError(QStringLiteral("用法：pelkoctl blocker bench --lists 列表文件… --requests 请求文件"));
            return 2;
        }
        QFile input(*requestsFile);
        if (!input.open(QIODevice::ReadOnly)) {
            context.printError(QStringLiteral("无法读取请求文件：%1").arg(*requestsFile));
            return 1;
        }
        const QList<QByteArray> lines = input.readAll().split('\n');
        const std::optional<QStringList> texts = readLists(context, files);
        if (!texts)
            return 1;

        using Clock = std::chrono::steady_clock;
        // The files are already in memory here, so the load time covers building the engine from
        // the texts and not the disk. The steady clock is not moved by changes to the system time.
        const auto loadStart = Clock::now();
        const RuleEngine engine = RuleEngine::fromFilterLists(*texts);
        const double loadMs = std::chrono::duration<double, std::milli>(Clock::now() - loadStart).count();

        struct Line {
            std::string url, source;
            ResourceType type;
        };
        // Decoded ahead of the timed loop, so that JSON parsing does not count towards a decision.
        // Lines without a "url" are dropped here, while the match command answers them with
        // "allow"; the "requests" figure counts only what is kept.
        std::vector<Line> requests;
        for (const QByteArray &line : lines) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            const QString url = object.value(QLatin1String("url")).toString();
            if (!url.isEmpty())
                requests.push_back({url.toStdString(), object.value(QLatin1String("sourceUrl")).toString().toStdString(),
                                    ResourceTypes::fromWebExtension(object.value(QLatin1String("type")).toString())});
        }
        // Each decision includes preparing the request from its texts.
        std::vector<double> micros;
        micros.reserve(requests.size());
        qint64 blocked = 0;
        for (const Line &line : requests) {
            const auto start = Clock::now();
            const bool blocks = engine.blocks(RuleRequest::make(line.url, line.source, line.type));
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            blocked += blocks;
        }
        // The quantiles pick by rank, so the times must be in ascending order. With 250 requests,
        // 0.5 picks index 125 and 0.99 picks 247 (247.5 cut down). The upper bound keeps the index
        // inside the vector, and without requests the result is 0.
        std::sort(micros.begin(), micros.end());
        const auto quantile = [&](double q) {
            return micros.empty() ? 0.0 : micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))];
        };
        context.printJson(QJsonObject{{"load_ms", loadMs}, {"median_us", quantile(0.5)}, {"p99_us", quantile(0.99)},
                                      {"blocked", blocked}, {"requests", qint64(requests.size())}});
        return 0;
    }});

} // namespace
} // namespace pelkoctl
