#include "AppMenuCommands.h"
#include "FilePanels.h"
#include "WindowRouter.h"
#include "common/Darkroom.h"
#include "library/LibraryService.h"
#include "library/LibraryTestSupport.h"
#include "library/ExportActions.h"
#include "library/ExportNoticeModel.h"
#include "library/FilmCard.h"
#include "library/FilmWallModel.h"
#include "library/LibraryPageModel.h"
#include "library/ImportSheetModel.h"
#include "library/LibraryActions.h"
#include "library/LibrarySwitcherModel.h"
#include "library/QuickPrompter.h"
#include "pipeline/PipelineJob.h"
#include "library/LibraryWindowModel.h"
#include "pipeline/PipelineCoordinator.h"
#include "platform/KeychainStore.h"
#include "process/FileDownloader.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "settings/SettingsFixture.h"
#include "settings/UserDefaults.h"
#include "feedback/FeedbackCenter.h"
#include "speech/SpeechModel.h"
#include "speech/SpeechModelStore.h"
#include "shell/AppEnvironment.h"
#include "shell/AppNavigation.h"
#include "shell/AppUpdater.h"
#include "support/FakeFilePortal.h"
#include "support/HandInput.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/SpeechModelFixtures.h"
#include "support/TabWalk.h"
#include "support/ScreenshotHarness.h"
#include "platform/FileReveal.h"
#include "player/PlayerChrome.h"
#include "player/PlayerModel.h"
#include "player/PlayerWindowModel.h"

#include <QClipboard>
#include <algorithm>
#include <QFileInfo>
#include <QFont>
#include <QTextLayout>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// What the QML engine says, while this lives, of the files and types it resolves (its import
// log, from the loader's thread as well as the window's).
class QmlImportLog {
public:
    QmlImportLog()
    {
        s_previous = qInstallMessageHandler(&QmlImportLog::take);
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.import.debug=true"));
    }
    ~QmlImportLog()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(s_previous);
    }
    QmlImportLog(const QmlImportLog &) = delete;
    QmlImportLog &operator=(const QmlImportLog &) = delete;

    QStringList linesWith(const QString &part) const
    {
        const QMutexLocker lock(&s_mutex);
        return s_lines.filter(part);
    }

private:
    static void take(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && qstrcmp(context.category, "qt.qml.import") == 0) {
            const QMutexLocker lock(&s_mutex);
            s_lines.append(message);
        } else if (s_previous) {
            s_previous(type, context, message);
        }
    }
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// A library of three real films (one copied in, one linked, one fetched from a loopback
// "site"), opened by a whole program environment, and the library window over it.
class LibraryWindowScreen : public ::testing::Test {
protected:
    QString root;
    LoopbackServer site;
    std::unique_ptr<UserDefaults> defaults;
    InMemoryKeychain keychain;
    RecordingUsage usage;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<WindowRouter> router;
    std::unique_ptr<AppMenuCommands> commands;
    ScreenshotHarness screen; // last: its window goes before the objects it binds to

    void SetUp() override
    {
        // Tool installs reach a closed loopback port, as they would an unreachable site.
        qputenv("PELKO_RELEASE_HOST", "http://127.0.0.1:9");
        qputenv("PELKO_RELEASE_API_HOST", "http://127.0.0.1:9");
        root = LibraryService::create(TestEnvironment::makeFolder("shelf") + "/家庭影院");
        {
            LibraryService library;
            library.open(root);
            await(library.waitForReload());
            await(library.importVideo(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound), VideoImportMode::Copy));
            await(library.importVideo(MediaFixtures::path(MediaFixtures::Kind::SilentVideo), VideoImportMode::Link));
            site.route("/films/harbour.mp4",
                       HttpResponse::file(readFile(MediaFixtures::path(MediaFixtures::Kind::LongVideo)), "video/mp4"));
            const QString fetched = TestEnvironment::makeFolder("fetched") + "/harbour.mp4";
            await(FileDownloader::download(site.url("/films/harbour.mp4"), fetched));
            MediaItem::Ptr film = library.createItem("港口的早晨", site.url("/watch/harbour").toString());
            await(library.installVideo(film, fetched));
            DiskQueue::library().barrier();
        }
        const QString settingsPath = TestEnvironment::makeFolder("config") + "/settings.json";
        QJsonObject seeded{{"currentLibraryPath", root}, {"hasCompletedOnboarding", true},
                           {"recentLibraryPaths", QJsonArray{root}}};
        writeFile(settingsPath, QJsonDocument(seeded).toJson());
        defaults = std::make_unique<UserDefaults>(settingsPath);
        environment = std::make_unique<AppEnvironment>(*defaults, keychain, &usage);
        await(environment->library().waitForReload());
        // The window of a build with the whisper engine, unless a test says otherwise.
        environment->models().setWhisperEngineAvailable(true);
        router = std::make_unique<WindowRouter>(screen.engine());
        commands = std::make_unique<AppMenuCommands>(environment->navigation(), environment->library(),
                                                     environment->updater(), *router);
    }

    QQuickWindow *showMain(QSize size)
    {
        QVariantMap objects = environment->viewObjects();
        objects.insert("commands", QVariant::fromValue<QObject *>(commands.get()));
        objects.insert("router", QVariant::fromValue<QObject *>(router.get()));
        return screen.showWindow(QUrl("qrc:/Pelko/Ui/Main.qml"), objects, size);
    }

    LibraryWindowModel *windowModel() const
    {
        return screen.window() ? screen.window()->findChild<LibraryWindowModel *>() : nullptr;
    }

    QString textOf(const QString &objectName) const
    {
        QQuickItem *item = screen.find(objectName);
        return item ? item->property("text").toString() : QString("<missing " + objectName + ">");
    }

    // The text as a reader sees it, without the invisible marks of where a line may break.
    static QString plain(QString text) { return text.remove(QChar(0x200B)).remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' ')); }
    QString plainTextOf(const QString &objectName) const { return plain(textOf(objectName)); }

    // Lays out the item's text as the item does (its font, width and wrapping) and checks that
    // every line that ends inside `path` ends after one of its separators; returns the lines.
    int expectPathBrokenAtSeparators(const QString &objectName, const QString &path) const
    {
        QQuickItem *item = screen.find(objectName);
        if (!item) {
            ADD_FAILURE() << "no " << objectName.toStdString();
            return 0;
        }
        const QString text = item->property("text").toString();
        QTextLayout layout(text, item->property("font").value<QFont>());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<int> ends;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(item->width());
            ends << line.textStart() + line.textLength();
        }
        layout.endLayout();
        const QString shown = plain(text);
        const qsizetype start = shown.indexOf(path);
        EXPECT_GE(start, 0) << text.toStdString();
        for (const int end : ends.mid(0, ends.size() - 1)) {
            const int shownEnd = int(plain(text.left(end)).size());
            if (shownEnd > start && shownEnd < start + path.size())
                EXPECT_EQ(shown.at(shownEnd - 1), QLatin1Char('/'))
                    << "a line ends in a name: " << shown.left(shownEnd).toStdString();
        }
        return int(ends.size());
    }

    // Glyph pixels of the item's text colour: the text was drawn and not clipped away.
    int inkOf(const QString &objectName, const QColor &colour, int tolerance = 40) const
    {
        return screen.countPixels(screen.sceneRect(objectName), colour, tolerance);
    }
};

TEST_F(LibraryWindowScreen, SidebarListsSourcesCountsAndTheSwitcher)
{
    ASSERT_EQ(environment->library().items().size(), 3);
    for (const QSize size : {QSize(1600, 1000), QSize(960, 600)}) {
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sidebarRow1") != nullptr; }));
        screen.grab(QString("%1x%2").arg(size.width()).arg(size.height()));

        EXPECT_EQ(textOf("libraryName"), "家庭影院");
        EXPECT_EQ(textOf("libraryFilmCount"), "3 部影片");
        EXPECT_GT(inkOf("libraryName", Darkroom::text()), 30);
        // All films, browse, the two sources present, then the settings panes.
        QStringList rows;
        for (int i = 0; i < 12; ++i) {
            if (QQuickItem *row = screen.find(QString("sidebarRow%1").arg(i)))
                rows.append(row->property("title").toString());
        }
        EXPECT_EQ(rows, (QStringList{"全部影片", "浏览", "其他网站", "本地导入", "通用", "语音识别", "AI 服务", "翻译"}));
        EXPECT_EQ(screen.find("sidebarRow1")->property("countText").toString(), "3");

        // The panel colour behind the list, the amber tint of the selected row, the hairline rule.
        const QRectF sidebar = screen.sceneRect("sidebar");
        EXPECT_EQ(sidebar.width(), 220);
        EXPECT_TRUE(screen.pixelNear(QPointF(sidebar.right() - 6, sidebar.center().y()), Darkroom::panel()));
        EXPECT_TRUE(screen.pixelNear(QPointF(sidebar.right() - 1, sidebar.center().y()), Darkroom::hairline()));
        const QRectF selected = screen.sceneRect("sidebarRow1");
        EXPECT_FALSE(screen.pixelNear(selected.topLeft() + QPointF(60, 3), Darkroom::panel(), 2));
        EXPECT_GT(inkOf("sidebarRow1", Darkroom::amber()), 10); // the selected icon
        EXPECT_GT(inkOf("sidebarRow1", Darkroom::text()), 20);
        EXPECT_GT(inkOf("sidebarRow10", Darkroom::text(), 90), 20);
        // Every row fits above the feedback card.
        EXPECT_LE(screen.sceneRect("sidebarRow10").bottom(), screen.sceneRect("feedbackCard").top());
        EXPECT_GT(inkOf("feedbackCard", Darkroom::text()), 30);
        EXPECT_TRUE(screen.find("libraryPage")); // the wall of films
        EXPECT_FALSE(screen.find("activityFooter")->isVisible());
    }
}

TEST_F(LibraryWindowScreen, ChoosingARowShowsItsPageAndASwitchResetsTheSource)
{
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sidebarRow5") != nullptr; }));
    handClick(screen.window(), screen.centreOf("sidebarRow5").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return environment->navigation().sidebar() ==
                                              SidebarItem::library(LibraryScope::from(MediaSource::Local)); }));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sidebarRow5")->property("selected").toBool(); }));
    screen.grab("local");
    EXPECT_GT(inkOf("sidebarRow5", Darkroom::amber()), 10);

    // Another library opens unfiltered; the left library stays listed.
    const QString other = LibraryService::create(TestEnvironment::makeFolder("other") + "/空的");
    windowModel()->actions()->switchToLibrary(QUrl::fromLocalFile(other));
    ASSERT_TRUE(screen.waitUntil([&] { return environment->library().rootPath() == other; }));
    EXPECT_EQ(environment->navigation().sidebar(), SidebarItem::library());
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("libraryFilmCount") == "0 部影片"; }));
    EXPECT_EQ(environment->settings().recentLibraryPaths(), (QStringList{other, root}));
    screen.grab("switched");
    EXPECT_EQ(textOf("libraryName"), "空的");
}

