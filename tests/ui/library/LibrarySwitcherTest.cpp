#include "library/LibrarySwitcherState.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace pelko;

struct SwitcherCase {
    const char *name;
    const char *open; // empty: no library open
    QStringList recent;
    QStringList existing;
    QStringList expectedNames;
    int openIndex; // −1: none marked
};
class SwitcherLibraries : public ::testing::TestWithParam<SwitcherCase> {};

TEST_P(SwitcherLibraries, OpenFirstThenRecentThatExist)
{
    const SwitcherCase &c = GetParam();
    // An empty string becomes an empty QUrl, the form that stands for no open library.
    const QUrl open = *c.open ? QUrl::fromLocalFile(c.open) : QUrl();
    const QList<SwitcherLibrary> list =
        switcherLibraries(open, c.recent, [&](const QString &path) { return c.existing.contains(path); });
    QStringList names;
    int openIndex = -1;
    for (int i = 0; i < list.size(); ++i) {
        names.append(list[i].name);
        // Stays −1 when no row is marked.
        if (list[i].isOpen)
            openIndex = i;
    }
    EXPECT_EQ(names, c.expectedNames) << c.name;
    EXPECT_EQ(openIndex, c.openIndex) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Settings, SwitcherLibraries, ::testing::Values(
    SwitcherCase{"open library listed once, first", "/m/Films.pelko", {"/m/Films.pelko", "/m/Old.pelko"},
                 {"/m/Films.pelko", "/m/Old.pelko"}, {"Films", "Old"}, 0},
    SwitcherCase{"the same folder written otherwise", "/m/Films.pelko", {"/m/x/../Films.pelko/", "/m/Old.pelko"},
                 {"/m/Films.pelko", "/m/Old.pelko"}, {"Films", "Old"}, 0},
    SwitcherCase{"moved libraries are left out", "/m/Films.pelko", {"/m/Gone.pelko", "/m/Plain folder"},
                 {"/m/Plain folder"}, {"Films", "Plain folder"}, 0},
    SwitcherCase{"no library open", "", {"/m/A.pelko", "/m/B.pelko"}, {"/m/B.pelko"}, {"B"}, -1}));

TEST(SwitcherFace, CountAndTooltip)
{
    EXPECT_EQ(filmCountText(0), "0 部影片");
    EXPECT_EQ(filmCountText(12), "12 部影片");
    EXPECT_EQ(switcherTooltip(QUrl()), "");
    // The home folder is shortened to "~".
    EXPECT_EQ(switcherTooltip(QUrl::fromLocalFile(QDir::homePath() + "/Movies/Films.pelko")), "~/Movies/Films.pelko");
    // Removing the suffix from this name would leave nothing, so it is kept.
    EXPECT_EQ(switcherLibraryName(QUrl::fromLocalFile("/m/.pelko")), ".pelko");
}
