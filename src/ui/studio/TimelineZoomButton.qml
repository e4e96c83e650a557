import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls
import Pelko.Ui

// A plain magnifier button of the timeline header, with a plus or a minus. Tab reaches it.
T.AbstractButton {
    id: control
    required property bool zoomsIn
    required property string tooltip
    implicitWidth: 20
    implicitHeight: 20
    opacity: down ? 0.6 : 1
    ToolTip.visible: hover.hovered
    ToolTip.text: control.tooltip
    Accessible.name: control.tooltip
    HoverHandler { id: hover }
    background: Item {
        FocusRing { shown: control.visualFocus; shapeRadius: parent.width / 2 }
    }
    contentItem: Item {
        readonly property color ink: hover.hovered ? Darkroom.text : Darkroom.textSecondary
        Rectangle {
            x: 3
            y: 3
            width: 10
            height: 10
            radius: 5
            color: "transparent"
            border.width: 1.5
            border.color: parent.ink
        }
        Rectangle {
            x: 12.2
            y: 11
            width: 1.8
            height: 5
            radius: 0.9
            rotation: -45
            color: parent.ink
        }
        Rectangle {
            x: 5.5 // the lens is at 3, 3
            y: 7.25
            width: 5
            height: 1.5
            color: parent.ink
        }
        Rectangle {
            visible: control.zoomsIn
            x: 7.25
            y: 5.5
            width: 1.5
            height: 5
            color: parent.ink
        }
    }
}
