#include "blocker/RuleCompiler.h"

#include "async/MainThread.h"
#include "blocker/FilterConditions.h"
#include "blocker/RuleJson.h"
#include "common/AtomicWrite.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSet>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelko::RuleCompiler {
namespace {

Q_LOGGING_CATEGORY(lcCompile, "pelko.blocker.compile")

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029: return true;
    default: return false;
    }
}

std::optional<QString> readUtf8(const QString &path)
{
    const ListFileBytes file = readListFile(path);
    if (!file.error.isEmpty()) {
        qCInfo(lcCompile) << "list file passed over:" << file.error;
        return std::nullopt;
    }
    const QByteArray &bytes = file.bytes;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        qCInfo(lcCompile) << "list file is not UTF-8, passed over:" << path;
        return std::nullopt;
    }
    return text;
}

} // namespace

ListFileBytes readListFile(const QString &path)
{
    ListFileBytes read;
    // Opened without blocking, so that a FIFO without a writer is seen for what it is; the
    // type is asked of the opened file, not of the name, which may change in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        read.error = QStringLiteral("无法读取过滤列表：%1").arg(path);
        return read;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        read.error = QStringLiteral("过滤列表不是普通文件，没有读取：%1").arg(path);
        return read;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        read.error = QStringLiteral("无法读取过滤列表：%1").arg(path);
        return read;
    }
    read.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        read.bytes.clear();
        read.error = QStringLiteral("无法读取过滤列表：%1").arg(path);
    }
    return read;
}

QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    lines.reserve(text.size() / 40);
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i <= size; ++i) {
        if (i == size || isLineBreak(text[i])) {
            if (i > start)
                lines << text.sliced(start, i - start);
            start = i + 1;
        }
    }
    return lines;
}

QList<QStringView> preparedLines(const QStringList &texts)
{
    // Blocks are resolved in each file before repeats are dropped: every block's "!#endif"
    // has the same text, so dropping repeats first would leave all later blocks open and
    // lose the rest of the list; a line of a false block must not hide its later copy either.
    QSet<QStringView> taken;
    QList<QStringView> lines;
    for (const QString &text : texts) {
        QList<QStringView> fileLines;
        for (const QStringView line : splitLines(text)) {
            if (line.size() <= maximumLineLength)
                fileLines << line;
        }
        for (const QStringView line : FilterListConverter::resolveConditionalBlocks(fileLines)) {
            if (taken.contains(line))
                continue;
            taken.insert(line);
            lines << line;
        }
    }
    return lines;
}

FilterListConverter::Converted convertTexts(const QStringList &texts)
{
    return FilterListConverter::convert(preparedLines(texts));
}

CompiledRules compileTexts(const QStringList &texts)
{
    const FilterListConverter::Converted converted = convertTexts(texts);
    CompiledRules compiled;
    for (const QList<FilterListConverter::Rule> &list : FilterListConverter::cutIntoLists(converted, maximumRulesPerList)) {
        compiled.lists << RuleJson::encodeRules(list);
        compiled.ruleCounts << list.size();
    }
    compiled.popupRules = RuleJson::encodePopupRules(converted.popupBlocks, converted.popupAllows);
    compiled.popupBlockCount = converted.popupBlocks.size();
    compiled.popupAllowCount = converted.popupAllows.size();
    return compiled;
}

CompiledRules compileFilterFiles(const QStringList &files)
{
    QStringList texts;
    for (const QString &file : files) {
        if (std::optional<QString> text = readUtf8(file))
            texts << std::move(*text);
    }
    return compileTexts(texts);
}

Task<CompiledRules> compileInBackground(QStringList files, QString popupFile)
{
    co_return co_await runOnWorker([files = std::move(files), popupFile = std::move(popupFile)] {
        CompiledRules compiled = compileFilterFiles(files);
        try {
            writeFileAtomically(popupFile, compiled.popupRules);
        } catch (const std::exception &error) {
            qCWarning(lcCompile) << "pop-up rules not written:" << error.what();
        }
        return compiled;
    });
}

QString popupFilePath(const QString &folder, const QStringList &identifiers)
{
    QString base;
    if (!identifiers.isEmpty())
        base = identifiers.first().split(QLatin1Char('#'), Qt::SkipEmptyParts).value(0);
    if (base.isEmpty())
        base = QStringLiteral("none");
    return QDir(folder).filePath(base + QStringLiteral(".popups.json"));
}

} // namespace pelko::RuleCompiler
