// The components section in a window at both sizes over the real tool manager: a failed
// install with its message and 反馈, an FFmpeg without libass, a running install's bar, then
// every tool found.
#include "ExternalToolsSectionModel.h"
#include "FilePanels.h"
#include "ToolsFixture.h"

#include "common/Darkroom.h"
#include "speech/WhisperTranscriber.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"

#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

const QByteArray sectionScene = R"(
Item {
    id: root
    required property ToolManager tools
    property FilePanels panels: null
    required property int sceneWidth
    required property int sceneHeight
    width: sceneWidth
    height: sceneHeight
    Rectangle { anchors.fill: parent; color: Darkroom.base }
    ExternalToolsSection {
        x: 24
        y: 24
        width: Math.min(root.width - 48, 720)
        tools: root.tools
        panels: root.panels
    }
}
)";

QString textIn(const QString &name, QQuickItem *row)
{
    QQuickItem *item = ScreenshotHarness::find(name, row);
    return item ? item->property("text").toString() : QString("<missing " + name + ">");
}

QVariantMap sceneOf(ToolsFixture &fixture, QSize size)
{
    return {{"tools", QVariant::fromValue<QObject *>(&fixture.tools)}, {"sceneWidth", size.width()}, {"sceneHeight", size.height()}};
}

TEST(ExternalToolsScreen, FailedUnsupportedAndRunningThenFound)
{
    ToolsFixture fixture;
    fixture.makeFailed(ExternalTool::YtDlp, "下载失败：无法连接到 github.com（网络不通）。请检查网络或代理设置后重试。\n"
                                            "第二行细节：TLS 握手超时\n第三行\n第四行不应显示");
    fixture.makeStandIn(ExternalTool::FFmpeg, "ffmpeg version 6.1-standin Copyright", " ... scale V->V Scale");
    fixture.makeWorking(ExternalTool::QuickJS, 0.4, "正在下载 QuickJS… 1.2 MB / 3 MB");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.tools.status(ExternalTool::QuickJS) != ToolStatus::working(std::nullopt, "准备中…"); }));

    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        ScreenshotHarness screen;
        ASSERT_TRUE(screen.showQml(sectionScene, sceneOf(fixture, size), size));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("toolRow2") != nullptr; }));
        screen.settle();
        const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
        screen.grab(suffix);

        QQuickItem *failed = screen.find("toolRow0");
        QQuickItem *unsupported = screen.find("toolRow1");
        QQuickItem *running = screen.find("toolRow2");
        EXPECT_EQ(textIn("toolStatusLine", failed), "安装失败");
        EXPECT_TRUE(ScreenshotHarness::find("toolFeedback", failed)->isVisible());
        EXPECT_TRUE(ScreenshotHarness::find("toolPrimaryAction", failed)->isVisible());
        EXPECT_GT(screen.countPixels(screen.sceneRect(ScreenshotHarness::find("toolFailure", failed)), Darkroom::coral(), 40), 20);
        // Three lines at most.
        QQuickItem *failure = ScreenshotHarness::find("toolFailure", failed);
        EXPECT_LT(failure->height(), failure->property("contentHeight").toReal());

        EXPECT_EQ(textIn("toolStatusLine", unsupported), "缺少 libass，无法导出带字幕视频");
        EXPECT_EQ(textIn("toolAction", unsupported), "安装完整版");
        EXPECT_GT(screen.countPixels(screen.sceneRect(ScreenshotHarness::find("toolBadge", unsupported)), Darkroom::coral(), 40), 10);

        EXPECT_EQ(textIn("toolStatusLine", running), "安装中…");
        EXPECT_EQ(textIn("toolAction", running), "取消");
        EXPECT_TRUE(ScreenshotHarness::find("toolProgress", running)->isVisible());
        EXPECT_GT(screen.countPixels(screen.sceneRect(ScreenshotHarness::find("toolProgress", running)), Darkroom::amber(), 30), 20);

        for (const char *name : {"toolMenuButton", "toolAction", "toolPrimaryAction"})
            for (QQuickItem *row : {failed, unsupported, running}) {
                QQuickItem *item = ScreenshotHarness::find(name, row);
                if (item && item->isVisible())
                    EXPECT_LE(screen.sceneRect(item).right(), size.width()) << name;
            }
        EXPECT_TRUE(screen.find("toolsRedetect")->isVisible());
        // Speech recognition is called built in only where this build carries the whisper engine.
        const QString footer = screen.find("toolsFooter")->property("text").toString();
        EXPECT_EQ(footer.contains("语音识别已内置"), WhisperTranscriber::engineAvailable()) << footer.toStdString();
        EXPECT_EQ(footer.contains("不能用 Whisper 识别语音"), !WhisperTranscriber::engineAvailable()) << footer.toStdString();
    }

    fixture.tools.cancelOperation(ExternalTool::QuickJS);
    await(fixture.tools.waitForOperation(ExternalTool::QuickJS));
    fixture.makeStandIn(ExternalTool::YtDlp, "2025.06.30");
    fixture.makeStandIn(ExternalTool::FFmpeg, "ffmpeg version 6.1-standin Copyright", " ... subtitles V->V Render");
    ScreenshotHarness screen;
    FilePanels panels(screen.engine());
    QVariantMap scene = sceneOf(fixture, {960, 600});
    scene.insert("panels", QVariant::fromValue<QObject *>(&panels));
    ASSERT_TRUE(screen.showQml(sectionScene, scene, {960, 600}));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("toolRow2") != nullptr; }));
    screen.settle();
    screen.grab("found");
    EXPECT_EQ(textIn("toolStatusLine", screen.find("toolRow0")), "2025.06.30 · 自定义路径");
    EXPECT_EQ(textIn("toolAction", screen.find("toolRow0")), "更新");
    EXPECT_EQ(textIn("toolStatusLine", screen.find("toolRow1")), "6.1-standin · 自定义路径");
    EXPECT_FALSE(ScreenshotHarness::find("toolAction", screen.find("toolRow1"))->isVisible());
    EXPECT_GT(screen.countPixels(screen.sceneRect(ScreenshotHarness::find("toolBadge", screen.find("toolRow1"))), Darkroom::green(), 40), 10);

    // The FFmpeg row's menu: its own executable, back to detection, the file manager.
    QQuickItem *menuButton = ScreenshotHarness::find("toolMenuButton", screen.find("toolRow1"));
    handClick(screen.window(), screen.sceneRect(menuButton).center().toPoint());
    QObject *menu = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        for (QObject *candidate : menuButton->findChildren<QObject *>("toolMenu"))
            if (candidate->property("opened").toBool())
                menu = candidate;
        return menu != nullptr;
    }));
    screen.settle();
    screen.grab("menu");
    QStringList titles;
    for (const char *name : {"toolMenuItem0", "toolMenuItem1", "toolMenuItem2"}) {
        QQuickItem *item = ScreenshotHarness::find(name, screen.window()->contentItem()->parentItem()
                                                              ? screen.window()->contentItem()->parentItem()
                                                              : screen.window()->contentItem());
        titles << (item ? item->property("text").toString() : QString());
    }
    EXPECT_EQ(titles, (QStringList{"选择可执行文件…", "恢复自动检测", "在文件管理器中显示"}));

    // "选择可执行文件…" opens the chooser in /usr/local/bin, and it lists hidden files too.
    QQuickItem *choose = ScreenshotHarness::find("toolMenuItem0", screen.window()->contentItem()->parentItem()
                                                                       ? screen.window()->contentItem()->parentItem()
                                                                       : screen.window()->contentItem());
    ASSERT_TRUE(choose);
    handClick(screen.window(), screen.sceneRect(choose).center().toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() != nullptr; }));
    QObject *dialog = panels.currentDialog();
    EXPECT_TRUE(screen.waitUntil([&] { return !menu->property("visible").toBool(); })) << "the menu closes behind the chooser";
    EXPECT_EQ(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile("/usr/local/bin"));
    const QString tools = TestEnvironment::makeFolder("own-tools");
    for (const char *name : {"ffmpeg-static", ".ffmpeg-nightly"}) {
        QFile file(tools + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(tools));
    QQuickItem *list = screen.find("fileDialogListView");
    ASSERT_TRUE(list);
    EXPECT_TRUE(screen.waitUntil([&] { return list->property("count").toInt() == 2; }))
        << list->property("count").toInt();
    screen.settle();
    screen.grab("chooser");
    QMetaObject::invokeMethod(dialog, "reject");
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() == nullptr; }));
    EXPECT_EQ(fixture.tools.customPath(ExternalTool::FFmpeg).value_or(QString()).contains("own-tools"), false);
}

// The user's own newer yt-dlp (pipx, pip --user) comes first on their PATH: the row says it is
// that one, with its version and where it lies, not the system's older package.
TEST(ExternalToolsScreen, TheRowShowsTheYtDlpFirstOnPathWithItsVersion)
{
    const QString home = TestEnvironment::makeFolder("home-local") + "/.local/bin";
    ASSERT_TRUE(QDir().mkpath(home));
    QFile own(home + "/yt-dlp");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("#!/bin/sh\necho 2025.10.22\n");
    own.close();
    own.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", (home + ":/usr/local/bin:/usr/bin:/bin").toUtf8());
    ToolsFixture fixture;
    await(fixture.tools.refreshStatus(ExternalTool::YtDlp));
    qputenv("PATH", saved);

    ScreenshotHarness screen;
    const QSize size(960, 600);
    ASSERT_TRUE(screen.showQml(sectionScene, sceneOf(fixture, size), size));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("toolRow0") != nullptr; }));
    screen.settle();
    screen.grab("own_ytdlp");
    EXPECT_EQ(textIn("toolStatusLine", screen.find("toolRow0")), "2025.10.22 · " + home + "/yt-dlp");
}

} // namespace
} // namespace pelko::test
