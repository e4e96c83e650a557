// The whole road by keys alone, in the program's own windows under X: a fresh home's onboarding,
// a library made with its panel, a film imported with Ctrl+I through the file panel and the
// import sheet, the film opened from the wall, a clip marked in the studio, and its subtitles
// exported through the export sheet and the folder panel into a folder outside the library.
#include "AlertPresenter.h"
#include "AppMenuCommands.h"
#include "ExportActions.h"
#include "ExportSheetModel.h"
#include "FilePanels.h"
#include "PlayerExportModel.h"
#include "PlayerWindowModel.h"
#include "WindowRouter.h"
#include "common/Darkroom.h"
#include "library/LibraryActions.h"
#include "library/LibraryService.h"
#include "library/LibraryWindowModel.h"
#include "library/QuickPrompter.h"
#include "pipeline/PipelineCoordinator.h"
#include "platform/KeychainStore.h"
#include "player/AlertPrompter.h"
#include "settings/AppSettings.h"
#include "settings/InterfaceLanguage.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "studio/StudioViewModel.h"
#include "support/HandInput.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/TabWalk.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// Two lines of Chinese in the film's own SubRip stream, one in each of the clips marked below.
constexpr const char *filmSubtitles = "1\n00:00:00,500 --> 00:00:01,800\n大家好\n\n"
                                      "2\n00:00:04,500 --> 00:00:05,800\n谢谢大家\n\n";

// The program as main() assembles it, on a fresh home: no settings, no library.
class KeyboardRoad : public ::testing::TestWithParam<QSize> {
protected:
    static void SetUpTestSuite()
    {
        qputenv("PELKO_AUDIO_OUTPUT", "null");
        // The tool manager's own downloads (the JavaScript runtime) meet a refusing host.
        qputenv("PELKO_RELEASE_HOST", "http://127.0.0.1:9");
        qputenv("PELKO_RELEASE_API_HOST", "http://127.0.0.1:9");
    }

    KeyboardRoad()
    {
        InterfaceLanguage::install(*QCoreApplication::instance(), environment.settings().launchLanguage());
        engine.addImportPath(QStringLiteral("qrc:/"));
        router.addScenes(WindowRouter::standardScenes());
        panels.setAlerts(&alerts);
        commands.setFilePanels(&panels);
        router.setSharedObjects(environment.viewObjects());
        router.setSharedObject(QStringLiteral("commands"), &commands);
        router.setSharedObject(QStringLiteral("router"), &router);
        router.setSharedObject(QStringLiteral("alerts"), &alerts);
        router.setSharedObject(QStringLiteral("panels"), &panels);
        router.setSharedObject(QStringLiteral("exportActions"), &exportActions);
        router.setSharedObject(QStringLiteral("libraryActions"), &libraryActions);
    }
    ~KeyboardRoad() override
    {
        environment.pipeline().cancelAll();
        router.destroyAll();
    }

    // The named item, or "parent/child" for a child named inside a named parent (a segment).
    static QQuickItem *findIn(ScreenshotHarness &screen, const QString &path)
    {
        const QStringList names = path.split(u'/');
        QQuickItem *item = screen.find(names.first());
        if (item && names.size() > 1)
            item = ScreenshotHarness::find(names.last(), item);
        return item;
    }

    static QString focusName(QQuickWindow *window)
    {
        QQuickItem *focus = window->activeFocusItem();
        return focus ? QString(focus->metaObject()->className()) + "/" + focus->objectName() : QString("none");
    }

    // A button of Qt's own file or folder panel with this role of its button box (0 accepts).
    static bool isPanelButton(QQuickItem *item, int role)
    {
        if (!item || !item->inherits("QQuickAbstractButton"))
            return false;
        for (QObject *attached : item->children())
            if (attached->inherits("QQuickDialogButtonBoxAttached") && attached->property("buttonRole").toInt() == role)
                return true;
        return false;
    }

    static bool holdsKeys(QQuickItem *item, QQuickItem *focus)
    {
        return item && focus && (item == focus || item->isAncestorOf(focus));
    }

