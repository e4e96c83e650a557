import QtQuick
import QtQuick.Templates as T
import Pelko.Ui

// A link-look button of an inline card: amber text, underlined while hovered.
T.AbstractButton {
    id: control
    PanelCardStyle { id: card }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }

    implicitWidth: Math.ceil(implicitContentWidth)
    implicitHeight: Math.ceil(implicitContentHeight)
    padding: 0
    font.family: Darkroom.uiFontFamily
    font.pixelSize: card.bodyFontSize
    font.underline: hover.hovered
    opacity: down ? 0.7 : 1
    Accessible.name: text

    background: Item {
        FocusRing { shown: control.visualFocus; outset: 2; shapeRadius: 4 }
    }
    contentItem: Text {
        text: control.text
        font: control.font
        color: card.linkColor
        FocusRing { shown: control.visualFocus; shapeRadius: 3; outset: 2 }
    }
}
