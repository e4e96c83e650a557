pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Pelko.Core
import Pelko.Ui

// The sidebar beside the film: the transcript of the cues shown, following the play head; the
// film's highlights; the library's subtitle style.
Rectangle {
    id: panel
    objectName: "transcriptPanel"
    required property PlayerWindowModel vm
    required property LibraryService library
    color: Darkroom.panel

    Rectangle {
        width: 1
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        color: Darkroom.hairline
    }

    readonly property bool onTranscript: panel.vm.transcript.sidebarTab === "transcript"

    Item {
        id: tabs
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 54
        AmberSegments {
            objectName: "sidebarTabs"
            anchors { left: parent.left; right: parent.right; leftMargin: 14; rightMargin: 14
                      verticalCenter: parent.verticalCenter }
            quiet: true
            options: panel.vm.transcript.sidebarTabs
            titles: panel.vm.transcript.sidebarTabTitles
            selection: panel.vm.transcript.sidebarTab
            onPicked: (option) => panel.vm.transcript.sidebarTab = option
        }
    }
    Rectangle {
        id: rule
        anchors { left: parent.left; right: parent.right; top: tabs.bottom }
        height: 1
        color: Darkroom.hairline
    }

    Item {
        id: header
        visible: panel.onTranscript && panel.vm.transcript.lines.count > 0
        anchors { left: parent.left; right: parent.right; top: rule.bottom }
        height: 38
        Text {
            id: summary
            objectName: "transcriptSummary"
            anchors { left: parent.left; leftMargin: 14; right: copy.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: panel.vm.transcript.shownTranscriptSummary
            elide: Text.ElideRight
            color: Darkroom.textSecondary
            font: panel.vm.transcript.summaryFont
        }
        Binding {
            target: panel.vm.transcript
            property: "summaryWidth"
            value: summary.width
        }
        ToolButton {
            id: copy
            objectName: "copyTranscriptButton"
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            text: qsTranslate("Player", "拷贝")
            font.pixelSize: 11
            ToolTip.visible: hovered
            ToolTip.text: qsTranslate("Player", "拷贝全部字幕")
            onClicked: panel.vm.transcript.lines.copyAll()
            FocusRing { shown: copy.visualFocus; shapeRadius: 4; outset: 1 }
        }
    }

    // One stop of Tab for the lines: the arrows play the line above or below, whose ring shows
    // the focus; Space still plays and pauses. Under the list, so that its clicks reach the rows.
    T.Control {
        id: lineKeys
        objectName: "transcriptKeys"
        anchors.fill: list
        visible: list.visible
        focusPolicy: Qt.TabFocus
        Keys.onUpPressed: panel.vm.transcript.lines.seekBeside(-1)
        Keys.onDownPressed: panel.vm.transcript.lines.seekBeside(1)
    }

    ListView {
        id: list
        objectName: "transcriptList"
        visible: panel.onTranscript && panel.vm.transcript.lines.count > 0
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom
                  leftMargin: 9; rightMargin: 8; bottomMargin: 8 }
        clip: true
        spacing: 2
        model: panel.vm.transcript.lines
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        property bool hovering: hover.hovered
        HoverHandler { id: hover; onHoveredChanged: if (!hovered) list.follow(2) }

        NumberAnimation { id: glide; target: list; property: "contentY"; duration: 350; easing.type: Easing.OutCubic }

        // 1: jump, 2: glide; the row's centre 35 % down the list.
        function follow(kind) {
            const row = panel.vm.transcript.lines.currentIndex
            if (row < 0 || kind === 0)
                return
            let item = list.itemAtIndex(row)
            if (!item) {
                list.positionViewAtIndex(row, ListView.Center)
                item = list.itemAtIndex(row)
                if (!item)
                    return
            }
            const target = panel.vm.transcript.lines.anchoredContentY(item.y - list.originY, item.height, list.height,
                                                                list.contentHeight) + list.originY
            glide.stop()
            if (kind === 2) {
                glide.to = target
                glide.start()
            } else {
                list.contentY = target
            }
        }
        Connections {
            target: panel.vm.transcript.lines
            function onCurrentIndexChanged(previous) {
                list.follow(panel.vm.transcript.lines.scrollFor(previous, panel.vm.transcript.lines.currentIndex, list.hovering))
            }
            function onCountChanged() { settle.restart() }
        }
        // After the rows are laid out: the first follow jumps without animation.
        Timer { id: settle; interval: 0; onTriggered: list.follow(1) }
        Component.onCompleted: settle.restart()

        delegate: Column {
            id: entry
            required property int index
            required property string time
            required property string primary
            required property string secondary
            required property bool active
            required property int speaker
            required property string speakerCustomName
            width: ListView.view.width
            spacing: 2
            SpeakerHeader {
                objectName: "transcriptSpeakerHeader"
                visible: entry.speaker >= 0
                height: visible ? implicitHeight : 0
                speaker: Math.max(0, entry.speaker)
                customName: entry.speakerCustomName
                onRename: (name) => panel.vm.transcript.lines.renameSpeaker(entry.speaker, name)
            }
            Rectangle {
                objectName: entry.active ? "activeTranscriptRow" : ""
                width: parent.width
                height: rowContent.implicitHeight + 14
                radius: 8
                color: entry.active ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.12)
                     : rowMouse.containsMouse ? Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.05)
                     : "transparent"
                // Inside its edge: the list clips what lies outside its rows.
                FocusRing { shown: entry.active && lineKeys.visualFocus; shapeRadius: parent.radius; outset: 0 }
                Row {
                    id: rowContent
                    x: 10
                    y: 7
                    spacing: 10
                    Text {
                        width: 42
                        text: entry.time
                        color: entry.active ? Darkroom.amber : Darkroom.textFaint
                        font.pixelSize: 11
                        font.family: "monospace"
                        topPadding: 2
                    }
                    Column {
                        width: entry.width - 20 - 52
                        spacing: 3
                        Text {
                            width: parent.width
                            text: entry.primary
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: entry.active ? Darkroom.text : Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.78)
                            font.pixelSize: 14
                            font.weight: entry.active ? Font.DemiBold : Font.Normal
                        }
                        Text {
                            width: parent.width
                            visible: entry.secondary !== ""
                            text: entry.secondary
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: entry.active ? Darkroom.textSecondary : Darkroom.textTertiary
                            font.pixelSize: 12
                        }
                    }
                }
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: (mouse) => {
                        if (mouse.button === Qt.RightButton)
                            rowMenu.popup()
                        else
                            panel.vm.transcript.lines.seekTo(entry.index)
                    }
                }
                Menu {
                    id: rowMenu
                    MenuItem {
                        text: qsTranslate("Player", "拷贝")
                        onTriggered: panel.vm.transcript.lines.copyRow(entry.index)
                    }
                }
            }
        }
    }

    // Subtitles being made: the bar dimmed until the work reports its progress.
    Column {
        objectName: "generatingSubtitles"
        visible: panel.onTranscript && panel.vm.transcript.lines.count === 0 && panel.vm.transcript.generatingSubtitles
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 8
        ProgressBar {
            objectName: "generatingBar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 140
            from: 0
            to: 1
            value: panel.vm.transcript.generatingProgress
            opacity: panel.vm.transcript.generatingBarOpacity
            palette.highlight: Darkroom.amber
            palette.base: Darkroom.raised
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: panel.vm.transcript.generatingTitle
            color: Darkroom.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: panel.vm.transcript.generatingDetail
            color: Darkroom.textTertiary
            font.pixelSize: 12
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: panel.vm.transcript.generatingIsWaiting
            spacing: 8
            topPadding: 4
            QuietButton {
                objectName: "generatingCancel"
                text: panel.vm.transcript.generatingCancelTitle
                onClicked: panel.vm.transcript.cancelGenerating()
            }
            AmberButton {
                objectName: "generatingOffer"
                visible: text !== ""
                text: panel.vm.transcript.generatingOfferTitle
                onClicked: panel.vm.transcript.acceptGeneratingOffer()
            }
        }
    }

    Column {
        objectName: "noSubtitles"
        visible: panel.onTranscript && panel.vm.transcript.lines.count === 0 && !panel.vm.transcript.generatingSubtitles
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 8
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: panel.vm.transcript.emptyTranscriptTitle
            color: Darkroom.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: panel.vm.transcript.emptyTranscriptHint
            color: Darkroom.textTertiary
            font.pixelSize: 12
        }
    }

    HighlightsTab {
        vm: panel.vm
        visible: panel.vm.transcript.sidebarTab === "highlights"
        anchors { left: parent.left; right: parent.right; top: rule.bottom; bottom: parent.bottom; leftMargin: 1 }
    }

    // Built each time the tab is chosen, so its line switch starts again at the translation.
    Loader {
        id: styleTab
        readonly property bool shown: panel.vm.transcript.sidebarTab === "style"
        anchors { left: parent.left; right: parent.right; top: rule.bottom; bottom: parent.bottom; leftMargin: 1 }
        onShownChanged: show()
        Component.onCompleted: show()
        function show() {
            if (shown)
                setSource("StyleTabPane.qml", { library: panel.library })
            else
                source = ""
        }
    }
}
