import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// The library window, scene "main", with the in-window menu bar.
DarkroomWindow {
    id: window
    objectName: "main"
    title: "Pelko"
    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 600
    visible: true

    required property AppSettings settings
    required property AppNavigation navigation
    required property AppUpdater updater
    required property LibraryService library
    required property ToolManager tools
    required property SpeechModelStore models
    required property PipelineCoordinator pipeline
    required property UsageRecorder usage
    required property AppMenuCommands commands
    required property WindowRouter router
    required property BrowserModel browser
    property FilePanels panels: null

    menuBar: MenuBar {
        WindowMenu {
            objectName: "fileMenu"
            title: qsTranslate("App", "文件")
            Action {
                text: qsTranslate("App", "设置…")
                shortcut: "Ctrl+,"
                onTriggered: window.commands.showSettings()
            }
            MenuSeparator {}
            Action {
                text: qsTranslate("App", "导入视频…")
                shortcut: "Ctrl+I"
                enabled: window.commands.libraryOpen
                onTriggered: window.commands.importVideos()
            }
            MenuSeparator {}
            Action {
                text: qsTranslate("App", "新建资料库…")
                shortcut: "Ctrl+Shift+N"
                enabled: window.commands.canSwitchLibrary
                onTriggered: window.commands.newLibrary()
            }
            Action {
                text: qsTranslate("App", "打开资料库…")
                shortcut: "Ctrl+O"
                enabled: window.commands.canSwitchLibrary
                onTriggered: window.commands.openLibrary()
            }
            MenuSeparator {}
            Action {
                text: qsTranslate("App", "在文件管理器中显示资料库")
                enabled: window.commands.libraryOpen
                onTriggered: window.commands.revealLibrary()
            }
        }
        WindowMenu {
            title: qsTranslate("App", "帮助")
            Action {
                text: qsTranslate("App", "检查更新…")
                enabled: window.commands.canCheckForUpdates
                onTriggered: window.commands.checkForUpdates()
            }
            Action {
                text: qsTranslate("App", "加入 Discord 社群")
                onTriggered: window.commands.openCommunity()
            }
        }
    }

    // The window's content: the library window's root view takes this place.
    LibraryWindowRoot { id: content; anchors.fill: parent; settings: window.settings; navigation: window.navigation; library: window.library; pipeline: window.pipeline; tools: window.tools; models: window.models; usage: window.usage; router: window.router; browser: window.browser; panels: window.panels; updater: window.updater }

    // The menu's library commands act through this window's model.
    Binding { target: window.commands; property: "libraryWindow"; value: content.window }
}