// What the window shows later (the import sheet, the menus, the page's questions, the queue and
// the export notice) is made when first wanted, not with the window; the wall's cards are.
// The window loads the files of what it shows: the browser's and the settings' pages, and all
// they use, are loaded when one is chosen, not on the way to the library's first frame.
TEST_F(LibraryWindowScreen, TheBrowserAndSettingsPagesAreLoadedWhenFirstChosen)
{
    const QmlImportLog imports;
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
    for (const char *folder : {"qrc:/Pelko/Ui/browser/", "qrc:/Pelko/Ui/settings/"}) {
        const QStringList lines = imports.linesWith(QString::fromLatin1(folder));
        EXPECT_TRUE(lines.isEmpty()) << folder << " first: " << lines.value(0).toStdString();
    }

    // Chosen, the settings page is loaded then and still hands its reports to the window.
    environment->navigation().showSettings(SettingsPane::General);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("settingsPage") != nullptr; }));
    EXPECT_FALSE(imports.linesWith(QStringLiteral("qrc:/Pelko/Ui/settings/")).isEmpty());
    QMetaObject::invokeMethod(screen.find("settingsPage"), "feedbackRequested", Q_ARG(QString, QStringLiteral("component_failed")),
                              Q_ARG(QVariant, QVariant(QStringList{QStringLiteral("设置页的报告")})));
    EXPECT_TRUE(screen.waitUntil([&] { return screen.find("feedbackPopover") != nullptr; }));
    FeedbackCenter::shared().dismiss();
}

TEST_F(LibraryWindowScreen, TheWindowMakesItsSheetsAndMenusWhenFirstWanted)
{
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
    for (const char *made : {"importSheet", "librarySwitcherMenu", "queuePopup", "exportNotice", "downloadTitle"})
        EXPECT_FALSE(screen.window()->findChild<QObject *>(made)) << made;
    // Neither a file dialog nor a menu inside the window's content (the menu bar has its own).
    for (QObject *object : screen.find("libraryWindowRoot")->findChildren<QObject *>())
        EXPECT_FALSE(object->inherits("QQuickFileDialog") || object->inherits("QQuickMenu") || object->inherits("QQuickDialog"))
            << object->metaObject()->className();

    handClick(screen.window(), screen.centreOf("librarySwitcher").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] {
        QObject *menu = screen.window()->findChild<QObject *>("librarySwitcherMenu");
        return menu && menu->property("opened").toBool();
    }));
    QObject *menu = screen.window()->findChild<QObject *>("librarySwitcherMenu");
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(screen.waitUntil([&] { return !menu->property("visible").toBool(); }));
    windowModel()->dropFiles({QUrl::fromLocalFile(MediaFixtures::path(MediaFixtures::Kind::Portrait))});
    EXPECT_TRUE(screen.waitUntil([&] {
        QQuickItem *title = screen.find("importTitle");
        return title && title->isVisible();
    }));
}

TEST_F(LibraryWindowScreen, ImportSheetImportsByCopyAndByLink)
{
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready(); }));
    const QList<QUrl> files{QUrl::fromLocalFile(MediaFixtures::path(MediaFixtures::Kind::Portrait)),
                            QUrl::fromLocalFile(MediaFixtures::path(MediaFixtures::Kind::AudioOnly))};

    for (const bool link : {false, true}) {
        windowModel()->dropFiles(files);
        ASSERT_TRUE(screen.waitUntil([&] {
            QQuickItem *title = screen.find("importTitle");
            return title && title->isVisible() && title->property("text").toString() == "导入 2 个视频";
        }));
        if (link)
            handClick(screen.window(), screen.centreOf("linkTile").toPoint());
        ASSERT_TRUE(screen.waitUntil([&] { return windowModel()->importSheet()->linkMode() == link; }));
        screen.grab(link ? "link" : "copy");
        EXPECT_GT(inkOf("importTitle", Darkroom::text()), 40);
        // The rail: the import with the two tiles inside its row, then the subtitle steps.
        for (const char *step : {"step-importVideo", "step-recognition", "step-translation"})
            ASSERT_TRUE(screen.find(step)) << step;
        const QRectF importRow = screen.sceneRect("step-importVideo");
        EXPECT_TRUE(importRow.contains(screen.centreOf("copyTile"))) << importRow.top() << " " << importRow.bottom();
        EXPECT_TRUE(importRow.contains(screen.centreOf("linkTile")));
        EXPECT_LE(importRow.bottom(), screen.sceneRect("step-recognition").top() + 1);
        EXPECT_LE(screen.sceneRect("step-translation").bottom(), screen.sceneRect("importConfirm").top());
        EXPECT_TRUE(textOf("importSummary").startsWith("portrait")) << textOf("importSummary").toStdString();
        const QRectF confirm = screen.sceneRect("importConfirm");
        EXPECT_TRUE(screen.pixelNear(QPointF(confirm.left() + 6, confirm.center().y()), Darkroom::amber(), 6));
        // The chosen tile has the amber outline, the other none.
        EXPECT_GT(inkOf(link ? "linkTile" : "copyTile", Darkroom::amber(), 24), 80);
        EXPECT_LT(inkOf(link ? "copyTile" : "linkTile", Darkroom::amber(), 24), 20);

        const qsizetype before = environment->library().items().size();
        handClick(screen.window(), screen.centreOf("importConfirm").toPoint());
        ASSERT_TRUE(screen.waitUntil([&] { return environment->library().items().size() == before + 2 &&
                                                  !environment->library().items().first()->isImporting(); },
                                     20'000));
        EXPECT_EQ(environment->library().items().first()->isLinked(), link);
        EXPECT_EQ(environment->library().items()[1]->isLinked(), link);
        // The window records the import with the program's own recorder.
        const auto imported = std::find_if(usage.events.crbegin(), usage.events.crend(),
                                           [](const auto &event) { return event.first == "videos_imported"; });
        ASSERT_NE(imported, usage.events.crend());
        EXPECT_EQ(imported->second, (QVariantMap{{"count", qint64(2)}, {"mode", link ? "link" : "copy"},
                                                 {"subtitle_plan", "none"}}));
    }
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("libraryFilmCount") == "7 部影片"; }));
    screen.grab("imported");
    EXPECT_EQ(environment->settings().importMode(), VideoImportMode::Link);
}

TEST_F(LibraryWindowScreen, TheImportSheetAndItsRailFitTheSmallestWindow)
{
    // With a speech model on disk the recognition step opens its box: the tallest rail.
    environment->settings().setDownloadSubtitlePlan(DownloadSubtitlePlan::Original);
    ASSERT_TRUE(showMain(QSize(960, 600)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready(); }));
    windowModel()->dropFiles({QUrl::fromLocalFile(MediaFixtures::path(MediaFixtures::Kind::Portrait))});
    ASSERT_TRUE(screen.waitUntil([&] {
        QQuickItem *title = screen.find("importTitle");
        return title && title->isVisible() && screen.find("step-recognition");
    }));
    screen.grab("960x600");
    EXPECT_EQ(textOf("importTitle"), "导入视频");
    const QRectF window(0, 0, 960, 600);
    EXPECT_TRUE(window.contains(screen.sceneRect("importTitle")));
    EXPECT_TRUE(window.contains(screen.sceneRect("importConfirm")));
    EXPECT_LE(screen.sceneRect("importRail").bottom(), screen.sceneRect("importConfirm").top());
    EXPECT_GT(inkOf("step-recognition", Darkroom::text()), 20);
}

// A link pasted on the library page opens the download dialog over the whole window: its
// choices and its rail show, at the largest and the smallest size.
TEST_F(LibraryWindowScreen, APastedLinkOpensTheWholeDownloadDialog)
{
    for (const QSize size : {QSize(1600, 1000), QSize(960, 600)}) {
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
        screen.window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window(), 20000));
        QGuiApplication::clipboard()->setText(site.url("/films/harbour.mp4").toString());
        QTest::keyClick(screen.window(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(screen.waitUntil([&] {
            QQuickItem *title = screen.find("downloadTitle");
            return title && title->isVisible() && screen.find("step-download");
        }));
        screen.grab(QString("%1x%2").arg(size.width()).arg(size.height()));
        EXPECT_EQ(textOf("downloadTitle"), "下载视频");
        const QRectF window(QPointF(0, 0), size);
        const QRectF frame = screen.sceneRect("downloadSheetFrame");
        EXPECT_TRUE(window.contains(frame)) << frame.top() << " " << frame.bottom();
        // Title, the playback and quality tiles inside the download step, the other steps, then
        // the buttons, one under the other and all inside the frame.
        const QRectF title = screen.sceneRect("downloadTitle");
        const QRectF downloadStep = screen.sceneRect("step-download");
        const QRectF confirm = screen.sceneRect("downloadConfirm");
        EXPECT_GT(downloadStep.height(), 60);
        for (const char *tile : {"saveTile", "onlineTile", "quality-0", "quality-3"}) {
            ASSERT_TRUE(screen.find(tile)) << tile;
            EXPECT_TRUE(downloadStep.contains(screen.centreOf(tile))) << tile;
            EXPECT_GT(screen.sceneRect(tile).height(), 30) << tile;
        }
        EXPECT_GT(inkOf("saveTile", Darkroom::text()), 20);
        EXPECT_LE(title.bottom(), downloadStep.top());
        ASSERT_TRUE(screen.find("step-recognition"));
        EXPECT_GT(screen.sceneRect("step-recognition").height(), 20);
        EXPECT_LE(screen.sceneRect("step-recognition").top(), confirm.top());
        EXPECT_GT(confirm.top() - title.bottom(), 150);
        EXPECT_TRUE(frame.contains(confirm));

        // The sheet has the keys: Escape cancels it (the cancel button at the other size).
        QObject *sheet = screen.window()->findChild<QObject *>("download");
        ASSERT_TRUE(sheet);
        QQuickItem *sheetItem = sheet->property("contentItem").value<QQuickItem *>()->parentItem();
        QQuickItem *focus = screen.window()->activeFocusItem();
        EXPECT_TRUE(focus && (focus == sheetItem || sheetItem->isAncestorOf(focus)));
        if (size.width() < 1000)
            QTest::keyClick(screen.window(), Qt::Key_Escape);
        else
            handClick(screen.window(), screen.centreOf("downloadCancel").toPoint());
        ASSERT_TRUE(screen.waitUntil([&] { return environment->navigation().pendingDownload().isEmpty(); }));
        EXPECT_TRUE(environment->pipeline().jobs().isEmpty());
    }
}

// The window's two sheets that add videos, walked with Tab alone: each control of the sheet
// takes the keys in turn and shows the theme's ring, the keys never leave the sheet for the
// window behind it, a control scrolled out of the rail comes into sight, and Space chooses a tile.
struct SheetWalk {
    const char *name;
    const char *titleItem; // an item of the sheet
    QStringList mustReach;
    QStringList tiles;     // at each size, a tile not chosen yet that Space chooses
};
void PrintTo(const SheetWalk &c, std::ostream *os) { *os << c.name; }

class LibraryWindowSheetWalk : public LibraryWindowScreen, public ::testing::WithParamInterface<SheetWalk> {};

