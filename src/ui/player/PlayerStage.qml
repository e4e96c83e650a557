pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelko.Ui

// The picture area: the video, the subtitles over it, the bottom shadow, the large play
// button and the controls bar, which fade with the chrome.
Item {
    id: stage
    objectName: "playerStage"
    required property PlayerWindowModel vm
    // The studio's picture while the studio shows, which then holds the video surface.
    property Item pictureHost: null
    clip: true

    onWidthChanged: vm.setStageSize(width, height)
    onHeightChanged: vm.setStageSize(width, height)
    Component.onCompleted: vm.setStageSize(width, height)

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // Where there is no picture, the film's cover; dimmed and without colour when the film
    // cannot play.
    ThumbnailView {
        objectName: "stageCover"
        visible: stage.vm.showsCover
        width: stage.width
        height: stage.height - stage.vm.chrome.band
        localURL: stage.vm.coverURL
        remoteURL: stage.vm.coverRemoteURL
        seed: stage.vm.title
        isAudio: stage.vm.coverIsAudio
        layer.enabled: stage.vm.coverDimmed
        layer.effect: ShaderEffect {
            property real darken: 0.3
            fragmentShader: "qrc:/Pelko/Ui/player/shaders/dimmedcover.frag.qsb"
        }
    }

    // Where the video surface stands among the stage's layers: above the cover, below the
    // subtitles, the large play button and the controls. It comes back here from the studio.
    Item {
        id: surfaceSlot
        objectName: "videoSurfaceSlot"
        width: stage.width
        height: stage.height - stage.vm.chrome.band
    }

    // The renderer takes its engine when it first draws and keeps it: a player built anew (on
    // a relocated or copied file) gets a surface of its own.
    Repeater {
        model: stage.vm.engine !== null ? [stage.vm.engine] : []
        delegate: MpvVideoItem {
            required property PlaybackEngine modelData
            objectName: "videoSurface"
            // The studio shows this same surface in its picture: mpv draws into one at a time.
            parent: stage.pictureHost !== null ? stage.pictureHost : surfaceSlot
            x: 0
            y: 0
            width: stage.pictureHost !== null ? stage.pictureHost.width : surfaceSlot.width
            height: stage.pictureHost !== null ? stage.pictureHost.height : surfaceSlot.height
            visible: stage.vm.streamLive && !stage.vm.playbackFailed
            engine: modelData
        }
    }

    // An online film whose picture cannot be shown: its sound plays under a veil.
    Rectangle {
        anchors.fill: parent
        visible: stage.vm.onlineVeil
        color: Qt.rgba(0, 0, 0, 0.62)
    }

    Rectangle {
        objectName: "onlineLoading"
        visible: stage.vm.onlineCard
        anchors.centerIn: parent
        width: loadingRow.implicitWidth + 30
        height: loadingRow.implicitHeight + 20
        radius: 8
        color: Qt.rgba(Darkroom.panel.r, Darkroom.panel.g, Darkroom.panel.b, 0.94)
        border.color: Darkroom.hairline
        Row {
            id: loadingRow
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            SteppedBusyIndicator {
                objectName: "onlineLoadingSpinner"
                running: parent.visible
                palette.dark: Darkroom.textSecondary
                padding: 0 // the style's padding would leave a ring of 8 px in 20
                width: 20
                height: 20
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                spacing: 3
                Text {
                    text: stage.vm.onlineCardTitle
                    color: Darkroom.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Text {
                    text: stage.vm.onlineCardDetail
                    color: Darkroom.textSecondary
                    font.pixelSize: 11
                }
            }
        }
    }
    SteppedBusyIndicator {
        visible: stage.vm.onlineSpinner
        running: visible
        anchors.centerIn: parent
    }

    // The notice's own dark ground: its texts read over any cover, the lightest too.
    Rectangle {
        objectName: "missingVideoGround"
        z: 1
        visible: missingNotice.visible
        anchors { fill: missingNotice; margins: -20 }
        radius: 12
        color: Qt.rgba(Darkroom.panel.r, Darkroom.panel.g, Darkroom.panel.b, 0.9)
        border.width: 1
        border.color: Darkroom.hairline
    }
    Column {
        id: missingNotice
        objectName: "missingVideo"
        z: 1 // above the stage's click area: the relocate button takes its own clicks
        visible: stage.vm.missingVideoTitle !== ""
        anchors.centerIn: parent
        width: Math.min(parent.width - 56, 420)
        spacing: 10
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "?"
            color: Darkroom.amber
            font.pixelSize: 30
            font.weight: Font.Medium
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: stage.vm.missingVideoTitle
            color: Darkroom.text
            font.pixelSize: 17
            font.bold: true
        }
        // One line, shortened in the middle so both the folder and the file name stay readable;
        // a TextEdit so the path can still be selected and copied.
        TextMetrics {
            id: missingPathMetrics
            text: stage.vm.missingVideoPath
            font: missingPath.font
            elide: Text.ElideMiddle
            elideWidth: missingPath.width
        }
        TextEdit {
            id: missingPath
            objectName: "missingVideoPath"
            visible: text !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.NoWrap
            text: missingPathMetrics.elidedText
            color: Darkroom.textSecondary
            font.pixelSize: 11
            font.family: "monospace"
        }
        Text {
            visible: text !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: stage.vm.missingVideoNote
            color: Darkroom.textTertiary
            font.pixelSize: 12
        }
        Item {
            visible: stage.vm.missingVideoPath !== ""
            width: parent.width
            height: relocate.height + 6
            AmberButton {
                id: relocate
                objectName: "relocateButton"
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
                buttonHeight: 32
                text: stage.vm.film.relocateText
                enabled: stage.vm.film.canUseLibraryActions
                onClicked: stage.vm.film.relocateOriginal()
            }
        }
    }

    // One click plays or pauses; a double click toggles theater mode instead.
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: cursorHidden ? Qt.BlankCursor : Qt.ArrowCursor
        property bool cursorHidden: false
        onPositionChanged: stage.vm.chrome.showChrome()
        onClicked: singleClick.restart()
        onDoubleClicked: {
            singleClick.stop()
            stage.vm.chrome.toggleTheater()
        }
        Timer {
            id: singleClick
            interval: 250
            onTriggered: stage.vm.togglePlayback()
        }
        Connections {
            target: stage.vm.chrome
            function onCursorHidden(hidden) { pointer.cursorHidden = hidden }
        }
    }

    SubtitleOverlay {
        objectName: "cueOverlay"
        visible: !stage.vm.playbackFailed
        anchors.fill: parent
        firstText: stage.vm.cueFirstRich
        secondText: stage.vm.cueSecond
        firstSize: stage.vm.cueFirstSize
        secondSize: stage.vm.cueSecondSize
        firstWeight: stage.vm.cueFirstWeight
        secondWeight: stage.vm.cueSecondWeight
        firstColor: stage.vm.cueFirstColor
        secondColor: stage.vm.cueSecondColor
        firstFamily: stage.vm.cueFirstFamily
        secondFamily: stage.vm.cueSecondFamily
        spacing: stage.vm.cueSpacing
        bottomDistance: stage.vm.cueBottom
        maxWidth: stage.vm.cueMaxWidth
        box: stage.vm.cueBox
        Behavior on bottomDistance { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    }

    Rectangle {
        objectName: "shadowGradient"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: stage.vm.chrome.gradientHeight
        opacity: stage.vm.chrome.chromeVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.78) }
        }
    }

    RoundButton {
        objectName: "bigPlayButton"
        visible: stage.vm.showsBigPlay
        width: stage.vm.chrome.bigPlaySize
        height: width
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -stage.vm.chrome.bigPlayLift
        text: "▶"
        font.pixelSize: stage.vm.chrome.isTheater ? 30 : 24
        Accessible.name: stage.vm.bigPlayLabel
        onClicked: stage.vm.togglePlayback()
    }

    Rectangle {
        objectName: "onlineNotice"
        visible: stage.vm.onlineNotice
        x: 6
        y: 6
        width: 340
        height: noticeColumn.implicitHeight + 24
        radius: 10
        color: Darkroom.panel
        border.color: Darkroom.hairline
        Column {
            id: noticeColumn
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 4
            Text {
                text: stage.vm.onlineNoticeTitle
                color: Darkroom.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                text: stage.vm.onlineNoticeDetail
                wrapMode: Text.Wrap
                color: Darkroom.textSecondary
                font.pixelSize: 12
            }
            Button {
                visible: stage.vm.onlineRetry
                text: qsTranslate("Player", "重试")
                highlighted: stage.vm.onlineRetryPrimary
                implicitHeight: 26
                onClicked: stage.vm.retryStream()
            }
        }
    }

    // A scope around the bar, so that it knows when one of its controls holds the keys: the
    // chrome does not hide away from a control reached with Tab.
    FocusScope {
        id: controlsScope
        visible: stage.vm.player !== null && !stage.vm.playbackFailed
        opacity: stage.vm.chrome.chromeVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom
                  leftMargin: stage.vm.chrome.controlsSideInset; rightMargin: stage.vm.chrome.controlsSideInset
                  bottomMargin: stage.vm.chrome.controlsBottomInset }
        height: controls.implicitHeight
        Binding { target: stage.vm.chrome; property: "keysInside"; value: controlsScope.activeFocus }
        RowLayout {
            id: controls
            objectName: "controlsBar"
            anchors.fill: parent
            spacing: stage.vm.chrome.controlsSpacing

            RoundButton {
                objectName: "playPauseButton"
                text: stage.vm.isPlaying ? "❚❚" : "▶"
                Accessible.name: stage.vm.playPauseLabel
                onClicked: stage.vm.togglePlayback()
            }
            Text {
                objectName: "timeReadout"
                text: stage.vm.timeReadout
                color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.85)
                font.pixelSize: 12
                font.family: "monospace"
            }
            HighlightScrubber {
                scrubber: stage.vm.highlights.scrubber
                Layout.fillWidth: true
            }
            SpeedMenu {
                vm: stage.vm
            }
            RoundButton {
                objectName: "fullScreenButton"
                text: stage.vm.chrome.isTheater ? "⤡" : "⤢"
                Accessible.name: stage.vm.chrome.fullScreenLabel
                onClicked: stage.vm.chrome.toggleTheater()
            }
        }
    }
}
