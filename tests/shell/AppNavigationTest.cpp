/*
 * Checks the navigation state that windows share: the selected sidebar item and the files or links
 * waiting to be taken up. Requests and setters are called directly on a fresh AppNavigation, and
 * signal spies count how often a change was announced. A repeated value must stay silent, and a
 * request without usable files must leave everything as it was.
 */
#include "shell/AppNavigation.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;

TEST(AppNavigation, StartsOnTheWholeLibraryWithNothingPending)
{
    AppNavigation navigation;
    EXPECT_EQ(navigation.sidebar(), SidebarItem::library());
    EXPECT_TRUE(navigation.pendingImport().isEmpty());
    EXPECT_TRUE(navigation.pendingDownload().isEmpty());
    EXPECT_FALSE(navigation.pendingDownloadReferer());
}

TEST(AppNavigation, RequestImportKeepsMediaFilesAndShowsTheLibrary)
{
    AppNavigation navigation;
    QSignalSpy sidebar(&navigation, &AppNavigation::sidebarChanged);
    navigation.setSidebar(SidebarItem::browser());
    // Neither a text file nor a path without a media extension is accepted, so the browser stays
    // selected and nothing is queued.
    navigation.requestImport({QUrl::fromLocalFile("/a/notes.txt"), QUrl::fromLocalFile("/a/folder")});
    EXPECT_EQ(navigation.sidebar(), SidebarItem::browser());
    EXPECT_TRUE(navigation.pendingImport().isEmpty());

    const QUrl video = QUrl::fromLocalFile("/a/film.mp4");
    // Of four URLs two remain: the text file is dropped and the second film.mp4 is a duplicate.
    // The order of first appearance is kept.
    navigation.requestImport({QUrl::fromLocalFile("/a/notes.txt"), video, QUrl::fromLocalFile("/a/song.mp3"), video});
    EXPECT_EQ(navigation.sidebar(), SidebarItem::library());
    EXPECT_EQ(navigation.pendingImport(), (QList<QUrl>{video, QUrl::fromLocalFile("/a/song.mp3")}));
    // One signal came from selecting the browser and one from the accepted import. The rejected
    // request added none.
    EXPECT_EQ(sidebar.count(), 2);

    // The same file written with ".." stays once, at its first place.
    navigation.requestImport({video, QUrl::fromLocalFile("/a/x/../film.mp4"), QUrl::fromLocalFile("/a/song.mp3")});
    EXPECT_EQ(navigation.pendingImport(), (QList<QUrl>{video, QUrl::fromLocalFile("/a/song.mp3")}));

    // A library already narrowed to one source keeps that scope; an import request does not reset
    // it to the whole library.
    navigation.setSidebar(SidebarItem::library(LibraryScope::from(MediaSource::Bilibili)));
    navigation.requestImport({QUrl::fromLocalFile("/b/clip.ts")});
    EXPECT_EQ(navigation.sidebar()->scope(), LibraryScope::from(MediaSource::Bilibili));
}

TEST(AppNavigation, SettersNotifyOnlyOnRealChanges)
{
    AppNavigation navigation;
    QSignalSpy sidebar(&navigation, &AppNavigation::sidebarChanged);
    QSignalSpy links(&navigation, &AppNavigation::pendingDownloadChanged);
    navigation.showSettings(SettingsPane::General);
    navigation.showSettings(SettingsPane::General);
    navigation.showSettings(SettingsPane::Speech);
    // Three calls give two signals, because the second General changes nothing. Moving to another
    // pane does count as a sidebar change.
    EXPECT_EQ(sidebar.count(), 2);
    navigation.setSidebar(std::nullopt);
    navigation.setSidebar(std::nullopt);
    EXPECT_EQ(sidebar.count(), 3);

    navigation.setPendingDownload({"a", "b"});
    navigation.setPendingDownload({"a", "b"});
    navigation.setPendingDownload({"b", "a"});
    // Order matters in the comparison: the repeated {"a", "b"} is silent, while {"b", "a"} is a
    // new value.
    EXPECT_EQ(links.count(), 2);
}