TEST_P(LibraryWindowSheetWalk, EveryControlTakesTheKeysInTurnWithItsRing)
{
    const SheetWalk &c = GetParam();
    environment->settings().setDownloadSubtitlePlan(DownloadSubtitlePlan::Original);
    const QList<QSize> sizes{QSize(960, 600), QSize(1600, 1000)};
    for (int round = 0; round < sizes.size(); ++round) {
        const QSize size = sizes[round];
        const QString tile = c.tiles[round];
        const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
        ASSERT_TRUE(screen.activate());
        if (QString(c.name) == "Import") {
            windowModel()->dropFiles({QUrl::fromLocalFile(MediaFixtures::path(MediaFixtures::Kind::Portrait))});
        } else {
            QGuiApplication::clipboard()->setText(site.url("/films/harbour.mp4").toString());
            QTest::keyClick(screen.window(), Qt::Key_V, Qt::ControlModifier);
        }
        ASSERT_TRUE(screen.waitUntil([&] {
            QQuickItem *title = screen.find(c.titleItem);
            return title && title->isVisible() && screen.find("step-recognition");
        }));
        ASSERT_TRUE(screen.settle());

        const QList<TabStop> stops = walkWithTab(screen, screen.find(c.titleItem), 30);
        const QString names = stopNames(stops);
        EXPECT_GE(stops.size(), c.mustReach.size()) << names.toStdString();
        for (const QString &name : c.mustReach) {
            EXPECT_TRUE(std::any_of(stops.cbegin(), stops.cend(), [&](const TabStop &stop) { return stop.name == name; }))
                << name.toStdString() << " in " << names.toStdString();
        }
        const QRectF window(QPointF(0, 0), size);
        for (const TabStop &stop : stops) {
            EXPECT_TRUE(stop.inside) << stop.name.toStdString() << " in " << names.toStdString();
            EXPECT_GT(stop.ringInk, 40) << stop.name.toStdString() << " in " << names.toStdString();
            EXPECT_TRUE(window.contains(stop.rect.center())) << stop.name.toStdString();
        }

        // Space on a tile chooses it.
        for (int i = 0; i < 30 && screen.window()->activeFocusItem() != screen.find(tile); ++i)
            QTest::keyClick(screen.window(), Qt::Key_Tab);
        ASSERT_EQ(screen.window()->activeFocusItem(), screen.find(tile));
        ASSERT_TRUE(screen.settle());
        screen.grab("tileFocus_" + suffix);
        EXPECT_FALSE(screen.find(tile)->property("selected").toBool()) << tile.toStdString();
        QTest::keyClick(screen.window(), Qt::Key_Space);
        EXPECT_TRUE(screen.waitUntil([&] { return screen.find(tile)->property("selected").toBool(); })) << tile.toStdString();

        QTest::keyClick(screen.window(), Qt::Key_Escape);
        ASSERT_TRUE(screen.waitUntil([&] {
            return environment->navigation().pendingDownload().isEmpty() && environment->navigation().pendingImport().isEmpty();
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, LibraryWindowSheetWalk, ::testing::Values(
    SheetWalk{"Import", "importTitle",
              {"copyTile", "linkTile", "modelNoticeButton", "importCancel", "importConfirm"}, {"linkTile", "linkTile"}},
    SheetWalk{"Download", "downloadTitle",
              {"saveTile", "quality-0", "quality-3", "step-platformSubtitles-switch", "downloadCancel", "downloadConfirm"},
              {"quality-3", "quality-0"}}),
    [](const ::testing::TestParamInfo<SheetWalk> &info) { return std::string(info.param.name); });

// A card's export chip and its "停止导出" follow the render job itself: both leave when the
// render finishes, although the job stays in the list for the render queue.
TEST_F(LibraryWindowScreen, TheExportChipLeavesWhenTheRenderFinishes)
{
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
    const MediaItem::Ptr film = environment->library().items().first();
    const auto cardOf = [&]() -> FilmCard * {
        auto *page = screen.window()->findChild<LibraryPageModel *>();
        FilmWallModel *wall = page ? page->wall() : nullptr;
        return wall ? wall->card(wall->rowOf(film->id().toString(QUuid::WithoutBraces))) : nullptr;
    };
    const auto offersStop = [&] {
        FilmCard *card = cardOf();
        if (!card)
            return false;
        for (const QVariant &entry : card->face().value("menu").toList()) {
            if (entry.toMap().value("title").toString() == "停止导出")
                return true;
        }
        return false;
    };
    ExportActions exports(environment->pipeline(), environment->settings(), environment->library());
    const QString output = TestEnvironment::makeFolder("exports") + "/film.mp4";
    const auto job = exports.exportFilmVideo(ExportFilm{film, {}, 0, 0, std::nullopt}, QUrl::fromLocalFile(output));
    ASSERT_TRUE(job);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("exportChip") && offersStop(); }))
        << int(job->state()) << " " << (cardOf() != nullptr) << " " << (screen.find("exportChip") != nullptr) << " "
        << job->statusText().toStdString();
    screen.grab("exporting");
    ASSERT_TRUE(screen.waitUntil([&] { return !job->isActive(); }, 60'000));
    EXPECT_EQ(job->state(), PipelineJob::State::Completed) << job->statusText().toStdString();
    EXPECT_TRUE(environment->pipeline().jobs().contains(job));
    EXPECT_TRUE(screen.waitUntil([&] { return !screen.find("exportChip"); }));
    EXPECT_FALSE(offersStop());
    screen.grab("exported");
}

// A component install that fails (here: no site to download from) turns the card's setup
// plate into the failure with "重试" instead of leaving it as it was.
TEST_F(LibraryWindowScreen, AFailedInstallShowsOnTheSetupPlate)
{
    ToolManager &tools = environment->tools();
    tools.setCustomPath(ExternalTool::YtDlp, QString("/nonexistent/yt-dlp"));
    await(tools.refreshStatus(ExternalTool::YtDlp));
    ASSERT_EQ(tools.status(ExternalTool::YtDlp), ToolStatus::missing());
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
    DownloadRequest request;
    request.url = site.url("/films/harbour.mp4").toString();
    auto job = std::make_shared<PipelineJob>(request.url, QList<PipelineStep>{steps::Download{request}});
    environment->pipeline().add(job);
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("plateTitle") == "下载需要 yt-dlp"; })) << textOf("plateTitle").toStdString();

    tools.startOperation(ExternalTool::YtDlp, true, tools.installLatestOperation(ExternalTool::YtDlp));
    ASSERT_TRUE(screen.waitUntil([&] { return tools.status(ExternalTool::YtDlp).kind() == ToolStatus::Kind::Failed; }, 20'000));
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("plateTitle") == "yt-dlp 安装失败"; })) << textOf("plateTitle").toStdString();
    screen.grab("failed");
    EXPECT_FALSE(textOf("plateDetail").isEmpty());
    EXPECT_GT(inkOf("plateTitle", Darkroom::text()), 20);
    environment->pipeline().cancelAll();
}

// "安装" on the setup plate while the yt-dlp chosen in 设置 › 组件 has gone: the click ends in a
// failure that names the missing path and where it was chosen, with "重试", not in a plate
// that stays as it was.
TEST_F(LibraryWindowScreen, InstallOnThePlateWithAMissingCustomPathSaysSo)
{
    ToolManager &tools = environment->tools();
    tools.setCustomPath(ExternalTool::YtDlp, QString("/nonexistent/yt-dlp"));
    await(tools.refreshStatus(ExternalTool::YtDlp));
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
    DownloadRequest request;
    request.url = site.url("/films/harbour.mp4").toString();
    auto job = std::make_shared<PipelineJob>(request.url, QList<PipelineStep>{steps::Download{request}});
    environment->pipeline().add(job);
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("plateTitle") == "下载需要 yt-dlp"; })) << textOf("plateTitle").toStdString();
    ASSERT_TRUE(screen.settle());
    ASSERT_EQ(textOf("plateButton0"), "安装");

    ASSERT_TRUE(handClick(screen, "plateButton0"));
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("plateTitle") == "yt-dlp 安装失败"; }, 20'000)) << textOf("plateTitle").toStdString();
    ASSERT_TRUE(screen.settle());
    screen.grab("missingPath");
    EXPECT_TRUE(textOf("plateDetail").contains("/nonexistent/yt-dlp")) << textOf("plateDetail").toStdString();
    EXPECT_TRUE(textOf("plateDetail").contains("设置 › 组件")) << textOf("plateDetail").toStdString();
    // With a yt-dlp on the system the plate offers it in place of a retry that fails again.
    EXPECT_EQ(textOf("plateButton0"), QFileInfo(QStringLiteral("/usr/bin/yt-dlp")).isExecutable() ? "使用系统中的 yt-dlp" : "重试");
    EXPECT_EQ(job->state(), PipelineJob::State::WaitingForSetup);
    // The title stays whole beside its buttons, on the narrowest cards too (five columns of
    // them at 1600 × 1000).
    for (const QSize size : {QSize(1600, 1000), QSize(960, 600)}) {
        screen.window()->resize(size);
        ASSERT_TRUE(screen.waitUntil([&] { return screen.window()->size() == size; }));
        ASSERT_TRUE(screen.settle());
        screen.grab(QString("missingPath_%1x%2").arg(size.width()).arg(size.height()));
        EXPECT_FALSE(screen.find("plateTitle")->property("truncated").toBool()) << size.width() << ": " << textOf("plateTitle").toStdString();
        EXPECT_TRUE(screen.find("plateButton0")->isVisible());
    }
    environment->pipeline().cancelAll();
}

