import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// The label of the clip finder's provider and amount menus: a dark rounded field with the
// current value and an up-down chevron.
AbstractButton {
    id: control
    property bool mono: false

    implicitHeight: 30
    implicitWidth: label.implicitWidth + chevron.width + 8 + 8 + 6
    hoverEnabled: true
    ToolTip.visible: hovered && ToolTip.text !== ""
    ToolTip.delay: 600

    background: Rectangle {
        radius: 7
        color: Darkroom.base
        border.width: 1
        border.color: Darkroom.hairline
    }
    contentItem: Item {
        Text {
            id: label
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.right: chevron.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.family: control.mono ? Darkroom.monoFontFamily : Darkroom.uiFontFamily
            font.pixelSize: control.mono ? 11 : 12
            font.weight: control.mono ? Font.Normal : Font.Medium
            color: control.mono ? Darkroom.textSecondary : Darkroom.text
        }
        IconImage {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            source: Icons.source("chevron.up.chevron.down")
            sourceSize.width: 9
            sourceSize.height: 9
            color: Darkroom.textSecondary
        }
    }
}
