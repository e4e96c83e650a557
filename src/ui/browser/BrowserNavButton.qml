import QtQuick
import QtQuick.Controls
import Pelko.Ui

// One of the toolbar's four navigation buttons: a symbol in a 28-point box. Tab reaches it, a
// click leaves the keys where they were (in the page).
AbstractButton {
    id: button
    property string symbol
    property string help
    implicitWidth: 28
    implicitHeight: 28
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    ToolTip.visible: hovered && help.length > 0
    ToolTip.text: help
    ToolTip.delay: 600
    background: Rectangle {
        radius: 6
        color: button.enabled && button.hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
        FocusRing { shown: button.visualFocus; shapeRadius: parent.radius; outset: 1 }
    }
    // The symbol in the theme's colours, whatever colour its file draws with.
    contentItem: Item {
        IconImage {
            anchors.centerIn: parent
            width: 12
            height: 12
            source: Icons.source(button.symbol)
            sourceSize.width: 24
            sourceSize.height: 24
            color: button.enabled ? Darkroom.textSecondary : Darkroom.textTertiary
            opacity: button.enabled ? 1 : 0.6
        }
    }
}
