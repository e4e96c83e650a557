#include "blocker/RuleCompiler.h"

#include "async/MainThread.h"
#include "blocker/EncodedRules.h"
#include "blocker/FilterConditions.h"
#include "blocker/RuleJson.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <thread>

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

namespace {

// Each non-empty line of `text`, cut at every line break.
template <class Take>
void forEachLine(QStringView text, Take take)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i <= size; ++i) {
        if (i == size || isLineBreak(text[i])) {
            if (i > start)
                take(text.sliced(start, i - start));
            start = i + 1;
        }
    }
}

// The prepared lines one by one, as `preparedLines` lists them; nothing but the set of taken
// texts is held.
template <class Take>
void forEachPreparedLine(const QStringList &texts, Take take)
{
    // Blocks are resolved in each file before repeats are dropped: every block's "!#endif"
    // has the same text, so dropping repeats first would leave all later blocks open and
    // lose the rest of the list; a line of a false block must not hide its later copy either.
    // Sized once for every line there may be: a set grown by doubling rehashes every line
    // again and holds two tables while it does.
    qsizetype lineCount = 0;
    for (const QString &text : texts)
        lineCount += text.count(QLatin1Char('\n')) + 1;
    QSet<QStringView> taken;
    taken.reserve(lineCount);
    for (const QString &text : texts) {
        FilterListConverter::ConditionalBlocks blocks;
        forEachLine(text, [&](QStringView line) {
            if (line.size() > maximumLineLength || !blocks.passes(line))
                return;
            const qsizetype before = taken.size();
            taken.insert(line);
            if (taken.size() != before)
                take(line);
        });
    }
}

// The compile proper; `texts` are let go as soon as their lines are converted.
CompiledRules compileOwned(QStringList texts)
{
    using FilterListConverter::Group;
    using FilterListConverter::Rule;
    std::array<EncodedRules, FilterListConverter::groupCount> groups;
    QList<Rule> popupBlocks;
    QList<Rule> popupAllows;
    FilterListConverter::Assembly assembly([&](Group group, Rule &&rule) {
        if (group == Group::PopupBlocks)
            popupBlocks << std::move(rule);
        else if (group == Group::PopupAllows)
            popupAllows << std::move(rule);
        else
            groups[static_cast<size_t>(group)].add(rule);
    });
    forEachPreparedLine(texts, [&assembly](QStringView line) { assembly.add(line); });
    texts.clear();
    assembly.finish();

    std::array<qsizetype, FilterListConverter::groupCount> sizes{};
    for (size_t group = 0; group < groups.size(); ++group)
        sizes[group] = groups[group].size();
    CompiledRules compiled;
    for (const QList<FilterListConverter::ListPart> &parts : FilterListConverter::listLayout(sizes, maximumRulesPerList)) {
        // Sized once: a list grown by doubling would for a moment take twice its size.
        qsizetype bytes = 2;
        for (const FilterListConverter::ListPart &part : parts)
            bytes += groups[static_cast<size_t>(part.group)].bytes(part.begin, part.end);
        QByteArray list;
        list.reserve(bytes);
        list += '[';
        qsizetype rules = 0;
        for (const FilterListConverter::ListPart &part : parts) {
            // The main groups go into the lists in order and once, the exceptions into each.
            const bool lastUse = part.group == Group::GenericHiding || part.group == Group::SiteHiding ||
                                 part.group == Group::Blocking;
            groups[static_cast<size_t>(part.group)].appendTo(list, part.begin, part.end, lastUse);
            rules += part.end - part.begin;
        }
        list += ']';
        compiled.lists << std::move(list);
        compiled.ruleCounts << rules;
    }
    compiled.popupRules = RuleJson::encodePopupRules(popupBlocks, popupAllows);
    compiled.popupBlockCount = popupBlocks.size();
    compiled.popupAllowCount = popupAllows.size();
    return compiled;
}

} // namespace

QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    lines.reserve(text.size() / 40);
    forEachLine(text, [&lines](QStringView line) { lines << line; });
    return lines;
}

QList<QStringView> preparedLines(const QStringList &texts)
{
    QList<QStringView> lines;
    forEachPreparedLine(texts, [&lines](QStringView line) { lines << line; });
    return lines;
}

FilterListConverter::Converted convertTexts(const QStringList &texts)
{
    // Every rule is held here in the end anyway: the prepared lines are converted side by side.
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return FilterListConverter::convertInRuns(preparedLines(texts), std::min(threads, 8));
}

CompiledRules compileTexts(const QStringList &texts)
{
    return compileOwned(texts);
}

CompiledRules compileFilterFiles(const QStringList &files)
{
    QStringList texts;
    for (const QString &file : files) {
        if (std::optional<QString> text = readUtf8(file))
            texts << std::move(*text);
    }
    return compileOwned(std::move(texts));
}

Task<CompiledRules> compileInBackground(QStringList files, QString popupFile)
{
    co_return co_await runOnWorker([files = std::move(files), popupFile = std::move(popupFile)] {
        CompiledRules compiled = compileFilterFiles(files);
        compiled.popupFilter = writePopupFilter(popupFile, compiled.popupRules);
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
