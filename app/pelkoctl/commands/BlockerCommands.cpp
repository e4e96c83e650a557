// Subcommands over the content blocker's conversion and compile step.
#include "CommandRegistry.h"

#include "blocker/RuleCompiler.h"
#include "blocker/RuleJson.h"
#include "blocker/RuleListIdentifiers.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace pelkoctl {
namespace {

using namespace pelko;

const RegisterCommand convert({{"blocker", "convert"}, "blocker convert < FILTER-LINES", AppKind::Core,
    [](CommandContext &context) {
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
            if (!info.isFile() || !info.isReadable()) {
                context.printError(QStringLiteral("无法读取过滤列表：%1").arg(file));
                return 1;
            }
            ready.append({info.completeBaseName(), info.lastModified().toMSecsSinceEpoch() / 1000.0});
        }
        const CompiledRules compiled = RuleCompiler::compileFilterFiles(files);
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

} // namespace
} // namespace pelkoctl
