import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// A round transport button: a symbol at 0.4 of the diameter on a raised disc. Tab reaches it
// and rings it; a click leaves the keys to the window (the window's focus keeper).
AbstractButton {
    id: control
    property real diameter: 28
    property string symbol
    property string tooltip
    implicitWidth: diameter
    implicitHeight: diameter
    padding: 0
    opacity: down ? 0.7 : 1
    Accessible.name: tooltip
    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.text: tooltip
    ToolTip.delay: 600
    contentItem: Item {
        IconImage {
            anchors.centerIn: parent
            source: Icons.source(control.symbol)
            sourceSize.width: Math.round(control.diameter * 0.4)
            sourceSize.height: Math.round(control.diameter * 0.4)
            color: Darkroom.text
        }
    }
    background: Rectangle {
        radius: width / 2
        antialiasing: true
        color: Darkroom.raised
        FocusRing { shown: control.visualFocus; shapeRadius: parent.radius }
    }
}
