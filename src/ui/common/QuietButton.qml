import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl
import Pelko.Ui

// A secondary action: an outlined capsule, in the destructive colour when `destructive`.
T.Button {
    id: control
    property real buttonHeight: 28
    property bool destructive: false
    property string symbol

    ButtonStyle { id: look; kind: ButtonStyle.Quiet; size: control.buttonHeight; destructive: control.destructive }

    implicitHeight: look.size
    implicitWidth: Math.ceil(contentItem.implicitWidth) + leftPadding + rightPadding
    leftPadding: look.horizontalPadding
    rightPadding: look.horizontalPadding
    topPadding: 0
    bottomPadding: 0
    opacity: !enabled ? 0.45 : (down ? look.pressedOpacity : 1)
    font.family: Darkroom.uiFontFamily
    font.pixelSize: look.fontPixelSize
    font.weight: look.fontWeight
    icon.source: Icons.source(symbol)
    icon.color: look.labelColor
    icon.width: look.fontPixelSize
    icon.height: look.fontPixelSize

    contentItem: IconLabel {
        spacing: 6
        text: control.text
        font: control.font
        color: look.labelColor
        icon: control.icon
        display: control.display
    }
    // The whole capsule takes clicks, its empty inside too (the button's own area).
    background: Rectangle {
        radius: height / 2
        FocusRing { shown: control.visualFocus; shapeRadius: parent.radius }
        color: "transparent"
        border.width: 1
        border.color: look.ringColor
        antialiasing: true
    }
}