// The same missing custom path with yt-dlp on the system: the failure plate offers that copy,
// which drops the custom path, and the waiting download goes on with it to its film.
TEST_F(LibraryWindowScreen, AFailedPlateOfAGoneCustomYtDlpOffersTheSystemsCopy)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/yt-dlp")).isExecutable())
        GTEST_SKIP() << "needs a yt-dlp on the system";
    ToolManager &tools = environment->tools();
    tools.setCustomPath(ExternalTool::YtDlp, QString("/nonexistent/yt-dlp"));
    await(tools.refreshStatus(ExternalTool::YtDlp));
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
    DownloadRequest request;
    request.url = site.url("/films/harbour.mp4").toString();
    auto job = std::make_shared<PipelineJob>(request.url, QList<PipelineStep>{steps::Download{request}});
    environment->pipeline().add(job);
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("plateTitle") == "下载需要 yt-dlp"; })) << textOf("plateTitle").toStdString();
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, "plateButton0"));
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("plateTitle") == "yt-dlp 安装失败"; }, 20'000)) << textOf("plateTitle").toStdString();
    ASSERT_TRUE(screen.settle());
    screen.grab("useSystemCopy");
    // A retry of the gone path would only fail again.
    ASSERT_EQ(textOf("plateButton0"), "使用系统中的 yt-dlp");
    EXPECT_EQ(textOf("plateButton1"), "<missing plateButton1>");
    EXPECT_FALSE(screen.find("plateTitle")->property("truncated").toBool()) << "the title is whole beside the button";

    const int films = int(environment->library().items().size());
    ASSERT_TRUE(handClick(screen, "plateButton0"));
    EXPECT_TRUE(screen.waitUntil([&] { return job->isFinished(); }, 30'000)) << int(job->state());
    EXPECT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    EXPECT_EQ(environment->settings().customYtDlpPath(), QString());
    EXPECT_TRUE(tools.status(ExternalTool::YtDlp).isInstalled());
    EXPECT_EQ(int(environment->library().items().size()), films + 1) << "the download made its film";
}

// The window's alerts and panels take the keys as they open: Return presses the default
// button, Escape cancels. The wall's delete question is one of them, centred in the window.
TEST_F(LibraryWindowScreen, AlertsAndPanelsAnswerReturnAndEscape)
{
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
    screen.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window(), 20000));
    const auto focusIn = [&](const QString &objectName) {
        QObject *popup = screen.window()->findChild<QObject *>(objectName);
        auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
        QQuickItem *focus = screen.window()->activeFocusItem();
        return popup && popup->property("opened").toBool() && content && focus &&
               (focus == content->parentItem() || content->parentItem()->isAncestorOf(focus));
    };
    const auto askToDelete = [&](const MediaItem::Ptr &film) {
        auto *page = screen.window()->findChild<LibraryPageModel *>();
        FilmWallModel *wall = page->wall();
        wall->card(wall->rowOf(film->id().toString(QUuid::WithoutBraces)))->run(FilmCard::Command::RequestDelete);
    };

    // The delete question: Escape keeps the film, Return moves it to the Trash.
    const MediaItem::Ptr film = environment->library().items().first();
    const QString folder = film->folderPath();
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        // A click elsewhere first: the question takes the keys all the same.
        handClick(screen.window(), screen.centreOf("linkInput").toPoint());
        askToDelete(film);
        ASSERT_TRUE(screen.waitUntil([&] { return focusIn("libraryAlert"); }));
        EXPECT_EQ(textOf("alertMessage"), QString("将「%1」移到回收站？").arg(film->title()));
        if (key == Qt::Key_Escape) {
            screen.grab("deleteQuestion");
            const QRectF card = screen.sceneRect(screen.window()->findChild<QObject *>("libraryAlert")
                                                     ->property("contentItem").value<QQuickItem *>()->parentItem());
            EXPECT_NEAR(card.center().x(), 640, 2);
            EXPECT_NEAR(card.center().y(), 400, 2);
            EXPECT_EQ(textOf("alertButton0"), "移到回收站");
            EXPECT_EQ(textOf("alertButton1"), "永久删除");
            EXPECT_GT(inkOf("alertButton1", Darkroom::coral()), 10);
        }
        QTest::keyClick(screen.window(), key);
        ASSERT_TRUE(screen.waitUntil([&] { return !windowModel()->prompter()->active(); }));
        if (key == Qt::Key_Escape) {
            EXPECT_TRUE(environment->library().item(film->id()));
        } else {
            ASSERT_TRUE(screen.waitUntil([&] { return !environment->library().item(film->id()); }));
            EXPECT_FALSE(QFileInfo::exists(folder));
        }
    }

    // A question: Return switches the library.
    const MediaItem::Ptr busy = environment->library().items().first();
    environment->pipeline().add(std::make_shared<PipelineJob>(
        busy->title(), QList<PipelineStep>{steps::Transcribe{"auto", std::nullopt, std::nullopt}}, busy->id()));
    const QString other = LibraryService::create(TestEnvironment::makeFolder("other") + "/别处");
    windowModel()->actions()->switchToLibrary(QUrl::fromLocalFile(other));
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("alertMessage") == "切换资料库？" && focusIn("libraryAlert"); }));
    QTest::keyClick(screen.window(), Qt::Key_Return);
    ASSERT_TRUE(screen.waitUntil([&] { return environment->library().rootPath() == other; }));

    // The new-library panel: the name is ready to be typed over, Return creates the library,
    // and Escape leaves the panel without one.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        windowModel()->switcher()->newLibrary();
        ASSERT_TRUE(screen.waitUntil([&] { return focusIn("savePanel"); }));
        EXPECT_EQ(screen.window()->activeFocusItem(), screen.find("saveName"));
        for (const char letter : std::string("films"))
            QTest::keyClick(screen.window(), letter);
        EXPECT_EQ(textOf("saveName"), "films.pelko");
        QTest::keyClick(screen.window(), key);
        ASSERT_TRUE(screen.waitUntil([&] { return !windowModel()->prompter()->active(); }));
    }
    ASSERT_TRUE(screen.waitUntil([&] { return environment->library().rootPath() == QDir::homePath() + "/films.pelko"; }));
}

// At the smallest size the render queue's button keeps clear of the link field, and the 文件
// menu shows its entries whole with their shortcuts.
TEST_F(LibraryWindowScreen, TheSmallestWindowKeepsTheQueueButtonAndTheMenuWhole)
{
    ASSERT_TRUE(showMain(QSize(960, 600)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
    ExportActions exports(environment->pipeline(), environment->settings(), environment->library());
    const MediaItem::Ptr film = environment->library().items().first();
    const auto job = exports.exportFilmVideo(ExportFilm{film, {}, 0, 0, std::nullopt},
                                             QUrl::fromLocalFile(TestEnvironment::makeFolder("exports") + "/film.mp4"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("queueLabel") && screen.find("queueLabel")->isVisible(); }));
    ASSERT_TRUE(screen.waitUntil([&] {
        return screen.sceneRect("linkField").right() + 12 <= screen.sceneRect("queueLabel").left();
    })) << screen.sceneRect("linkField").right() << " " << screen.sceneRect("queueLabel").left();
    screen.grab("queue");
    EXPECT_NEAR(screen.sceneRect("linkField").center().x(), 220 + (960 - 220) / 2.0, 1);
    ASSERT_TRUE(screen.waitUntil([&] { return !job->isActive(); }, 60'000));

    screen.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window(), 20000));
    QObject *menu = screen.window()->findChild<QObject *>("fileMenu");
    ASSERT_TRUE(menu);
    handClick(screen.window(), QPoint(28, 20)); // "文件" in the menu bar
    ASSERT_TRUE(screen.waitUntil([&] { return menu->property("opened").toBool(); }));
    screen.grab("fileMenu");
    QStringList hints;
    bool revealWhole = false;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
        if (!entry || entry->property("text").toString().isEmpty())
            continue;
        if (QQuickItem *hint = screen.find("shortcutHint", entry); hint && !hint->property("text").toString().isEmpty())
            hints << hint->property("text").toString();
        if (entry->property("text").toString() == "在文件管理器中显示资料库") {
            auto *label = entry->property("contentItem").value<QQuickItem *>();
            revealWhole = entry->width() >= entry->implicitWidth() && label && label->childItems().size() > 0 &&
                          label->childItems().first()->implicitWidth() <= label->width();
        }
    }
    EXPECT_TRUE(revealWhole);
    EXPECT_TRUE(hints.contains("Ctrl+I")) << hints.join(' ').toStdString();
    EXPECT_TRUE(hints.contains("Ctrl+O"));
    QMetaObject::invokeMethod(menu, "close");
}

// After an export, Tab reaches the render queue's capsule and the export notice's three
// actions, each with its ring; Space opens the queue, whose own buttons take the keys in
// turn, and Escape closes it and gives the keys back to the capsule.
TEST_F(LibraryWindowScreen, TheRenderQueueAndTheExportNoticeTakeTheKeys)
{
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
        // The notice's ten seconds stand still: on a busy machine the walk takes longer.
        windowModel()->notice()->setClock([] { return qint64(0); });
        ExportActions exports(environment->pipeline(), environment->settings(), environment->library());
        const MediaItem::Ptr film = environment->library().items().first();
        const auto job = exports.exportFilmVideo(ExportFilm{film, {}, 0, 0, std::nullopt},
                                                 QUrl::fromLocalFile(TestEnvironment::makeFolder("exports") + "/film.mp4"));
        ASSERT_TRUE(screen.waitUntil([&] { return !job->isActive(); }, 60'000));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("noticeReveal") && screen.find("queueCapsule"); }));
        ASSERT_TRUE(screen.activate());

        const QList<TabStop> stops = walkWithTab(screen, nullptr, 14);
        const QString names = stopNames(stops);
        for (const char *name : {"queueCapsule", "noticeFeedback", "noticeClose", "noticeReveal"}) {
            const auto stop = std::find_if(stops.cbegin(), stops.cend(), [&](const TabStop &s) { return s.name == name; });
            ASSERT_NE(stop, stops.cend()) << name << " in " << names.toStdString();
            EXPECT_GT(stop->ringInk, 40) << name << " in " << names.toStdString();
        }

        // The notice does not leave while one of its buttons has the keys.
        for (int i = 0; i < 14 && screen.window()->activeFocusItem() != screen.find("noticeReveal"); ++i)
            QTest::keyClick(screen.window(), Qt::Key_Tab);
        ASSERT_EQ(screen.window()->activeFocusItem(), screen.find("noticeReveal"));
        EXPECT_TRUE(windowModel()->notice()->keysInside());

        for (int i = 0; i < 14 && screen.window()->activeFocusItem() != screen.find("queueCapsule"); ++i)
            QTest::keyClick(screen.window(), Qt::Key_Tab);
        ASSERT_EQ(screen.window()->activeFocusItem(), screen.find("queueCapsule"));
        EXPECT_FALSE(windowModel()->notice()->keysInside());
        QTest::keyClick(screen.window(), Qt::Key_Space);
        QObject *popup = screen.window()->findChild<QObject *>("queuePopup");
        ASSERT_TRUE(popup);
        ASSERT_TRUE(screen.waitUntil([&] { return popup->property("opened").toBool(); }));
        const QList<TabStop> inside = walkWithTab(screen, screen.find("queuePopover"), 8);
        const QString insideNames = stopNames(inside);
        EXPECT_FALSE(inside.isEmpty());
        for (const TabStop &stop : inside) {
            EXPECT_TRUE(stop.inside) << insideNames.toStdString();
            EXPECT_GT(stop.ringInk, 30) << stop.name.toStdString() << " in " << insideNames.toStdString();
        }
        screen.grab("queueKeys_" + suffix);
        QTest::keyClick(screen.window(), Qt::Key_Escape);
        ASSERT_TRUE(screen.waitUntil([&] { return !popup->property("visible").toBool(); }));
        EXPECT_TRUE(screen.waitUntil([&] { return screen.window()->activeFocusItem() == screen.find("queueCapsule"); }));
    }
}

// Where the desktop has neither a file manager service nor a program for folders, "在文件管理器
// 中显示" says so and names where the file is, instead of doing nothing.
// A lost original relocated from its card: the panel says what it asks for and opens in the
// nearest folder of the old path that is still there.
TEST_F(LibraryWindowScreen, TheRelocatePanelOfACardAsksForTheFileWhereItWas)
{
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
    const MediaItem::Ptr film = environment->library().items().first();
    const QString kept = TestEnvironment::makeFolder("usb");
    film->setLinkedVideoPath(kept + "/旅行/海边.mov");
    film->setIsLinkBroken(true);
    auto *page = screen.window()->findChild<LibraryPageModel *>();
    FilmWallModel *wall = page->wall();
    wall->card(wall->rowOf(film->id().toString(QUuid::WithoutBraces)))->run(FilmCard::Command::RelocateOriginal);
    // The prompts are made when the first one is due.
    QObject *panel = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        panel = screen.window()->findChild<QObject *>("openFilePanel");
        return panel && panel->property("visible").toBool() && screen.find("filePanelMessage");
    }));
    ASSERT_TRUE(screen.settle());
    screen.grab("relocate");
    EXPECT_EQ(panel->property("title").toString(), "重新定位原文件");
    EXPECT_EQ(panel->property("acceptLabel").toString(), "选择");
    EXPECT_EQ(panel->property("currentFolder").toUrl(), QUrl::fromLocalFile(kept));
    EXPECT_EQ(textOf("filePanelMessage"), "「" + film->title() + "」的原视频文件找不到了，请选择它现在的位置。");
    QMetaObject::invokeMethod(panel, "reject");
    ASSERT_TRUE(screen.waitUntil([&] { return !windowModel()->prompter()->active(); }));
    EXPECT_EQ(film->linkedVideoPath(), kept + "/旅行/海边.mov") << "cancelling changes nothing";
}

