import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// A bare symbol of a settings row that acts when clicked (reveal, choose, remove, help): a
// button of its own, so Tab reaches it, Space presses it and its focus shows as the theme's ring.
// `help` is its tool tip and its name for assistive technologies.
T.AbstractButton {
    id: control
    property string symbol
    property real symbolSize: 16
    property color tint: hovered ? Darkroom.text : Darkroom.textSecondary
    property string help

    implicitWidth: symbolSize + 2
    implicitHeight: symbolSize + 2
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: !enabled ? 0.45 : (down ? 0.7 : 1)
    Accessible.name: help
    ToolTip.visible: hovered && help !== ""
    ToolTip.text: help
    ToolTip.delay: 600

    contentItem: Item {
        IconImage {
            anchors.centerIn: parent
            width: control.symbolSize
            height: control.symbolSize
            source: Icons.source(control.symbol)
            sourceSize.width: control.symbolSize
            sourceSize.height: control.symbolSize
            color: control.tint
        }
    }
    background: Item {
        FocusRing { shown: control.visualFocus; shapeRadius: 4; outset: 1 }
    }
}