    // Tab until the control holds the keys, then its ring must show.
    static ::testing::AssertionResult tabTo(ScreenshotHarness &screen, const QString &path, int bound = 40)
    {
        const TabSearch search = tabUntil(screen, [&](QQuickItem *focus) { return holdsKeys(findIn(screen, path), focus); }, bound);
        if (!search.reached)
            return ::testing::AssertionFailure() << path.toStdString() << " not reached; stops: " << stopNames(search.stops).toStdString();
        if (search.stops.last().ringInk <= 30)
            return ::testing::AssertionFailure() << path.toStdString() << " shows no ring; stops: " << stopNames(search.stops).toStdString();
        return ::testing::AssertionSuccess();
    }

    static bool shows(ScreenshotHarness &screen, const QString &path, int timeoutMs = 15000)
    {
        return screen.waitUntil([&] {
            QQuickItem *item = findIn(screen, path);
            return item && item->isVisible() && item->opacity() == 1;
        }, timeoutMs);
    }

    UserDefaults defaults{TestEnvironment::makeFolder("config") + "/settings.json"};
    InMemoryKeychain keychain;
    AppEnvironment environment{defaults, keychain};
    QQmlApplicationEngine engine;
    WindowRouter router{engine};
    AlertPresenter alerts{engine};
    FilePanels panels{engine};
    AppMenuCommands commands{environment.navigation(), environment.library(), environment.updater(), router};
    ExportActions exportActions{environment.pipeline(), environment.settings(), environment.library()};
    AlertPrompter windowPrompter{alerts, &panels};
    LibraryActions libraryActions{environment.library(), environment.settings(), environment.pipeline(), windowPrompter};
};