TEST_F(LibraryWindowScreen, RevealingWithoutAFileManagerSaysSo)
{
    // No folder handler: the desktop files are looked for in an empty folder only.
    qputenv("XDG_DATA_DIRS", TestEnvironment::makeFolder("no-applications").toUtf8());
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
    const MediaItem::Ptr film = environment->library().items().first();
    auto *page = screen.window()->findChild<LibraryPageModel *>();
    FilmWallModel *wall = page->wall();
    wall->card(wall->rowOf(film->id().toString(QUuid::WithoutBraces)))->run(FilmCard::Command::RevealFolder);
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("alertMessage") == "无法在文件管理器中显示"; }))
        << textOf("alertMessage").toStdString();
    EXPECT_TRUE(plainTextOf("alertInformative").contains(film->folderPath())) << textOf("alertInformative").toStdString();
    screen.grab("noFileManager");
    expectPathBrokenAtSeparators("alertInformative", film->folderPath());
    windowModel()->prompter()->answer(0);
    ASSERT_TRUE(screen.waitUntil([&] { return !windowModel()->prompter()->active(); }));

    // The library's own "在文件管理器中显示资料库" too.
    windowModel()->actions()->revealLibrary();
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("alertMessage") == "无法在文件管理器中显示"; }));
    EXPECT_TRUE(plainTextOf("alertInformative").contains(root));
    windowModel()->prompter()->answer(0);
    ASSERT_TRUE(screen.waitUntil([&] { return !windowModel()->prompter()->active(); }));

    // A path longer than a line breaks after a separator, never inside a folder's name.
    const QString deep = "/home/someone/Videos/影片资料库/mrsmall.7ioy-archive/home/Small.pelko/港口的早晨-2026-12-27";
    windowModel()->actions()->showFailure(revealFailureTitle(), revealFailureMessage(deep));
    ASSERT_TRUE(screen.waitUntil([&] { return plainTextOf("alertInformative").contains(deep); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("longPath");
    EXPECT_GE(expectPathBrokenAtSeparators("alertInformative", deep), 2) << "the path fills more than one line";
    windowModel()->prompter()->answer(0);
}

// A build without the whisper engine offers no speech-model download that could never be
// used: the download dialog's recognition step and a waiting card say what the build lacks.
TEST_F(LibraryWindowScreen, WithoutTheWhisperEngineNoModelDownloadIsOffered)
{
    environment->models().setWhisperEngineAvailable(false);
    environment->settings().setDownloadSubtitlePlan(DownloadSubtitlePlan::Original);
    ASSERT_TRUE(showMain(QSize(960, 600)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
    environment->navigation().setPendingDownload({site.url("/films/harbour.mp4").toString()});
    QQuickItem *notice = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        QQuickItem *recognition = screen.find("step-recognition");
        notice = recognition ? screen.find("modelNotice", recognition) : nullptr;
        return notice && notice->isVisible();
    }));
    screen.grab("downloadDialog");
    EXPECT_TRUE(notice->property("message").toString().contains("不能用 Whisper 识别语音"));
    EXPECT_FALSE(screen.find("modelNoticeButton", notice)->isVisible());
    EXPECT_GT(screen.countPixels(screen.sceneRect(notice), Darkroom::amberSoft(), 40), 40);
    handClick(screen.window(), screen.centreOf("downloadCancel").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return environment->navigation().pendingDownload().isEmpty(); }));

    const MediaItem::Ptr film = environment->library().items().first();
    environment->pipeline().add(std::make_shared<PipelineJob>(
        film->title(), QList<PipelineStep>{steps::Transcribe{"auto", std::nullopt, std::nullopt}}, film->id()));
    // The job reaches its setup gate through the pipeline's queue: slow on a loaded machine.
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("plateTitle") == "这个版本不能用 Whisper 识别语音"; }, 15000))
        << textOf("plateTitle").toStdString();
    screen.grab("card");
    environment->pipeline().cancelAll();
}

// The import sheet's rail opens its explainers through the window's router.
TEST_F(LibraryWindowScreen, TheImportRailsExplainerOpensThroughTheRouter)
{
    AppSettings &settings = environment->settings();
    settings.setDownloadSubtitlePlan(DownloadSubtitlePlan::Original);
    const SpeechModel model = SpeechModel::modelOrDefault(settings.whisperModelID());
    SpeechModelStore &models = environment->models();
    QDir().mkpath(models.modelsFolder());
    writeFile(models.filePath(model), test::SpeechModelFixtures::whisperModelBytes());
    models.refresh();
    const QString scene = TestEnvironment::makeFolder("scenes") + "/Explainer.qml";
    writeFile(scene, "import QtQuick\nWindow { width: 320; height: 200 }\n");
    router->addScene({"smart-line-breaks", QUrl::fromLocalFile(scene), {}});
    router->addScene({"smart-translation", QUrl::fromLocalFile(scene), {}});

    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready(); }));
    windowModel()->dropFiles({QUrl::fromLocalFile(MediaFixtures::path(MediaFixtures::Kind::Portrait))});
    QQuickItem *explainer = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        QQuickItem *recognition = screen.find("step-recognition");
        explainer = recognition ? screen.find("explainerButton", recognition) : nullptr;
        return explainer && explainer->isVisible();
    }));
    screen.grab("explainer");
    handClick(screen.window(), screen.sceneRect(explainer).center().toPoint());
    EXPECT_TRUE(router->window("smart-line-breaks"));
    EXPECT_FALSE(router->window("smart-translation"));
    router->destroyAll();
}

TEST_F(LibraryWindowScreen, ExportNoticeSitsInTheCornerAndCloses)
{
    ASSERT_TRUE(showMain(QSize(960, 600)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready(); }));
    environment->pipeline().postExportNotice(ExportNotice{QUuid::createUuid(), "港口的早晨",
                                                          QUrl::fromLocalFile(root + "/exports/港口的早晨 · 双语字幕 · 1080p 最终版.mp4"),
                                                          std::nullopt, std::nullopt});
    // The card is made with the first notice.
    ASSERT_TRUE(screen.waitUntil([&] {
        QQuickItem *notice = screen.find("exportNotice");
        return notice && notice->isVisible();
    }));
    screen.grab("success");
    const QRectF card = screen.sceneRect("exportNotice");
    EXPECT_NEAR(card.right(), 960 - 20, 1);
    EXPECT_NEAR(card.bottom(), 600 - 20, 1);
    EXPECT_EQ(textOf("noticeHeadline"), "导出完成");
    EXPECT_GT(inkOf("noticeReveal", Darkroom::onAmber()), 10);
    EXPECT_LE(screen.sceneRect("noticeFile").right(), card.right() - 14);
    handClick(screen.window(), screen.centreOf("noticeClose").toPoint());
    EXPECT_TRUE(screen.waitUntil([&] { return !environment->pipeline().exportNotice(); }));

    // A failure names the job, shows at most three lines of the message and no reveal button.
    environment->pipeline().postExportNotice(ExportNotice{
        QUuid::createUuid(), "港口的早晨", std::nullopt,
        QString("编码器在第 1532 帧停止了：设备上没有剩余空间。请清理磁盘后重新导出，或者换一个保存位置。"
                "如果问题一直出现，请把这段信息反馈给开发者，我们会尽快查看原因并修正。多余的一行不应出现。"),
        std::nullopt});
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("noticeHeadline") == "导出失败"; }));
    screen.grab("failure");
    EXPECT_EQ(textOf("noticeFile"), "港口的早晨");
    EXPECT_FALSE(screen.find("noticeReveal")->isVisible());
    const QRectF failed = screen.sceneRect("exportNotice");
    EXPECT_NEAR(failed.bottom(), 600 - 20, 1);
    EXPECT_GT(failed.top(), 300);

    // With neither a file manager nor a folder handler, the reveal says where the file is.
    windowModel()->notice()->setRevealer([](const QString &) { return false; });
    const QString output = root + "/exports/港口的早晨.mp4";
    environment->pipeline().postExportNotice(ExportNotice{QUuid::createUuid(), "港口的早晨", QUrl::fromLocalFile(output),
                                                          std::nullopt, std::nullopt});
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("noticeHeadline") == "导出完成" && screen.find("noticeReveal")->isVisible(); }));
    ASSERT_TRUE(screen.settle()); // aimed where the card draws the button it has just shown
    handClick(screen.window(), screen.centreOf("noticeReveal").toPoint());
    QObject *alert = screen.window()->findChild<QObject *>("libraryAlert");
    ASSERT_TRUE(alert);
    ASSERT_TRUE(screen.waitUntil([&] { return alert->property("opened").toBool(); }));
    EXPECT_EQ(textOf("alertMessage"), "无法在文件管理器中显示");
    EXPECT_EQ(plainTextOf("alertInformative"), "这台电脑没有能打开文件夹的文件管理器。它在：" + output);
    screen.grab("revealWithoutFileManager");
    windowModel()->prompter()->answer(0);
    ASSERT_TRUE(screen.waitUntil([&] { return !windowModel()->prompter()->active(); }));
}

TEST_F(LibraryWindowScreen, WithoutAnOpenLibraryTheWindowOffersToMakeOne)
{
    environment->settings().setHasCompletedOnboarding(false);
    ASSERT_TRUE(showMain(QSize(960, 600)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("onboarding") && screen.find("onboarding")->isVisible(); }));
    screen.grab();
    EXPECT_FALSE(screen.find("sidebar")->isVisible());
    EXPECT_GT(inkOf("onboarding", Darkroom::amber(), 10), 200); // the amber button

    // The new-library panel asks for a name and a folder, then creates and opens the library.
    windowModel()->switcher()->newLibrary();
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("saveName") && screen.find("saveName")->isVisible(); }));
    EXPECT_EQ(textOf("saveName"), "影视库.pelko");
    EXPECT_EQ(textOf("saveFolder"), "~"); // no videos folder in this home
    screen.grab("panel");
    screen.find("saveName")->setProperty("text", "新片库");
    handClick(screen.window(), screen.centreOf("saveConfirm").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return environment->library().rootPath() == QDir::homePath() + "/新片库.pelko"; }));
    EXPECT_FALSE(windowModel()->prompter()->active());
    EXPECT_EQ(environment->settings().recentLibraryPaths().first(), QDir::homePath() + "/新片库.pelko");
}

