import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The studio's transport bar: the timecode, the in and out badges and the speed menu behind
// three round buttons in the middle that step, play and pause. Tab goes through them from left
// to right: the round buttons first, then the badges and the speed menu.
Rectangle {
    id: bar
    objectName: "studioTransport"
    required property StudioViewModel studio
    // The window's model, for the player's own speed menu.
    property PlayerWindowModel playerWindow: null
    implicitHeight: 44
    color: Darkroom.base

    Text {
        objectName: "studioTimecode"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: bar.studio.timecode
        color: Darkroom.text
        font.family: Darkroom.monoFontFamily
        font.pixelSize: 12
        font.weight: Font.Medium
    }

    Row {
        id: centre
        anchors.centerIn: parent
        spacing: 8
        StudioRoundButton {
            objectName: "studioStepBack"
            anchors.verticalCenter: parent.verticalCenter
            diameter: 28
            symbol: bar.studio.backSymbol
            tooltip: bar.studio.backTooltip
            onClicked: bar.studio.stepBack()
        }
        StudioRoundButton {
            objectName: "studioPlayPause"
            anchors.verticalCenter: parent.verticalCenter
            diameter: 32
            symbol: bar.studio.playSymbol
            tooltip: bar.studio.playTooltip
            onClicked: bar.studio.togglePlayPause()
        }
        StudioRoundButton {
            objectName: "studioStepForward"
            anchors.verticalCenter: parent.verticalCenter
            diameter: 28
            symbol: bar.studio.forwardSymbol
            tooltip: bar.studio.forwardTooltip
            onClicked: bar.studio.stepForward()
        }
    }
    Row {
        id: marks
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        // Without room beside the buttons the badges keep only their letters.
        readonly property real fullWidth: (inBadge.visible ? inBadge.fullWidth + spacing : 0)
                                          + (outBadge.visible ? outBadge.fullWidth + spacing : 0)
                                          + (speed.visible ? speed.width : 0)
        readonly property bool roomy: bar.studio.badgesShowTimecodes(bar.width, centre.width, marks.fullWidth)

        StudioMarkBadge {
            id: inBadge
            objectName: "inBadge"
            showsTimecode: marks.roomy
            visible: bar.studio.hasInPoint
            anchors.verticalCenter: parent.verticalCenter
            letter: bar.studio.inBadge
            timecode: bar.studio.inPointText
            onClicked: bar.studio.seekToIn()
        }
        StudioMarkBadge {
            id: outBadge
            objectName: "outBadge"
            showsTimecode: marks.roomy
            visible: bar.studio.hasOutPoint
            anchors.verticalCenter: parent.verticalCenter
            letter: bar.studio.outBadge
            timecode: bar.studio.outPointText
            onClicked: bar.studio.seekToOut()
        }
        SpeedMenu {
            id: speed
            visible: bar.playerWindow !== null
            anchors.verticalCenter: parent.verticalCenter
            vm: bar.playerWindow
            implicitHeight: 28
        }
    }

}
