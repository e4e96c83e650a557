import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The one look of the program's tooltips, the attached `ToolTip.text` ones too (ThemeToolTips
// makes this the tooltip they share): the interface font a size under the body text, light on
// the raised ground. It opens below its control, clear of a strip above it, and above where the
// window ends below.
ToolTip {
    id: tip
    readonly property real below: parent ? parent.height + 4 : 0
    readonly property bool roomBelow: !parent || !parent.Window.window
        || parent.mapToItem(null, 0, below).y + implicitHeight + 6 <= parent.Window.height

    x: parent ? Math.round((parent.width - implicitWidth) / 2) : 0
    y: roomBelow ? below : -implicitHeight - 4
    margins: 6
    topPadding: 4
    bottomPadding: 4
    leftPadding: 8
    rightPadding: 8
    font.family: Darkroom.uiFontFamily
    font.pixelSize: 12

    contentItem: Text {
        objectName: "toolTipText"
        text: tip.text
        font: tip.font
        wrapMode: Text.Wrap
        color: Darkroom.text
    }

    background: Rectangle {
        objectName: "toolTipGround"
        radius: 5
        color: Darkroom.raised
        border.width: 1
        border.color: Darkroom.hairline
    }
}