TEST_F(LibraryWindowScreen, FooterCountsWaitingWorkAndTheSwitcherMenuListsLibraries)
{
    ASSERT_TRUE(showMain(QSize(960, 600)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready(); }));
    // No speech model is installed here, so the recognition waits for setup: unfinished work.
    const MediaItem::Ptr film = environment->library().items().first();
    environment->pipeline().add(std::make_shared<PipelineJob>(
        film->title(), QList<PipelineStep>{steps::Transcribe{"auto", std::nullopt, std::nullopt}}, film->id()));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("activityFooter")->isVisible(); }));
    EXPECT_EQ(textOf("footerCount"), "1 个进行中");
    EXPECT_FALSE(screen.find("footerSpeed")->isVisible());

    handClick(screen.window(), screen.centreOf("librarySwitcher").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] {
        QObject *menu = screen.window()->findChild<QObject *>("librarySwitcherMenu");
        return menu && menu->property("opened").toBool();
    }));
    screen.grab("menu");
    EXPECT_GT(inkOf("footerCount", Darkroom::textTertiary(), 30), 15);
    // The feedback card stays above the footer.
    EXPECT_LE(screen.sceneRect("feedbackCard").bottom(), screen.sceneRect("activityFooter").top());
    QObject *menu = screen.window()->findChild<QObject *>("librarySwitcherMenu");
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(screen.waitUntil([&] { return !menu->property("visible").toBool(); }));

    // Switching with that job unfinished asks first, with the real count; cancel keeps it all.
    const QString other = LibraryService::create(TestEnvironment::makeFolder("other") + "/别处");
    windowModel()->actions()->switchToLibrary(QUrl::fromLocalFile(other));
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("alertMessage") == "切换资料库？" &&
                                              screen.find("alertMessage")->isVisible(); }));
    EXPECT_EQ(textOf("alertInformative"), "有 1 个任务正在进行，切换资料库会停止它们。");
    screen.grab("confirm");
    handClick(screen.window(), screen.centreOf("alertButton1").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return !windowModel()->prompter()->active(); }));
    EXPECT_EQ(environment->library().rootPath(), root);
    EXPECT_EQ(environment->pipeline().jobs().size(), 1);
    environment->pipeline().cancelAll();
}

TEST_F(LibraryWindowScreen, FileMenuImportsAndSwitchesThroughTheWindow)
{
    FilePanels panels(screen.engine());
    commands->setFilePanels(&panels);
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready(); }));
    EXPECT_EQ(commands->libraryWindow(), windowModel());
    EXPECT_TRUE(commands->libraryOpen());
    EXPECT_TRUE(commands->canSwitchLibrary());
    QStringList revealed;
    windowModel()->actions()->setRevealer([&](const QString &path) {
        revealed.append(path);
        return true;
    });

    // Shortcuts reach the menu once its window holds the focus, which a loaded X server grants late.
    screen.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window(), 20000));
    // Ctrl+I asks for media files (the import sheet then follows the request, as for a drop);
    // a cancelled panel changes nothing.
    QTest::keyClick(screen.window(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() != nullptr; }));
    EXPECT_EQ(panels.currentDialog()->property("fileMode").toInt(), 1); // several files
    EXPECT_EQ(panels.currentDialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(QDir::homePath()));
    screen.grab("importPanel");
    // The panel's path bar on the dark ground, not Qt's white one.
    const std::function<QQuickItem *(QQuickItem *)> pathBar = [&](QQuickItem *item) -> QQuickItem * {
        if (item->inherits("QQuickFolderBreadcrumbBar"))
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = pathBar(child))
                return found;
        return nullptr;
    };
    QQuickItem *bar = pathBar(screen.window()->contentItem());
    ASSERT_TRUE(bar);
    const QRectF barRect = screen.sceneRect(bar);
    EXPECT_TRUE(screen.pixelNear(QPointF(barRect.right() - 8, barRect.center().y()), Darkroom::raised(), 8));
    QMetaObject::invokeMethod(panels.currentDialog(), "reject");
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() == nullptr; }));
    EXPECT_TRUE(environment->navigation().pendingImport().isEmpty());
    EXPECT_FALSE(screen.find("importTitle") && screen.find("importTitle")->isVisible());

    commands->revealLibrary();
    EXPECT_EQ(revealed, QStringList{root});

    // With a job waiting for setup, both switches ask first with that count. Declining the new
    // library shows no panel; accepting the open shows the folder panel, and cancelling it keeps all.
    const MediaItem::Ptr film = environment->library().items().first();
    environment->pipeline().add(std::make_shared<PipelineJob>(
        film->title(), QList<PipelineStep>{steps::Transcribe{"auto", std::nullopt, std::nullopt}}, film->id()));
    struct Case {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        int button;
        QString panel;
    };
    for (const Case &row : {Case{Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_N, 1, QString()},
                            Case{Qt::ControlModifier, Qt::Key_O, 0, QString("openFolder")}}) {
        QTest::keyClick(screen.window(), row.key, row.modifiers);
        QObject *alert = screen.window()->findChild<QObject *>("libraryAlert");
        ASSERT_TRUE(alert);
        ASSERT_TRUE(screen.waitUntil([&] { return textOf("alertMessage") == "切换资料库？" &&
                                                  alert->property("opened").toBool(); }));
        EXPECT_EQ(textOf("alertInformative"), "有 1 个任务正在进行，切换资料库会停止它们。");
        windowModel()->prompter()->answer(row.button);
        if (row.panel.isEmpty()) {
            ASSERT_TRUE(screen.waitUntil([&] { return !windowModel()->prompter()->active() &&
                                                      !alert->property("visible").toBool(); }));
        } else {
            ASSERT_TRUE(screen.waitUntil([&] { return windowModel()->prompter()->kind() == row.panel; }))
                << windowModel()->prompter()->kind().toStdString();
            screen.grab("openPanel");
            // The library's folder panel draws its path bar on the dark ground too.
            QQuickItem *folderBar = pathBar(screen.window()->contentItem());
            ASSERT_TRUE(folderBar);
            const QRectF folderBarRect = screen.sceneRect(folderBar);
            EXPECT_TRUE(screen.pixelNear(QPointF(folderBarRect.right() - 8, folderBarRect.center().y()), Darkroom::raised(), 8));
            windowModel()->prompter()->dismiss();
            ASSERT_TRUE(screen.waitUntil([&] { return !windowModel()->prompter()->active(); }));
        }
        EXPECT_EQ(environment->library().rootPath(), root);
        EXPECT_EQ(environment->pipeline().jobs().size(), 1);
    }
    environment->pipeline().cancelAll();
    commands->setFilePanels(nullptr);
}

// Where the session has a desktop portal, Ctrl+I asks its file chooser for several files, and
// the import sheet takes all that were chosen.
TEST_F(LibraryWindowScreen, TheImportPanelTakesSeveralFilesFromTheDesktopPortal)
{
    FakeFilePortal portal;
    ASSERT_TRUE(portal.isRegistered());
    for (const auto kind : {MediaFixtures::Kind::Portrait, MediaFixtures::Kind::AudioOnly, MediaFixtures::Kind::SilentVideo})
        portal.uris << QUrl::fromLocalFile(MediaFixtures::path(kind)).toString();
    FilePanels panels(screen.engine());
    panels.setPortal(PortalFileChooser(portal.clientBus()));
    commands->setFilePanels(&panels);
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready(); }));
    screen.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window(), 20000));

    QTest::keyClick(screen.window(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(screen.waitUntil([&] {
        QQuickItem *title = screen.find("importTitle");
        return title && title->isVisible() && title->property("text").toString() == "导入 3 个视频";
    }));
    EXPECT_EQ(panels.currentDialog(), nullptr); // no second panel of Qt's own
    ASSERT_EQ(portal.calls.size(), 1);
    EXPECT_TRUE(portal.calls.first().options.value("multiple").toBool());
    EXPECT_EQ(portal.calls.first().parentWindow, QString("x11:%1").arg(screen.window()->winId(), 0, 16));
    EXPECT_EQ(portal.calls.first().options.value("current_folder").toByteArray(), QFile::encodeName(QDir::homePath()) + '\0');
    screen.grab("importFromPortal");
    commands->setFilePanels(nullptr);
}

// A report posted with no view at hand (the settings page's "写反馈…", an alert's "反馈…", the
// sidebar's card) opens the form as a sheet over the window; closing it clears the report.
TEST_F(LibraryWindowScreen, APostedReportOpensTheFeedbackSheet)
{
    FeedbackCenter &center = FeedbackCenter::shared();
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sidebarRow1") != nullptr; }));
        QMetaObject::invokeMethod(&center, "postGeneral");
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("feedbackPopover") != nullptr; }));
        ASSERT_TRUE(screen.settle());
        screen.grab(QString("general_%1x%2").arg(size.width()).arg(size.height()));
        EXPECT_EQ(textOf("feedbackTitle"), "写给开发者");
        const QRectF popover = screen.sceneRect("feedbackPopover");
        EXPECT_EQ(popover.width(), 300);
        EXPECT_TRUE(QRectF(0, 0, size.width(), size.height()).contains(popover));
        EXPECT_GT(inkOf("feedbackTitle", Darkroom::text()), 30);
        // The editor has the keys: typing lands in the message, Escape closes the sheet.
        for (const char c : QByteArray("hello")) QTest::keyClick(screen.window(), c);
        EXPECT_EQ(screen.find("feedbackMessage")->property("text").toString(), "hello");
        QTest::keyClick(screen.window(), Qt::Key_Escape);
        ASSERT_TRUE(screen.waitUntil([&] { return !center.hasPending(); }));
        EXPECT_FALSE(screen.find("feedbackSheet")->isVisible());
    }

    // Lines of a report are data: markup shows as typed. A second report waits behind it.
    center.postAlert("<b>x</b>", "无法打开 https://example.com/a?token=abcdef123456");
    center.postReport("component_failed", {"安装 yt-dlp"});
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("feedbackAttachmentLine0") != nullptr; }));
    for (const char c : QByteArray("typed")) QTest::keyClick(screen.window(), c);
    ASSERT_TRUE(screen.settle());
    screen.grab("alert");
    EXPECT_EQ(textOf("feedbackTitle"), "反馈这个问题");
    EXPECT_EQ(textOf("feedbackAttachmentLine0"), "<b>x</b>");
    EXPECT_EQ(screen.find("feedbackAttachmentLine0")->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(textOf("feedbackAttachmentLine1"), "无法打开 https://example.com/a?••••");
    EXPECT_EQ(screen.find("feedbackMessage")->property("text").toString(), "typed");
    handClick(screen.window(), screen.centreOf("feedbackCancel").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("feedbackAttachmentLine0") == "安装 yt-dlp"; }));
    EXPECT_EQ(screen.find("feedbackMessage")->property("text").toString(), "");
    center.dismiss();

    // The sidebar's card asks for the general form.
    handClick(screen.window(), screen.centreOf("feedbackCard").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return center.hasPending(); }));
    EXPECT_EQ(center.pending()->id, FeedbackContext::generalContext().id);
    center.dismiss();
}

// The library window's sidebar rows and its library switcher under a held click: each does
// what it is for, and the window's keys (Ctrl+, for the settings) still act afterwards.
struct LibraryClick {
    const char *name;
    const char *rowTitle; // a sidebar row by its title; none: the library switcher
};

void PrintTo(const LibraryClick &c, std::ostream *os) { *os << c.name; }

class LibraryWindowClicks : public LibraryWindowScreen, public ::testing::WithParamInterface<LibraryClick> {
protected:
    QQuickItem *rowTitled(const QString &title) const
    {
        for (int i = 0; i < 16; ++i) {
            QQuickItem *row = screen.find(QString("sidebarRow%1").arg(i));
            if (row && row->property("title").toString() == title)
                return row;
        }
        return nullptr;
    }
};

