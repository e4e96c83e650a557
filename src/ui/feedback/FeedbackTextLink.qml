import QtQuick
import Pelko.Ui

// An underlined text link that runs an action; brighter under the pointer.
Text {
    id: link
    property real size: 10.5
    signal activated()

    textFormat: Text.PlainText
    font.family: Darkroom.uiFontFamily
    font.pixelSize: Math.round(link.size)
    font.weight: Font.Medium
    font.underline: true
    color: hover.hovered && link.enabled ? Darkroom.text : Darkroom.textSecondary
    opacity: link.enabled ? 1 : 0.6
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { enabled: link.enabled; onTapped: link.activated() }
}
