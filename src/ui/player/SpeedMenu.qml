pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The speed pill of the controls row: the rate playing now, and the seven speeds to choose.
Button {
    id: pill
    objectName: "speedMenuButton"
    required property PlayerWindowModel vm
    implicitHeight: 34
    leftPadding: 12
    rightPadding: 12
    text: vm.speedLabel
    font.pixelSize: 12
    font.weight: Font.Medium
    ToolTip.visible: hovered && !speeds.visible
    ToolTip.text: qsTranslate("Player", "播放速度 (< >)")
    Accessible.name: qsTranslate("Player", "播放速度")
    contentItem: Text {
        text: pill.text
        font: pill.font
        color: pill.vm.speedIsNeutral ? Darkroom.text : Darkroom.amber
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(1, 1, 1, pill.hovered ? 0.16 : 0.1)
        FocusRing { shown: pill.visualFocus; shapeRadius: parent.radius }
    }
    onClicked: speeds.open()

    Menu {
        id: speeds
        objectName: "speedMenu"
        y: -implicitHeight - 6
        onOpened: pill.vm.chrome.beginInteraction()
        onClosed: pill.vm.chrome.endInteraction()
        MenuItem {
            text: qsTranslate("Player", "播放速度")
            enabled: false
        }
        Repeater {
            model: pill.vm.speedLabels
            MenuItem {
                required property string modelData
                required property int index
                objectName: "speed" + index
                text: modelData
                checkable: true
                checked: index === pill.vm.speedIndex
                onTriggered: pill.vm.chooseSpeed(index)
            }
        }
    }
}