TEST_P(LibraryWindowClicks, AHeldClickActsAndTheWindowKeysStillWork)
{
    const LibraryClick &c = GetParam();
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("sidebarRow1"); }));
    screen.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window(), 20000));
    ASSERT_TRUE(screen.settle());
    if (c.rowTitle) {
        QQuickItem *row = rowTitled(QString::fromUtf8(c.rowTitle));
        ASSERT_TRUE(row);
        ASSERT_TRUE(handClick(row));
        // The rows are made again when the choice changes.
        EXPECT_TRUE(screen.waitUntil([&] {
            QQuickItem *chosen = rowTitled(QString::fromUtf8(c.rowTitle));
            return chosen && chosen->property("selected").toBool();
        })) << c.rowTitle;
    } else {
        ASSERT_TRUE(handClick(screen, "librarySwitcher"));
        QObject *menu = nullptr;
        EXPECT_TRUE(screen.waitUntil([&] {
            menu = screen.window()->findChild<QObject *>("librarySwitcherMenu");
            return menu && menu->property("opened").toBool();
        }));
        QTest::keyClick(screen.window(), Qt::Key_Escape);
        ASSERT_TRUE(screen.waitUntil([&] { return menu && !menu->property("visible").toBool(); }));
    }
    QTest::keyClick(screen.window(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(screen.waitUntil([&] { return screen.find("generalPage") != nullptr; })) << "Ctrl+,";
}

INSTANTIATE_TEST_SUITE_P(Sidebar, LibraryWindowClicks, ::testing::Values(
    LibraryClick{"LocalImports", "本地导入"}, LibraryClick{"OtherSites", "其他网站"},
    LibraryClick{"AIServices", "AI 服务"}, LibraryClick{"Translation", "翻译"}, LibraryClick{"LibrarySwitcher", nullptr}),
    [](const ::testing::TestParamInfo<LibraryClick> &info) { return std::string(info.param.name); });

// The film windows open through the router with the program's scenes, as in the program.
class LibraryWindowWithFilms : public LibraryWindowScreen {
protected:
    static void SetUpTestSuite() { qputenv("PELKO_AUDIO_OUTPUT", "null"); }

    void SetUp() override
    {
        LibraryWindowScreen::SetUp();
        screen.engine().addImportPath("qrc:/");
        router->addScenes(WindowRouter::standardScenes());
        router->setSharedObjects(environment->viewObjects());
    }
    void TearDown() override { router->destroyAll(); }

    FilmWallModel *wall() const
    {
        auto *page = screen.window()->findChild<LibraryPageModel *>();
        return page ? page->wall() : nullptr;
    }
    QString cardName(int row) const { return "card-" + wall()->card(row)->key(); }

    // Whether the keyboard focus is on the named item or inside it.
    bool focusIn(const QString &objectName) const
    {
        QQuickItem *item = screen.find(objectName);
        QQuickItem *focus = screen.window()->activeFocusItem();
        return item && focus && (item == focus || item->isAncestorOf(focus));
    }
    QString focusStop() const
    {
        for (const char *stop : {"sidebar", "linkField", "wallGrid"}) {
            if (focusIn(stop))
                return stop;
        }
        QQuickItem *focus = screen.window()->activeFocusItem();
        return focus ? QString("other:") + focus->metaObject()->className() + "/" + focus->objectName() : "none";
    }

    // Amber pixels along the top edge of a card's cover, where its focus ring runs.
    int ringInk(const QString &card)
    {
        screen.grab();
        const QRectF rect = screen.sceneRect(card);
        return screen.countPixels(QRectF(rect.left(), rect.top() - 4, rect.width(), 9), Darkroom::amber(), 40);
    }

    // A menu shown on the window's overlay (a card's menu belongs to no window object).
    QQuickItem *openMenu() const
    {
        const auto holdsMenuItems = [](QQuickItem *popup) {
            QList<QQuickItem *> items = popup->childItems();
            while (!items.isEmpty()) {
                QQuickItem *item = items.takeLast();
                if (item->inherits("QQuickMenuItem"))
                    return true;
                items += item->childItems();
            }
            return false;
        };
        QList<QQuickItem *> items{screen.window()->contentItem()};
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeLast();
            if (item->inherits("QQuickPopupItem") && item->isVisible() && holdsMenuItems(item))
                return item;
            items += item->childItems();
        }
        return nullptr;
    }
};

// Without a mouse: Tab reaches the sidebar, the link field and the wall, Shift+Tab goes back; on
// the wall the arrows move a visible focus from card to card, the Menu key and Shift+F10 open
// the card's menu, Delete asks to move the film to the 回收站, and Return opens the film, whose
// window plays on Space.
TEST_F(LibraryWindowWithFilms, TheKeyboardAloneWalksFromTheWallToAPlayingFilm)
{
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
        ASSERT_TRUE(screen.waitUntil([&] { return wall() && wall()->rowCount() == 3 && screen.find(cardName(2)); }));
        ASSERT_TRUE(screen.activate());
        ASSERT_TRUE(screen.settle());

        QStringList stops;
        for (int i = 0; i < 10 && !focusIn("wallGrid"); ++i) {
            QTest::keyClick(screen.window(), Qt::Key_Tab);
            stops << focusStop();
        }
        ASSERT_TRUE(focusIn("wallGrid")) << stops.join(", ").toStdString();
        EXPECT_TRUE(stops.contains("sidebar")) << stops.join(", ").toStdString();
        EXPECT_TRUE(stops.contains("linkField")) << stops.join(", ").toStdString();
        // Back through the link field's two stops (the text, then 本地文件) to the sidebar.
        int back = 0;
        for (; back < 4 && focusStop() != "sidebar"; ++back) {
            QTest::keyClick(screen.window(), Qt::Key_Backtab);
            if (focusStop() != "sidebar")
                EXPECT_EQ(focusStop(), "linkField");
        }
        EXPECT_EQ(focusStop(), "sidebar");
        for (int i = 0; i < back; ++i)
            QTest::keyClick(screen.window(), Qt::Key_Tab);
        ASSERT_EQ(focusStop(), "wallGrid");

        // The first card has the focus, and shows it; the arrows move it.
        ASSERT_TRUE(screen.settle());
        const int firstFocused = ringInk(cardName(0));
        screen.grab("wallFocus_" + suffix);
        const int secondIdle = ringInk(cardName(1));
        QTest::keyClick(screen.window(), Qt::Key_Right);
        ASSERT_TRUE(screen.settle());
        const int secondFocused = ringInk(cardName(1));
        const int firstIdle = ringInk(cardName(0));
        EXPECT_GT(firstFocused - firstIdle, 100) << firstFocused << " " << firstIdle;
        EXPECT_GT(secondFocused - secondIdle, 100) << secondFocused << " " << secondIdle;
        const QRectF second = screen.sceneRect(cardName(1));
        EXPECT_LE(second.right(), size.width()); // the focused card shows whole
        QTest::keyClick(screen.window(), Qt::Key_Left);
        QTest::keyClick(screen.window(), Qt::Key_Right);

        // Its menu from the keyboard, twice; Escape closes only the menu.
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
            QTest::keyClick(screen.window(), key, modifiers);
            ASSERT_TRUE(screen.waitUntil([&] { return openMenu() != nullptr; })) << key;
            QTest::keyClick(screen.window(), Qt::Key_Escape);
            ASSERT_TRUE(screen.waitUntil([&] { return openMenu() == nullptr; }));
            ASSERT_TRUE(screen.waitUntil([&] { return focusIn("wallGrid"); })) << focusStop().toStdString();
        }

        // Delete asks the wall's question about the focused film; Escape keeps it.
        const MediaItem::Ptr film = environment->library().item(QUuid::fromString(wall()->card(1)->key()));
        ASSERT_TRUE(film);
        QTest::keyClick(screen.window(), Qt::Key_Delete);
        ASSERT_TRUE(screen.waitUntil([&] { return windowModel()->prompter()->active(); }));
        EXPECT_EQ(textOf("alertMessage"), QString("将「%1」移到回收站？").arg(film->title()));
        QTest::keyClick(screen.window(), Qt::Key_Escape);
        ASSERT_TRUE(screen.waitUntil([&] { return !windowModel()->prompter()->active(); }));
        EXPECT_TRUE(environment->library().item(film->id()));
        ASSERT_TRUE(screen.waitUntil([&] { return focusIn("wallGrid"); })) << focusStop().toStdString();

        // Return opens the film; Space plays it.
        const QString key = film->id().toString(QUuid::WithoutBraces);
        QTest::keyClick(screen.window(), Qt::Key_Return);
        QQuickWindow *player = router->window("player", key);
        ASSERT_TRUE(player);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(player));
        player->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(player));
        auto *vm = player->findChild<PlayerWindowModel *>();
        ASSERT_TRUE(vm);
        ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
        ASSERT_FALSE(vm->player()->isPlaying());
        QTest::keyClick(player, Qt::Key_Space);
        EXPECT_TRUE(screen.waitUntil([&] { return vm->player()->isPlaying(); }));
        router->destroyAll();
    }
}

