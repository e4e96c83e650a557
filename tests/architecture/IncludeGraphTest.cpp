// The include graph of the areas: every `#include "area/…"` in src/ and app/ runs along an
// edge that AreaGraph.txt declares, and src/CMakeLists.txt adds the areas in its order.
#include "architecture/IncludeGraph.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace pelko::test;

namespace {

// An unreadable file gives an empty string, so callers notice it by what they find missing in the
// text.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

AreaGraph declaredGraph()
{
    return AreaGraph::parse(readFile(QStringLiteral(PELKO_SOURCE_DIR "/tests/architecture/AreaGraph.txt")));
}

// Three areas, each allowed to include all those above it. The trailing remark on the model line
// also exercises the stripping of "#" comments.
const char *const smallGraph = "common:\n"
                               "model: common   # shared vocabulary\n"
                               "shell: common model\n";

// One file's text, the area it is taken to belong to, and the findings expected in order of
// appearance.
struct IncludeCase {
    const char *from;
    const char *text;
    QStringList forbidden; // "line:to"
};

class IncludeEdges : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(IncludeEdges, ReportsOnlyEdgesOutsideTheGraph)
{
    const IncludeCase &c = GetParam();
    const AreaGraph graph = AreaGraph::parse(QString::fromUtf8(smallGraph));
    QStringList found;
    // The file name does not matter here; it is only carried into the result.
    for (const ForbiddenInclude &f : forbiddenIncludes(graph, c.from, "f.cpp", QString::fromUtf8(c.text)))
        found.append(QStringLiteral("%1:%2").arg(f.line).arg(f.to));
    EXPECT_EQ(found, c.forbidden) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Edges, IncludeEdges, ::testing::Values(
    IncludeCase{"shell", "#include \"model/A.h\"\n#include \"common/B.h\"\n", {}},
    IncludeCase{"model", "#include \"model/A.h\"\n", {}},
    IncludeCase{"model", "#include \"common/A.h\"\n#include \"shell/B.h\"\n", {"2:shell"}},
    IncludeCase{"common", "  #  include \"model/A.h\"\n", {"1:model"}},
    IncludeCase{"common", "#include \"model/A.h\" // and again\n#include \"shell/B.h\"\n", {"1:model", "2:shell"}},
    // Not an include of an area: commented out, angle brackets, a library's own folder.
    IncludeCase{"common", "// #include \"shell/B.h\"\n#include <shell/B.h>\n#include \"public/x.h\"\n", {}},
    // An area the graph does not know forbids every include of another area.
    IncludeCase{"unknown", "#include \"common/A.h\"\n", {"1:common"}}));

// Each broken text has one fault and must give exactly one problem, so a fault is neither missed
// nor reported twice.
TEST(AreaGraph, RejectsCyclesDuplicatesAndUnknownAreas)
{
    const AreaGraph good = AreaGraph::parse(QString::fromUtf8(smallGraph));
    EXPECT_TRUE(good.problems.isEmpty()) << good.problems.join('\n').toStdString();
    EXPECT_EQ(good.order, (QStringList{"common", "model", "shell"}));

    // `common: shell` names an area declared below it, which is a cycle in the making.
    EXPECT_EQ(AreaGraph::parse("common: shell\nshell: common\n").problems.size(), 1);
    // The second line repeats an area; naming no allowed areas is fine in itself.
    EXPECT_EQ(AreaGraph::parse("common:\ncommon:\n").problems.size(), 1);
    // A line without a colon declares nothing.
    EXPECT_EQ(AreaGraph::parse("common\n").problems.size(), 1);
}

// Runs the whole scan on a small tree made on disk: one allowed include, one forbidden, one folder
// the graph does not know, and a file in app/.
TEST(AreaGraph, ATreeWithAForbiddenIncludeFails)
{
    const QString root = TestEnvironment::makeFolder("tree");
    QDir().mkpath(root + "/src/model");
    QDir().mkpath(root + "/src/shell");
    QDir().mkpath(root + "/src/extra");
    QDir().mkpath(root + "/app");
    // A failed ASSERT leaves only this lambda, not the test. The file is closed when the lambda
    // returns, so its text is on disk before the scan reads it.
    const auto write = [&](const QString &path, const QByteArray &text) {
        QFile file(root + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("/src/shell/Top.cpp", "#include \"model/Item.h\"\n");
    write("/src/model/Item.h", "#pragma once\n#include \"common/X.h\"\n\n#include \"shell/Top.h\"\n");
    write("/src/extra/Loose.h", "#pragma once\n");
    write("/app/main.cpp", "#include \"shell/Top.h\"\n");

    // The small graph has no app area, so one is added here; otherwise app would be reported as
    // undeclared.
    const AreaGraph graph = AreaGraph::parse(QString::fromUtf8(smallGraph) + "app: common model shell\n");
    QStringList undeclared;
    const QList<ForbiddenInclude> forbidden = forbiddenIncludesInTree(graph, root, &undeclared);
    // Stops the test on another size, because the next line reads the first element.
    ASSERT_EQ(forbidden.size(), 1);
    EXPECT_EQ(forbidden[0].describe(), "src/model/Item.h:4: model includes shell");
    // The extra folder is reported by name, and its file adds nothing to the forbidden includes.
    EXPECT_EQ(undeclared, QStringList{"extra"});
}

TEST(IncludeGraph, TheSourcesKeepTheDeclaredGraph)
{
    const AreaGraph graph = declaredGraph();
    // An AreaGraph.txt that cannot be read parses to an empty graph without problems; this stops
    // the test there with a clear cause.
    ASSERT_FALSE(graph.order.isEmpty());
    EXPECT_TRUE(graph.problems.isEmpty()) << graph.problems.join('\n').toStdString();

    QStringList undeclared;
    const QList<ForbiddenInclude> forbidden = forbiddenIncludesInTree(graph, PELKO_SOURCE_DIR, &undeclared);
    // Each forbidden include becomes a failure of its own, so one run shows them all.
    for (const ForbiddenInclude &f : forbidden)
        ADD_FAILURE() << f.describe().toStdString() << " (not declared in tests/architecture/AreaGraph.txt)";
    EXPECT_TRUE(undeclared.isEmpty()) << "areas missing from AreaGraph.txt: "
                                      << undeclared.join(", ").toStdString();
}

TEST(IncludeGraph, CMakeAddsTheAreasInTheGraphsOrder)
{
    QStringList core = declaredGraph().order;
    // These three areas are expected to be absent from PELKO_AREAS; the rest must appear there in
    // exactly the graph's order, bottom up.
    core.removeAll("coretypes");
    core.removeAll("ui");
    core.removeAll("app");
    EXPECT_EQ(cmakeAreaOrder(readFile(PELKO_SOURCE_DIR "/src/CMakeLists.txt")), core);
    // Checks the reader itself on a list broken over two lines.
    EXPECT_EQ(cmakeAreaOrder("set(PELKO_AREAS common\n    model)"), (QStringList{"common", "model"}));
}

} // namespace
