import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// The library window, scene "main", with the in-window menu bar.
ApplicationWindow {
    id: window
    objectName: "main"
    title: "Pelko"
    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 600
    visible: true
    color: Darkroom.base
    font.family: Darkroom.uiFontFamily
    // The controls take the dark palette too (menu bar, menus, fields).
    palette.window: Darkroom.panel
    palette.windowText: Darkroom.text
    palette.base: Darkroom.raised
    palette.alternateBase: Darkroom.panel
    palette.text: Darkroom.text
    palette.button: Darkroom.panel
    palette.buttonText: Darkroom.text
    palette.mid: Darkroom.hairline
    palette.midlight: Darkroom.hairline
    palette.dark: Darkroom.hairline
    palette.light: Darkroom.raised
    palette.shadow: Darkroom.base
    palette.highlight: Darkroom.amber
    palette.highlightedText: Darkroom.onAmber
    palette.placeholderText: Darkroom.textFaint

    required property AppSettings settings
    required property AppNavigation navigation
    required property AppUpdater updater
    required property LibraryService library
    required property ToolManager tools
    required property SpeechModelStore models
    required property PipelineCoordinator pipeline
    required property AppMenuCommands commands

    Connections {
        target: window.commands
        function onMainWindowRequested() { window.raise(); window.requestActivate() }
    }

    menuBar: MenuBar {
        Menu {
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
            }
            MenuSeparator {}
            Action {
                text: qsTranslate("App", "新建资料库…")
                shortcut: "Ctrl+Shift+N"
                enabled: window.commands.canSwitchLibrary
            }
            Action {
                text: qsTranslate("App", "打开资料库…")
                shortcut: "Ctrl+O"
                enabled: window.commands.canSwitchLibrary
            }
            MenuSeparator {}
            Action {
                text: qsTranslate("App", "在文件管理器中显示资料库")
                enabled: window.commands.libraryOpen
            }
        }
        Menu {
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

    Label {
        anchors.centerIn: parent
        text: qsTr("资料库")
        color: Darkroom.textSecondary
        font.pixelSize: 18
    }
}