TEST_P(KeyboardRoad, FromAFreshHomeToAClipsSubtitlesOutsideTheLibrary)
{
    const QSize size = GetParam();
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    ASSERT_TRUE(QDir().mkpath(videos));
    // The film the user has in their videos folder: a picture, a tone and a Chinese SubRip stream.
    const QString subtitles = TestEnvironment::makeFolder("subtitles") + "/walk.srt";
    {
        QFile srt(subtitles);
        ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
        srt.write(filmSubtitles);
    }
    const QString made = MediaFixtures::make("keyboard-road-film.mkv",
        {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=8", "-f", "lavfi", "-i",
         "sine=frequency=440:duration=8", "-i", subtitles, "-map", "0:v", "-map", "1:a", "-map", "2:s",
         "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-c:s", "srt",
         "-metadata:s:s:0", "language=chi"});
    ASSERT_TRUE(QFile::copy(made, videos + "/江边散步.mkv"));
    ASSERT_TRUE(QDir(videos).mkdir("出片"));
    ASSERT_FALSE(environment.library().isOpen());

    // Onboarding: the library step.
    QQuickWindow *main = router.openMain();
    ASSERT_TRUE(main);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(main));
    main->resize(size);
    ASSERT_TRUE(screen.waitUntil([&] { return main->size() == size; }));
    ASSERT_TRUE(shows(screen, "libraryStep"));
    ASSERT_TRUE(screen.activate(20000));
    ASSERT_TRUE(tabTo(screen, "newLibraryButton"));
    screen.grab("1-library-step");
    handKey(main, Qt::Key_Space);
    // The panel of the new library takes the keys in its name; Return makes it where it proposes.
    auto *window = main->findChild<LibraryWindowModel *>();
    ASSERT_TRUE(window);
    ASSERT_TRUE(screen.waitUntil([&] { return window->prompter()->kind() == "saveFile"; })) << "Space made no panel";
    ASSERT_TRUE(shows(screen, "saveName"));
    ASSERT_TRUE(screen.waitUntil([&] { return holdsKeys(screen.find("saveName"), main->activeFocusItem()); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("2-new-library-panel");
    handKey(main, Qt::Key_Return);
    ASSERT_TRUE(screen.waitUntil([&] { return environment.library().isOpen(); }));
    const QString library = environment.library().rootPath();
    EXPECT_EQ(QFileInfo(library).absoluteFilePath(), QFileInfo(videos).absoluteFilePath() + "/影视库.pelko");

    // The subtitle step: no subtitles for downloads, by its skip button.
    ASSERT_TRUE(shows(screen, "subtitleStep"));
    ASSERT_TRUE(tabTo(screen, "subtitleSkip"));
    screen.grab("3-subtitle-step");
    handKey(main, Qt::Key_Space);

    // The components step finds Debian's tools and offers the way in.
    ASSERT_TRUE(shows(screen, "componentsStep"));
    ASSERT_TRUE(screen.waitUntil([&] { QQuickItem *b = screen.find("componentsPrimary"); return b && b->isEnabled(); }, 30000));
    ASSERT_TRUE(tabTo(screen, "componentsPrimary"));
    screen.grab("4-components-step");
    handKey(main, Qt::Key_Space);
    ASSERT_TRUE(screen.waitUntil([&] { return environment.settings().hasCompletedOnboarding(); }));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("localFilesButton") && !screen.find("onboardingView"); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("5-empty-library");

    // Ctrl+I: the import panel, driven by keys to the film.
    handKey(main, Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() && panels.currentDialog()->property("visible").toBool(); }));
    EXPECT_EQ(panels.currentDialog()->property("title").toString(), "导入本地视频");
    ASSERT_TRUE(screen.settle());
    screen.grab("6-import-panel");
    // The list holds the keys on its first row, the library; the film is the next one down.
    const QPointer<QObject> importPanel = panels.currentDialog();
    const auto rowWithKeys = [&] {
        QQuickItem *focus = main->activeFocusItem();
        return focus ? focus->property("fileName").toString() : QString();
    };
    for (int i = 0; i < 4 && rowWithKeys() != "江边散步.mkv"; ++i)
        handKey(main, Qt::Key_Down);
    ASSERT_EQ(rowWithKeys(), "江边散步.mkv");
    EXPECT_TRUE(main->activeFocusItem()->property("highlighted").toBool()) << "the row with the keys is not marked";
    ASSERT_TRUE(screen.settle());
    screen.grab("7-import-panel-film");
    handKey(main, Qt::Key_Return);
    ASSERT_TRUE(screen.waitUntil([&] { return !importPanel || !importPanel->property("visible").toBool(); })) << "Return on the film did not close the panel";

    // The import sheet: Return imports, as its default button does.
    ASSERT_TRUE(shows(screen, "importConfirm"));
    ASSERT_TRUE(screen.settle());
    screen.grab("8-import-sheet");
    handKey(main, Qt::Key_Return);
    ASSERT_TRUE(screen.waitUntil([&] { return environment.library().items().size() == 1; }, 30000));
    const MediaItem::Ptr film = environment.library().items().first();
    ASSERT_TRUE(screen.waitUntil([&] { return film->originalTrack().has_value(); }, 30000)) << "the film's own subtitles were not kept";
    const QString card = "card-" + film->id().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(shows(screen, card, 30000));
    ASSERT_TRUE(screen.settle());

    // The wall by Tab; Return opens the film in its own window.
    ASSERT_TRUE(tabTo(screen, "wallGrid"));
    screen.grab("9-wall");
    handKey(main, Qt::Key_Return);
    QQuickWindow *player = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] { return (player = router.window("player", film->id().toString(QUuid::WithoutBraces))) != nullptr; }))
        << "Return opened no film window";

    // The film window; the studio by its mode switch.
    ScreenshotHarness filmScreen;
    ASSERT_TRUE(filmScreen.attach(player));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player));
    player->resize(size);
    ASSERT_TRUE(filmScreen.waitUntil([&] { return player->size() == size; }));
    auto *vm = player->findChild<PlayerWindowModel *>();
    ASSERT_TRUE(vm);
    ASSERT_TRUE(filmScreen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 30000));
    ASSERT_TRUE(filmScreen.waitUntil([&] { return vm->player()->transcriptSelection().primary.has_value(); }));
    ASSERT_TRUE(filmScreen.activate(20000));
    ASSERT_TRUE(filmScreen.settle());
    filmScreen.grab("10-film-window");
    ASSERT_TRUE(tabTo(filmScreen, "mode-studio"));
    handKey(player, Qt::Key_Space);
    ASSERT_TRUE(filmScreen.waitUntil([&] { return vm->mode() == "studio" && vm->studio() && filmScreen.find("studioView"); }));
    ASSERT_TRUE(filmScreen.waitUntil([&] { return vm->studio()->model().videoSize().has_value(); }, 15000));

    // Two clips by keys: 0:00–0:02 and 0:04–0:06 (Shift+→ steps a second).
    PlayerModel *playback = vm->player();
    const auto stepTo = [&](double seconds) {
        // Each press once the picture has caught up with the one before.
        while (playback->engine()->itemTime() < seconds - 0.5) {
            const double from = playback->engine()->itemTime();
            handKey(player, Qt::Key_Right, Qt::ShiftModifier);
            if (!filmScreen.waitUntil([&] { return playback->engine()->itemTime() > from + 0.5; }))
                return false;
        }
        return filmScreen.waitUntil([&] { return std::abs(playback->engine()->itemTime() - seconds) < 0.05; });
    };
    for (const auto &[in, out] : {std::pair{0.0, 2.0}, std::pair{4.0, 6.0}}) {
        ASSERT_TRUE(stepTo(in)) << playback->engine()->itemTime();
        handKey(player, Qt::Key_I);
        ASSERT_TRUE(stepTo(out)) << playback->engine()->itemTime();
        handKey(player, Qt::Key_O);
        handKey(player, Qt::Key_B, Qt::ControlModifier);
    }
    ASSERT_EQ(film->clips().size(), 2);
    ASSERT_TRUE(filmScreen.settle());
    filmScreen.grab("11-studio-clips");

    // 导出, then the sheet by Tab and Space: subtitle files of the first clip only.
    ASSERT_TRUE(tabTo(filmScreen, "playerExportButton", 60));
    handKey(player, Qt::Key_Return);
    auto *exports = player->findChild<PlayerExportModel *>();
    QObject *sheetPopup = player->findChild<QObject *>("exportSheetPopup");
    ASSERT_TRUE(exports && sheetPopup);
    ASSERT_TRUE(filmScreen.waitUntil([&] { return exports->sheet() && sheetPopup->property("opened").toBool(); }));
    EXPECT_EQ(exports->sheet()->content(), "clips");
    ASSERT_TRUE(tabTo(filmScreen, "kindSegments/segment1"));
    handKey(player, Qt::Key_Space);
    ASSERT_EQ(exports->sheet()->kind(), "subtitles");
    const QString second = film->clips()[1].title;
    const TabSearch toSecond = tabUntil(filmScreen, [&](QQuickItem *focus) {
        for (QQuickItem *up = focus; up; up = up->parentItem())
            if (up->objectName() == "clipCheck")
                return up->property("accessibleName").toString() == second;
        return false;
    }, 20);
    ASSERT_TRUE(toSecond.reached) << stopNames(toSecond.stops).toStdString();
    EXPECT_GT(toSecond.stops.last().ringInk, 30) << stopNames(toSecond.stops).toStdString();
    handKey(player, Qt::Key_Space);
    ASSERT_TRUE(filmScreen.waitUntil([&] { return exports->sheet()->chosenClips().size() == 1; }));
    // The check keeps the keys and its ring, so that Tab goes on from there.
    QQuickItem *kept = player->activeFocusItem();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->objectName(), "clipCheck") << focusName(player).toStdString();
    EXPECT_EQ(kept->property("accessibleName").toString(), second);
    ASSERT_TRUE(filmScreen.settle());
    filmScreen.grab("12-export-sheet");
    const QRectF checkRect = toSecond.stops.last().rect;
    EXPECT_GT(filmScreen.countPixels(checkRect.adjusted(-5, -5, 5, 5), Darkroom::amber(), 40)
                  - filmScreen.countPixels(checkRect.adjusted(1, 1, -1, -1), Darkroom::amber(), 40), 30)
        << "the ring left the check";
    ASSERT_TRUE(tabTo(filmScreen, "exportButton"));
    EXPECT_EQ(filmScreen.find("exportButton")->property("text").toString(), "导出 1 个字幕文件…");
    handKey(player, Qt::Key_Space);

    // The folder panel opens in the videos folder; by keys into 出片, then 打开.
    ASSERT_TRUE(filmScreen.waitUntil([&] { return panels.currentDialog() != nullptr; })) << "no folder panel";
    EXPECT_EQ(panels.currentDialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(videos));
    ASSERT_TRUE(filmScreen.settle());
    filmScreen.grab("13-folder-panel");
    // No row is chosen for the user; the list that holds the keys shows its ring.
    QQuickItem *list = filmScreen.find("folderDialogListView");
    ASSERT_TRUE(list && list->hasActiveFocus()) << focusName(player).toStdString();
    const QRectF listRect = filmScreen.sceneRect(list);
    EXPECT_GT(filmScreen.countPixels(QRectF(listRect.left() + 8, listRect.top(), listRect.width() - 16, 2), Darkroom::amber(), 40),
              listRect.width() / 2) << "the list holds the keys unseen";
    // Down picks the first row, 出片; Tab goes on to 打开, and Space exports there.
    handKey(player, Qt::Key_Down);
    ASSERT_TRUE(filmScreen.waitUntil([&] {
        return panels.currentDialog()->property("selectedFolder").toUrl() == QUrl::fromLocalFile(videos + "/出片");
    })) << panels.currentDialog()->property("selectedFolder").toUrl().toString().toStdString();
    EXPECT_TRUE(player->activeFocusItem()->property("highlighted").toBool()) << "the row with the keys is not marked";
    const TabSearch toOpen = tabUntil(filmScreen, [](QQuickItem *focus) { return isPanelButton(focus, 0); }, 10);
    ASSERT_TRUE(toOpen.reached) << stopNames(toOpen.stops).toStdString();
    ASSERT_TRUE(filmScreen.settle());
    filmScreen.grab("14-folder-panel-open");
    EXPECT_GT(toOpen.stops.last().ringInk, 30) << stopNames(toOpen.stops).toStdString();
    handKey(player, Qt::Key_Space);
    ASSERT_TRUE(filmScreen.waitUntil([&] { return panels.currentDialog() == nullptr && exports->sheet() == nullptr; }))
        << "the panel or the sheet stayed";

    // The clip's subtitles are written there, timed from the clip's start, and nothing in the library.
    const QString folder = videos + "/出片";
    QStringList written;
    ASSERT_TRUE(filmScreen.waitUntil([&] {
        written = QDir(folder).entryList({"*.srt"}, QDir::Files);
        return !written.isEmpty();
    }, 30000)) << "nothing written in " << folder.toStdString();
    ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString();
    QFile srt(folder + "/" + written.first());
    ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(srt.readAll());
    EXPECT_TRUE(text.contains("大家好")) << text.toStdString();
    EXPECT_FALSE(text.contains("谢谢大家")) << text.toStdString();
    EXPECT_EQ(QDir(videos).entryList(QDir::Files), QStringList{"江边散步.mkv"});
    EXPECT_TRUE(QDir(library).entryList({"*.srt"}, QDir::Files).isEmpty());
    for (const QString &inside : QDir(library).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_EQ(QDir(library + "/" + inside).entryList({"*.srt"}, QDir::Files), QStringList{"video.zh.srt"}) << inside.toStdString();
    ASSERT_TRUE(filmScreen.settle());
    filmScreen.grab("15-exported");
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeyboardRoad, ::testing::Values(QSize(960, 600), QSize(1600, 1000)),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return QStringLiteral("W%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
                         });

} // namespace
} // namespace pelko::test
