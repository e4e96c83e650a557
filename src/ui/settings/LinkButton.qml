import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl
import Pelko.Ui

// A text link of a settings page (an address to open, 添加 a header): a button of its own, so Tab
// reaches it, Space presses it and its focus shows as the theme's ring.
T.AbstractButton {
    id: control
    property color tint: Darkroom.amberSoft
    property color hoverTint: tint
    property string symbol

    implicitWidth: Math.ceil(implicitContentWidth)
    implicitHeight: Math.ceil(implicitContentHeight)
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    font.pixelSize: 11
    opacity: down ? 0.7 : 1
    Accessible.name: text
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    contentItem: IconLabel {
        spacing: 6
        text: control.text
        font: control.font
        color: control.hovered ? control.hoverTint : control.tint
        icon.source: control.symbol !== "" ? Icons.source(control.symbol) : ""
        icon.color: color
        icon.width: control.font.pixelSize + 1
        icon.height: control.font.pixelSize + 1
    }
    background: Item {
        FocusRing { shown: control.visualFocus; shapeRadius: 3; outset: 2 }
    }
}
