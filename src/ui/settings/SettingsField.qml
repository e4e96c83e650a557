import QtQuick
import QtQuick.Controls
import Pelko.Ui

// A text field of the settings forms in the darkroom colours.
TextField {
    id: field
    implicitHeight: 28
    leftPadding: 8
    rightPadding: 8
    font.family: Darkroom.uiFontFamily
    font.pixelSize: 13
    color: Darkroom.text
    placeholderTextColor: Darkroom.textTertiary
    selectionColor: Darkroom.amber
    selectedTextColor: Darkroom.onAmber
    selectByMouse: true
    background: Rectangle {
        radius: 6
        color: Darkroom.base
        border.width: 1
        border.color: field.activeFocus ? Darkroom.amber : Darkroom.hairline
    }
}
