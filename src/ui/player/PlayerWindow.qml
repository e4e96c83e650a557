import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelko.Core
import Pelko.Ui

// One film's window, scene "player": the stage with the transcript beside it, the toolbar,
// keys, theater mode and the film information.
DarkroomWindow {
    id: window
    objectName: "player"
    width: 1280
    height: 760
    // The studio needs more room than the watch layout: the window grows to it for the studio.
    minimumWidth: vm.isStudioActive && vm.studio ? vm.studio.minimumWindowWidth : 760
    minimumHeight: vm.isStudioActive && vm.studio ? vm.studio.minimumWindowHeight : 320
    // A larger minimum leaves a smaller window as it is: it grows itself.
    onMinimumWidthChanged: if (width < minimumWidth) width = minimumWidth
    onMinimumHeightChanged: if (height < minimumHeight) height = minimumHeight
    visible: true
    title: vm.title
    color: vm.chrome.isTheater ? "black" : Darkroom.base

    required property string mediaID
    required property LibraryService library
    required property AppSettings settings
    // Given where the application has them; without them deleting is offered disabled.
    property PipelineCoordinator pipeline: null
    property AlertPresenter alerts: null
    property LibraryActions libraryActions: null
    property UsageRecorder usage: null
    // The subtitle button's services, where the application has them.
    property SpeechModelStore models: null
    property AppNavigation navigation: null
    property WindowRouter router: null
    // For exporting: without them the export button is offered disabled.
    property ToolManager tools: null
    property ExportActions exportActions: null
    property FilePanels panels: null

    PlayerWindowModel {
        id: vm
        mediaID: window.mediaID
        library: window.library
        settings: window.settings
        pipeline: window.pipeline
        alerts: window.alerts
        actions: window.libraryActions
        usage: window.usage
        navigation: window.navigation
        chrome.windowFullScreen: window.visibility === Window.FullScreen
        transcript.models: window.models
        exports.tools: window.tools
        exports.actions: window.exportActions
        exports.panels: window.panels
        onCloseRequested: window.close()
        onFocusRequested: keys.forceActiveFocus()
    }
    Connections {
        target: vm.chrome
        function onFullScreenRequested(fullScreen) {
            window.visibility = fullScreen ? Window.FullScreen : Window.Windowed
        }
    }
    Component.onCompleted: vm.open()
    // The window is known once its first frame is on screen: automatic theater mode starts there.
    onFrameSwapped: vm.windowShown()
    onClosing: vm.tearDown()

    header: ToolBar {
        visible: !vm.chrome.isTheater
        background: Rectangle { color: Darkroom.base }
        // Two children: the bar takes its height from the buttons' row.
        contentHeight: trailing.implicitHeight
        // Room above and below the buttons for the ring of the one with the keyboard focus.
        topPadding: 3
        bottomPadding: 3
        // Centred, but moved left of the trailing buttons where the window is narrow.
        ModeSwitch {
            vm: vm
            x: Math.max(0, Math.min((parent.width - width) / 2, trailingRoom.width - width - 12))
            anchors.verticalCenter: parent.verticalCenter
            visible: vm.showsModeSwitch
        }
        RowLayout {
            id: trailing
            anchors.fill: parent
            anchors.rightMargin: 10
            Item { id: trailingRoom; Layout.fillWidth: true }
            SubtitleMenu {
                visible: vm.hasFilm && !vm.isStudioActive
                player: vm.subtitles
                pipeline: window.pipeline
                settings: window.settings
                library: window.library
                models: window.models
                navigation: window.navigation
                alerts: window.alerts
                router: window.router
                onInteractionBegan: vm.chrome.beginInteraction()
                onInteractionEnded: vm.chrome.endInteraction()
            }
            // The studio's export group: the render queue and the export sheet.
            PlayerExportControls {
                visible: vm.isStudioActive
                exports: vm.exports
            }
            // Toolbar buttons show their symbol; the title is the help text.
            RaisedIconButton {
                id: infoButton
                objectName: "infoButton"
                visible: vm.hasFilm
                symbol: "info.circle"
                text: qsTranslate("Player", "信息")
                ToolTip.visible: hovered
                ToolTip.text: qsTranslate("Player", "信息")
                onClicked: info.visible ? info.close() : info.open()
                FilmInfoPanel {
                    id: info
                    vm: vm
                    y: infoButton.height + 4
                    x: infoButton.width - width
                    onOpened: vm.chrome.beginInteraction()
                    onClosed: vm.chrome.endInteraction()
                }
            }
            RaisedIconButton {
                objectName: "sidebarButton"
                visible: !vm.isStudioActive
                symbol: "sidebar.right"
                text: vm.transcript.sidebarButtonText
                ToolTip.visible: hovered
                ToolTip.text: vm.transcript.sidebarButtonText
                onClicked: vm.transcript.showsTranscript = !vm.transcript.showsTranscript
            }
        }
    }

    // A click on a button leaves the keys to the key table.
    KeyFocusKeeper { id: keeper; keys: keys }
    // An Escape meant for a menu or popover never reaches the key table.
    InnermostEscape { window: window }
    // Return presses the button reached with Tab, as Space does.
    ReturnPressesButton { window: window }
    // A control reached with Tab in a scrolled panel scrolls into sight.
    FocusInSight { window: window }
    // Tab walks the controls from the key area and back to it.
    tabHome: keys

    Item {
        id: keys
        objectName: "playerKeys"
        anchors.fill: parent
        focus: true
        // Tab walks the controls and comes back here, where the keys act on the film.
        activeFocusOnTab: true
        // A key that a text field leaves (an arrow at the end of its text) is not the film's.
        Keys.onPressed: (event) => {
            event.accepted = !keeper.isTyping() && vm.handleKey(event.key, event.text, event.modifiers, event.isAutoRepeat)
        }

        RowLayout {
            anchors.fill: parent
            spacing: 0
            // Until the studio is built, the stage stays and its surface starts the picture.
            visible: !vm.isStudioActive || studioLoader.status !== Loader.Ready
            PlayerStage {
                vm: vm
                pictureHost: studioLoader.pictureHost
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            TranscriptPanel {
                vm: vm
                library: window.library
                visible: vm.transcript.showsTranscript && !vm.chrome.isTheater && vm.hasFilm
                Layout.preferredWidth: 340
                Layout.fillHeight: true
            }
        }

        // Made afresh each time studio mode shows, so that it reads the film's facts again.
        Loader {
            id: studioLoader
            readonly property bool shown: vm.isStudioActive
            // The studio's picture, which holds the stage's video surface while the studio shows.
            // It is let go before the studio goes: a surface taken out of the window with it
            // would free mpv's render context, and mpv then turns the film's video off.
            property Item pictureHost: null
            onLoaded: pictureHost = (item as StudioView).pictureHost
            // Built in the background, while the player loads the film's first picture.
            asynchronous: true
            anchors.fill: parent
            onShownChanged: show()
            Component.onCompleted: show()
            function show() {
                if (shown)
                    setSource("../studio/StudioView.qml", {
                        studio: vm.studio, playerWindow: vm, library: window.library, settings: window.settings,
                        pipeline: window.pipeline, models: window.models, navigation: window.navigation,
                        alerts: window.alerts, router: window.router, usage: window.usage
                    })
                else {
                    pictureHost = null
                    source = ""
                }
            }
            Connections {
                target: studioLoader.item
                ignoreUnknownSignals: true
                function onRefocus() { keys.forceActiveFocus() }
            }
        }
    }
}
