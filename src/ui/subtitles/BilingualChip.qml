import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// The "双语" capsule of the selected translation row; a click emits clicked() and the owner
// switches the original line under the subtitle.
T.AbstractButton {
    id: chip
    property bool isOn
    property string originalName

    BilingualChipLook { id: look; isOn: chip.isOn; originalName: chip.originalName }
    HoverHandler { id: hover }

    implicitHeight: look.chipHeight
    implicitWidth: Math.ceil(implicitContentWidth) + leftPadding + rightPadding
    leftPadding: look.horizontalPadding
    rightPadding: look.horizontalPadding
    topPadding: 0
    bottomPadding: 0
    font.family: Darkroom.uiFontFamily
    font.pixelSize: 11
    font.weight: Font.DemiBold
    Accessible.role: Accessible.CheckBox
    Accessible.name: look.title
    Accessible.checked: isOn
    ToolTip.visible: hover.hovered
    ToolTip.text: look.tooltip

    background: Rectangle {
        objectName: "chipFill"
        radius: height / 2
        color: look.fill
        FocusRing { shown: chip.visualFocus; outset: 2; shapeRadius: parent.radius }
    }
    contentItem: IconLabel {
        spacing: 4
        text: look.title
        font: chip.font
        color: look.ink
        icon.source: Icons.source("text.below.photo")
        icon.color: look.ink
        icon.width: 9
        icon.height: 9
    }
}
