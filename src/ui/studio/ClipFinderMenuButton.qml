import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.impl
import Pelko.Ui

// The label of the clip finder's provider and amount menus: a dark rounded field with the
// current value and an up-down chevron.
AbstractButton {
    id: control
    property bool mono: false

    implicitHeight: 30
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: 8
    rightPadding: 8
    hoverEnabled: true
    ToolTip.visible: hovered && ToolTip.text !== ""
    ToolTip.delay: 600

    background: Rectangle {
        radius: 7
        color: Darkroom.base
        border.width: 1
        border.color: Darkroom.hairline
        FocusRing { shown: control.visualFocus; shapeRadius: parent.radius }
    }
    contentItem: RowLayout {
        spacing: 6
        Text {
            Layout.fillWidth: true
            text: control.text
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.family: control.mono ? Darkroom.monoFontFamily : Darkroom.uiFontFamily
            font.pixelSize: control.mono ? 11 : 12
            font.weight: control.mono ? Font.Normal : Font.Medium
            color: control.mono ? Darkroom.textSecondary : Darkroom.text
        }
        IconImage {
            source: Icons.source("chevron.up.chevron.down")
            sourceSize.width: 9
            sourceSize.height: 9
            color: Darkroom.textSecondary
        }
    }
}
