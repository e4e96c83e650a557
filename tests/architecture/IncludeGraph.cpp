/*
 * Reads the declared graph of areas from text and finds the quoted includes that step outside it.
 * A tree scan gives each file an area from its path, takes the include lines from its text and
 * compares each target with the allowed set. Faults in the graph text are collected in `problems`
 * while parsing goes on, so a caller has to look there before relying on the result.
 */
#include "architecture/IncludeGraph.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace pelko::test {

AreaGraph AreaGraph::parse(const QString &text)
{
    AreaGraph graph;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].section(u'#', 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(u':');
        // Rejects a missing colon (-1) as well as an empty name before it (0).
        if (colon <= 0) {
            graph.problems.append(QStringLiteral("line %1 has no \"area:\"").arg(i + 1));
            continue;
        }
        const QString area = line.left(colon).trimmed();
        QSet<QString> allowed;
        for (const QString &name : line.mid(colon + 1).split(u' ', Qt::SkipEmptyParts)) {
            // Naming only earlier areas keeps the graph free of cycles.
            if (!graph.allowed.contains(name))
                graph.problems.append(QStringLiteral("%1 may include %2, which is not declared above it")
                                          .arg(area, name));
            allowed.insert(name);
        }
        // The area is entered only after its own names are checked, so an area that lists itself
        // is reported too. A second declaration replaces the first one's set and appears twice in
        // `order`.
        if (graph.allowed.contains(area))
            graph.problems.append(QStringLiteral("%1 is declared twice").arg(area));
        graph.order.append(area);
        graph.allowed.insert(area, allowed);
    }
    return graph;
}

QString ForbiddenInclude::describe() const
{
    return QStringLiteral("%1:%2: %3 includes %4").arg(file).arg(line).arg(from, to);
}

QList<QPair<int, QString>> includedAreas(const QString &text, const AreaGraph &graph)
{
    // The anchor at the line start skips includes behind "//". Blanks are matched as [ \t] rather
    // than \s, so a match cannot begin on an empty line above and shift the line number counted
    // below.
    static const QRegularExpression include(QStringLiteral(R"(^[ \t]*#[ \t]*include[ \t]*"([A-Za-z_]+)/)"),
                                            QRegularExpression::MultilineOption);
    QList<QPair<int, QString>> found;
    auto it = include.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString area = match.captured(1);
        if (!graph.hasArea(area))
            continue;
        const int line = int(text.left(match.capturedStart()).count(u'\n')) + 1;
        found.append({line, area});
    }
    return found;
}

QList<ForbiddenInclude> forbiddenIncludes(const AreaGraph &graph, const QString &from,
                                          const QString &file, const QString &text)
{
    QList<ForbiddenInclude> forbidden;
    // An undeclared area gets an empty set, which leaves it only its own headers.
    const QSet<QString> allowed = graph.allowed.value(from);
    for (const auto &[line, to] : includedAreas(text, graph)) {
        if (to != from && !allowed.contains(to))
            forbidden.append({file, line, from, to});
    }
    return forbidden;
}

QList<ForbiddenInclude> forbiddenIncludesInTree(const AreaGraph &graph, const QString &root,
                                                QStringList *undeclaredAreas)
{
    QList<ForbiddenInclude> forbidden;
    for (const QString top : {QStringLiteral("src"), QStringLiteral("app")}) {
        const QDir base(root + u'/' + top);
        QDirIterator it(base.path(), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = base.relativeFilePath(path);
            // Everything below app/ is one area, while below src/ the first folder names it:
            // model/A.h belongs to model.
            const QString area = top == u"app" ? QStringLiteral("app") : relative.section(u'/', 0, 0);
            if (!relative.contains(u'/'))
                continue; // src/ itself holds no sources
            // Files of an undeclared area are not checked; the area is listed once, and the caller
            // may pass null to ignore it.
            if (!graph.hasArea(area)) {
                if (undeclaredAreas && !undeclaredAreas->contains(area))
                    undeclaredAreas->append(area);
                continue;
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            forbidden += forbiddenIncludes(graph, area, top + u'/' + relative,
                                           QString::fromUtf8(file.readAll()));
        }
    }
    return forbidden;
}

QStringList cmakeAreaOrder(const QString &cmakeText)
{
    static const QRegularExpression list(QStringLiteral(R"(set\(\s*PELKO_AREAS\s+([^)]*)\))"));
    const auto match = list.match(cmakeText);
    // The list may span several lines; simplified() turns each run of white space into one space
    // before the split.
    return match.hasMatch() ? match.captured(1).simplified().split(u' ', Qt::SkipEmptyParts) : QStringList{};
}

} // namespace pelko::test
