#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace pelko::test {

// The declared graph of areas: each area, bottom up, with the areas it may include.
struct AreaGraph {
    QStringList order;
    QHash<QString, QSet<QString>> allowed;
    QStringList problems; // lines that do not parse, unknown or later areas named as allowed

    static AreaGraph parse(const QString &text);
    bool hasArea(const QString &area) const { return allowed.contains(area); }
};

// One `#include "area/…"` of a file that the graph does not allow.
struct ForbiddenInclude {
    QString file;
    int line = 0;
    QString from;
    QString to;

    QString describe() const;
};

// The area named by the first path component of every quoted include of `text`; names that
// are no area of the graph (a library's own folders) are left out.
QList<QPair<int, QString>> includedAreas(const QString &text, const AreaGraph &graph);

// The includes of one file of area `from` that leave the graph.
QList<ForbiddenInclude> forbiddenIncludes(const AreaGraph &graph, const QString &from,
                                          const QString &file, const QString &text);

// Every source file below `root`/src and `root`/app, its area being its first folder there.
QList<ForbiddenInclude> forbiddenIncludesInTree(const AreaGraph &graph, const QString &root,
                                                QStringList *undeclaredAreas);

// The areas that `set(PELKO_AREAS …)` names in a CMakeLists.txt, in order.
QStringList cmakeAreaOrder(const QString &cmakeText);

} // namespace pelko::test
