/*
 * Tests the model behind the library window by acting on the objects it watches: settings,
 * navigation, library service and pipeline. The fixture owns these, build() hands them to the
 * model and completes it, and a test then changes one of them and reads the model or the
 * navigation. What a test sets before build() is starting state, while a change after it is an
 * event that the model must react to.
 */
#include "browser/BrowserModel.h"
#include "library/LibraryTestSupport.h"
#include "library/LibraryWindowModel.h"
#include "pipeline/StandInServices.h"
#include "settings/SettingsFixture.h"
#include "shell/AppNavigation.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// The window model over real settings, navigation and library, built as the view builds it.
class LibraryWindowModelTest : public SettingsTest {
protected:
    OpenLibrary library;
    AppNavigation navigation;
    StandInServices services;
    PipelineCoordinator pipeline{services};
    std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, keychain, &usage);
    LibraryWindowModel model;

    void build()
    {
        // Set by property name, as QML would do it. componentComplete comes last, because the
        // model starts its work with these objects in place.
        model.setProperty("settings", QVariant::fromValue<QObject *>(settings.get()));
        model.setProperty("navigation", QVariant::fromValue<QObject *>(&navigation));
        model.setProperty("library", QVariant::fromValue<QObject *>(library.service.get()));
        model.setProperty("pipeline", QVariant::fromValue<QObject *>(&pipeline));
        model.componentComplete();
        // A failed ASSERT returns from build() alone; the calling test goes on after it.
        ASSERT_TRUE(model.ready());
    }

    void switchLibrary()
    {
        OpenLibrary other("Other");
        const QString root = other.root;
        // Ends the other library's own service before the fixture's service opens the same folder.
        other.service.reset();
        library.service->open(root);
    }
};

} // namespace

TEST_F(LibraryWindowModelTest, LibraryShowsOnlyWhenOpenAndOnboarded)
{
    build();
    // A library is already open here, so the missing onboarding is what keeps it hidden.
    EXPECT_FALSE(model.showsLibrary());
    QSignalSpy shows(&model, &LibraryWindowModel::showsLibraryChanged);
    settings->setHasCompletedOnboarding(true);
    EXPECT_TRUE(model.showsLibrary());
    EXPECT_EQ(shows.count(), 1);
}

struct SwitchCase {
    std::optional<SidebarItem> before;
    std::optional<SidebarItem> after;
    const char *pageKey;
};
// The fixture is already a test class, so the parameter comes in through WithParamInterface
// instead of TestWithParam.
class LibrarySwitchResetsScope : public LibraryWindowModelTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(LibrarySwitchResetsScope, OnlyAFilteredLibraryPageGoesBackToAllFilms)
{
    build();
    // Set after build() and before the switch, so that the switch is what may change it.
    navigation.setSidebar(GetParam().before);
    switchLibrary();
    EXPECT_EQ(navigation.sidebar(), GetParam().after);
    EXPECT_EQ(model.pageKey(), GetParam().pageKey);
}

// The first case loses its Bilibili filter; the browser and the settings pane stay. With no
// sidebar item the selection stays empty, and the page key is still "library:all".
INSTANTIATE_TEST_SUITE_P(Pages, LibrarySwitchResetsScope, ::testing::Values(
    SwitchCase{SidebarItem::library(LibraryScope::from(MediaSource::Bilibili)), SidebarItem::library(), "library:all"},
    SwitchCase{SidebarItem::browser(), SidebarItem::browser(), "browser"},
    SwitchCase{SidebarItem::settings(SettingsPane::Speech), SidebarItem::settings(SettingsPane::Speech), "settings:speech"},
    SwitchCase{std::nullopt, std::nullopt, "library:all"}));

TEST_F(LibraryWindowModelTest, ASignInLinkMovesToTheBrowserOnceItChanges)
{
    // A link set before the window exists is not acted on.
    pipeline.setLinkToBrowse(QUrl("https://early.example/login"));
    build();
    EXPECT_EQ(navigation.sidebar(), SidebarItem::library());

    QSignalSpy browse(&model, &LibraryWindowModel::browseRequested);
    // Starts from another page, so the move to the browser can be seen.
    navigation.setSidebar(SidebarItem::settings(SettingsPane::General));
    pipeline.setLinkToBrowse(QUrl("https://site.example/login"));
    EXPECT_EQ(navigation.sidebar(), SidebarItem::browser());
    // The model clears the link once it has acted on it and passes the address on in
    // browseRequested.
    EXPECT_EQ(pipeline.linkToBrowse(), std::nullopt);
    ASSERT_EQ(browse.count(), 1);
    EXPECT_EQ(browse.first().first().toUrl(), QUrl("https://site.example/login"));
    EXPECT_EQ(model.pageKind(), "browser");
}

TEST_F(LibraryWindowModelTest, TheSignInButtonHandsItsJobToTheBrowser)
{
    BrowserModel browser;
    // build() does not set the browser, so it is given before the model is completed.
    model.setProperty("browser", QVariant::fromValue<QObject *>(&browser));
    build();
    const QString address = QStringLiteral("https://www.bilibili.com/video/BV1");
    const auto job = std::make_shared<PipelineJob>(
        QStringLiteral("Film"), QList<PipelineStep>{steps::Download{{address, DownloadQuality::Best, false, "zh-Hans", false, {}}}});
    pipeline.add(job);
    // A random id matches no job in the pipeline, so the request must leave the browser untouched
    // even though the address is good.
    model.requestSignIn(QUuid::createUuid().toString(QUuid::WithoutBraces), address);
    EXPECT_FALSE(browser.pendingSignIn()) << "no job of that id";
    model.requestSignIn(job->id().toString(QUuid::WithoutBraces), address);
    ASSERT_TRUE(browser.pendingSignIn());
    EXPECT_EQ(browser.pendingSignIn()->job, job);
    EXPECT_EQ(browser.pendingSignIn()->site, "bilibili.com");
}

TEST_F(LibraryWindowModelTest, DroppedFilesReachTheImportSheetOnlyAsMedia)
{
    build();
    settings->setHasCompletedOnboarding(true);
    // These files are not created, so the name has to be enough to tell media from other files.
    model.dropFiles({QUrl::fromLocalFile("/a/notes.txt")});
    EXPECT_TRUE(navigation.pendingImport().isEmpty());
    model.dropFiles({QUrl::fromLocalFile("/a/notes.txt"), QUrl::fromLocalFile("/a/talk.mkv")});
    // In a mixed drop the text file is left out and the video still goes through.
    EXPECT_EQ(navigation.pendingImport(), QList<QUrl>{QUrl::fromLocalFile("/a/talk.mkv")});
}

TEST_F(LibraryWindowModelTest, BecomingActiveRescansTheLibrary)
{
    build();
    QSignalSpy reloaded(library.service.get(), &LibraryService::reloadFinished);
    // Emitted by hand, since a test run cannot count on the desktop to change the focus. Going
    // inactive must not start a rescan.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(reloaded.isEmpty());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // The rescan may already have ended by the time the spy is asked.
    EXPECT_TRUE(!reloaded.isEmpty() || reloaded.wait(10'000));
}
