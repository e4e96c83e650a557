pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Pelko.Ui

// The two-segment switch between watch and studio mode, with Ctrl+1 and Ctrl+2. Tab reaches
// each segment; Space or Return chooses it as a click does.
Rectangle {
    id: root
    objectName: "modeSwitch"
    required property PlayerWindowModel vm
    implicitWidth: segments.implicitWidth + 4
    implicitHeight: segments.implicitHeight + 4
    radius: height / 2
    color: Darkroom.raised
    border.color: Darkroom.hairline
    border.width: 1

    readonly property var modes: ["watch", "studio"]

    Row {
        id: segments
        anchors.centerIn: parent
        Repeater {
            model: root.modes
            delegate: T.AbstractButton {
                id: segment
                required property string modelData
                required property int index
                readonly property bool chosen: root.vm.mode === segment.modelData
                objectName: "mode-" + segment.modelData
                width: 82
                height: 24
                focusPolicy: Qt.TabFocus
                hoverEnabled: true
                Accessible.name: root.vm.modeTitles[segment.index]
                onClicked: root.vm.mode = segment.modelData
                background: Rectangle {
                    radius: height / 2
                    color: segment.chosen ? Darkroom.amber : "transparent"
                    FocusRing { shown: segment.visualFocus; outset: 2; shapeRadius: parent.radius }
                }
                Text {
                    objectName: "modeTitle-" + segment.modelData
                    anchors.centerIn: parent
                    text: root.vm.modeTitles[segment.index]
                    color: segment.chosen ? Darkroom.onAmber : Darkroom.text
                    opacity: segment.chosen ? 1 : 0.7
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                ToolTip.visible: segment.hovered
                ToolTip.text: root.vm.modeTitles[segment.index]
                ToolTip.delay: 600
            }
        }
    }
    Shortcut {
        sequence: "Ctrl+1"
        enabled: root.visible
        onActivated: root.vm.mode = "watch"
    }
    Shortcut {
        sequence: "Ctrl+2"
        enabled: root.visible
        onActivated: root.vm.mode = "studio"
    }
}