// Tab walks every control of the library window in the order they are seen: the library
// switcher, the sidebar's list and its feedback card, the link field and its 本地文件 button,
// then the wall. Each control reached shows the theme's ring, and Space or Return acts on it
// as a click does; Escape closes what it opened and gives the keys back to it.
TEST_F(LibraryWindowWithFilms, TabReachesEachControlInTheOrderSeenAndSpaceOrReturnPressesIt)
{
    FeedbackCenter &center = FeedbackCenter::shared();
    const QStringList order{"librarySwitcher", "sidebarPages", "feedbackCard", "linkInput", "localFilesButton", "wallGrid"};
    const auto stopNow = [&] {
        for (const QString &stop : order) {
            if (focusIn(stop))
                return stop;
        }
        return focusStop();
    };
    // Amber along the four edges just outside a control, where its ring runs.
    const auto ringInk = [&](const QString &name) {
        screen.grab();
        const QRectF r = screen.sceneRect(name);
        const QColor amber = Darkroom::amber();
        return screen.countPixels(QRectF(r.left() - 5, r.top() - 5, r.width() + 10, 6), amber, 40) +
               screen.countPixels(QRectF(r.left() - 5, r.bottom() - 1, r.width() + 10, 6), amber, 40) +
               screen.countPixels(QRectF(r.left() - 5, r.top() + 1, 6, r.height() - 2), amber, 40) +
               screen.countPixels(QRectF(r.right() - 1, r.top() + 1, 6, r.height() - 2), amber, 40);
    };
    const auto tabTo = [&](const QString &stop) {
        for (int i = 0; i < order.size() + 1 && stopNow() != stop; ++i)
            QTest::keyClick(screen.window(), Qt::Key_Tab);
        return stopNow() == stop;
    };
    const auto switcherMenu = [&] { return screen.window()->findChild<QObject *>("librarySwitcherMenu"); };

    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
        ASSERT_TRUE(screen.waitUntil([&] { return wall() && wall()->rowCount() == 3 && screen.find(cardName(2)); }));
        ASSERT_TRUE(screen.activate());
        ASSERT_TRUE(screen.settle());

        QMap<QString, int> idle;
        for (const char *name : {"librarySwitcher", "feedbackCard", "localFilesButton"})
            idle[name] = ringInk(name);
        QStringList stops;
        for (int i = 0; i < order.size(); ++i) {
            QTest::keyClick(screen.window(), Qt::Key_Tab);
            stops << stopNow();
            if (idle.contains(stops.last())) {
                ASSERT_TRUE(screen.settle());
                const int focused = ringInk(stops.last());
                EXPECT_GT(focused - idle[stops.last()], 200) << stops.last().toStdString() << " " << focused;
                screen.grab(stops.last() + "Focus_" + suffix);
            }
        }
        EXPECT_EQ(stops, order);
        QStringList backwards;
        for (int i = 0; i < order.size() - 1; ++i) {
            QTest::keyClick(screen.window(), Qt::Key_Backtab);
            backwards.prepend(stopNow());
        }
        EXPECT_EQ(backwards, order.mid(0, order.size() - 1));

        // The switcher opens its menu on Space and on Return; Escape closes the menu alone.
        ASSERT_EQ(stopNow(), "librarySwitcher");
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            QTest::keyClick(screen.window(), key);
            ASSERT_TRUE(screen.waitUntil([&] { return switcherMenu() && switcherMenu()->property("opened").toBool(); })) << key;
            if (key == Qt::Key_Space) {
                ASSERT_TRUE(screen.settle());
                screen.grab("switcherMenu_" + suffix);
            }
            QTest::keyClick(screen.window(), Qt::Key_Escape);
            ASSERT_TRUE(screen.waitUntil([&] { return !switcherMenu()->property("visible").toBool(); }));
            ASSERT_TRUE(screen.waitUntil([&] { return stopNow() == "librarySwitcher"; })) << stopNow().toStdString();
        }

        // The feedback card asks for the general form on either key; Escape closes the form.
        ASSERT_TRUE(tabTo("feedbackCard")) << stopNow().toStdString();
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            QTest::keyClick(screen.window(), key);
            ASSERT_TRUE(screen.waitUntil([&] { return center.hasPending(); })) << key;
            EXPECT_EQ(center.pending()->id, FeedbackContext::generalContext().id);
            ASSERT_TRUE(screen.waitUntil([&] { return screen.find("feedbackPopover") != nullptr; }));
            // The form is modal for the keys: Tab goes between its fields, never behind it.
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(screen.window(), Qt::Key_Tab);
                EXPECT_TRUE(focusIn("feedbackPopover")) << i << " " << stopNow().toStdString();
            }
            QTest::keyClick(screen.window(), Qt::Key_Escape);
            ASSERT_TRUE(screen.waitUntil([&] { return !center.hasPending(); }));
            ASSERT_TRUE(screen.waitUntil([&] { return stopNow() == "feedbackCard"; })) << stopNow().toStdString();
        }

        // 本地文件 opens the panel that chooses the files to import, on either key.
        ASSERT_TRUE(tabTo("localFilesButton")) << stopNow().toStdString();
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            QTest::keyClick(screen.window(), key);
            QObject *panel = nullptr;
            ASSERT_TRUE(screen.waitUntil([&] {
                panel = screen.window()->findChild<QObject *>("importFilesDialog");
                return panel && panel->property("visible").toBool();
            })) << key;
            QMetaObject::invokeMethod(panel, "close");
            ASSERT_TRUE(screen.waitUntil([&] { return !panel->property("visible").toBool(); }));
            if (stopNow() != "localFilesButton")
                ASSERT_TRUE(tabTo("localFilesButton")) << stopNow().toStdString();
        }
    }
}

// A double-click on a card, two held clicks 150 ms apart: the first click opens the film's
// window under the pointer, and the second, landing on that window's stage, does nothing there:
// the film shows in its normal mode, neither in theater mode nor full screen.
TEST_F(LibraryWindowWithFilms, ADoubleClickOnACardOpensThePlayerInItsNormalMode)
{
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && wall() && wall()->rowCount() == 3; }));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(cardName(0)); }));
    ASSERT_TRUE(screen.activate());
    ASSERT_TRUE(screen.settle());
    const QString key = wall()->card(0)->key();
    const QPointF point = screen.centreOf(cardName(0));
    const QPoint global = screen.window()->mapToGlobal(point).toPoint();
    QQuickWindow *player = nullptr;
    handDoubleClickOnScreen(screen.window(), point, [&] {
        player = router->window("player", key);
        ASSERT_TRUE(player);
        // The window opens where the pointer is, as a window manager may place it.
        player->setPosition(global - QPoint(player->width() / 2, player->height() / 2));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(player));
        ASSERT_TRUE(screen.waitUntil([&] { return QGuiApplication::topLevelAt(global) == player; }));
    });
    ASSERT_TRUE(player);
    auto *vm = player->findChild<PlayerWindowModel *>();
    ASSERT_TRUE(vm);
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
    ASSERT_TRUE(ScreenshotHarness::drawFrames(player, 3));
    EXPECT_FALSE(vm->chrome()->isTheater());
    EXPECT_NE(player->visibility(), QWindow::FullScreen);
}

// The window's questions and its new-library panel, walked with Tab: each button (and the
// panel's name field) shows that it has the keys, and the keys stay in the question or panel.
TEST_F(LibraryWindowWithFilms, TheQuestionsAndThePanelShowWhichControlHasTheKeys)
{
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && wall(); }));
        ASSERT_TRUE(screen.activate());
        const auto walk = [&](const QString &name, QStringList mustReach) {
            QQuickItem *inside = screen.find(mustReach.first());
            ASSERT_TRUE(inside) << name.toStdString();
            const QList<TabStop> stops = walkWithTab(screen, inside, 8);
            const QString seen = stopNames(stops);
            for (const TabStop &stop : stops) {
                mustReach.removeAll(stop.name);
                EXPECT_TRUE(stop.inside) << name.toStdString() << ": " << seen.toStdString();
                EXPECT_GT(stop.ringInk, 40) << name.toStdString() << ": " << seen.toStdString();
            }
            EXPECT_TRUE(mustReach.isEmpty()) << mustReach.join(", ").toStdString() << " not in " << seen.toStdString();
            screen.grab(name + "_" + suffix);
        };

        const QString key = wall()->card(0)->key();
        wall()->card(0)->run(FilmCard::Command::RequestDelete);
        ASSERT_TRUE(screen.waitUntil([&] { return windowModel()->prompter()->active() && screen.find("alertButton2"); }));
        walk("deleteQuestion", {"alertButton0", "alertButton1", "alertButton2"});
        QTest::keyClick(screen.window(), Qt::Key_Escape);
        ASSERT_TRUE(screen.waitUntil([&] { return !windowModel()->prompter()->active(); }));
        EXPECT_TRUE(environment->library().item(QUuid::fromString(key)));

        windowModel()->switcher()->newLibrary();
        ASSERT_TRUE(screen.waitUntil([&] { return windowModel()->prompter()->active() && screen.find("saveName"); }));
        walk("newLibraryPanel", {"saveName", "saveConfirm"});
        QTest::keyClick(screen.window(), Qt::Key_Escape);
        ASSERT_TRUE(screen.waitUntil([&] { return !windowModel()->prompter()->active(); }));
    }
}

// Tab walks the library window as it stands on screen, at both sizes, the same every round and
// backwards exactly: the sidebar from the switcher down to its card, then the page from its
// link field to the wall; after an export, the render jobs' button at the page's top right (a
// little above the field) and the export notice at its foot take their places in the page; an
// open import sheet is walked alone, from its top.
struct WallOrder {
    enum class State { Wall, Exported, ImportSheet };
    const char *name;
    QSize size;
    State state;
    ScreenOrder order;
};

class LibraryWindowTabOrder : public LibraryWindowWithFilms, public ::testing::WithParamInterface<WallOrder> {};

TEST_P(LibraryWindowTabOrder, FollowsTheScreen)
{
    const WallOrder &c = GetParam();
    ASSERT_TRUE(showMain(c.size));
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel() && windowModel()->ready() && screen.find("wallGrid"); }));
    ASSERT_TRUE(screen.waitUntil([&] { return wall() && wall()->rowCount() == 3 && screen.find(cardName(2)); }));
    std::unique_ptr<ExportActions> exports;
    if (c.state == WallOrder::State::ImportSheet) {
        windowModel()->dropFiles({QUrl::fromLocalFile(MediaFixtures::path(MediaFixtures::Kind::Portrait))});
        ASSERT_TRUE(screen.waitUntil([&] {
            QQuickItem *title = screen.find("importTitle");
            return title && title->isVisible() && screen.find("step-recognition");
        }));
    }
    if (c.state == WallOrder::State::Exported) {
        windowModel()->notice()->setClock([] { return qint64(0); });
        exports = std::make_unique<ExportActions>(environment->pipeline(), environment->settings(), environment->library());
        const auto job = exports->exportFilmVideo(ExportFilm{environment->library().items().first(), {}, 0, 0, std::nullopt},
                                                  QUrl::fromLocalFile(TestEnvironment::makeFolder("exports") + "/film.mp4"));
        ASSERT_TRUE(screen.waitUntil([&] { return !job->isActive(); }, 60'000));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("noticeReveal") && screen.find("queueCapsule"); }));
    }
    ASSERT_TRUE(screen.activate());
    ASSERT_TRUE(screen.settle());
    expectTabFollowsScreen(screen, screen.find(c.order.first().first().first()), c.order);
    screen.find(c.order.last().last().last())->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(screen.settle());
    screen.grab(QString("tabOrder_%1_%2x%3").arg(c.name).arg(c.size.width()).arg(c.size.height()));
}

const ScreenOrder wallOrder{{{"librarySwitcher"}, {"sidebarPages"}, {"feedbackCard"}},
                            {{"linkInput", "localFilesButton"}, {"wallGrid"}}};
const ScreenOrder exportedOrder{{{"librarySwitcher"}, {"sidebarPages"}, {"feedbackCard"}},
                                {{"queueCapsule"}, {"linkInput", "localFilesButton"}, {"wallGrid"},
                                 {"noticeFeedback", "noticeClose", "noticeReveal"}}};
// The import sheet keeps the walk inside itself: the two tiles, the recognition's language and
// model (its switch waits for the model), the model's download, the sheet's buttons.
const ScreenOrder importSheetOrder{{{"copyTile", "linkTile"}, {"step-recognition"}, {"step-recognition"}, {"modelNoticeButton"},
                                    {"importCancel", "importConfirm"}}};

INSTANTIATE_TEST_SUITE_P(States, LibraryWindowTabOrder, ::testing::Values(
    WallOrder{"wall", {960, 600}, WallOrder::State::Wall, wallOrder},
    WallOrder{"wall", {1600, 1000}, WallOrder::State::Wall, wallOrder},
    WallOrder{"exported", {960, 600}, WallOrder::State::Exported, exportedOrder},
    WallOrder{"exported", {1600, 1000}, WallOrder::State::Exported, exportedOrder},
    WallOrder{"importSheet", {960, 600}, WallOrder::State::ImportSheet, importSheetOrder},
    WallOrder{"importSheet", {1600, 1000}, WallOrder::State::ImportSheet, importSheetOrder}),
    [](const ::testing::TestParamInfo<WallOrder> &info) {
        return QString("%1_%2x%3").arg(info.param.name).arg(info.param.size.width()).arg(info.param.size.height()).toStdString();
    });

} // namespace
} // namespace pelko::test
