import QtQuick
import Pelko.Ui

// One line of the studio's transcript: its start time and its two texts, amber while it is the
// current line, filled and barred while selected. A click selects it (Shift extends).
//   time, primary, secondary: the line's texts (secondary "" for none)
//   active, selected: the current line; inside the studio's line selection
//   large: the stage's larger setting
//   clicked(extend): a click, `extend` with Shift held
Rectangle {
    id: line
    required property string time
    required property string primary
    required property string secondary
    required property bool active
    required property bool selected
    property bool large: false
    signal clicked(bool extend)

    readonly property real horizontalPadding: large ? 14 : 10
    readonly property real verticalPadding: large ? 10 : 7
    implicitHeight: Math.max(timeText.implicitHeight, texts.implicitHeight) + 2 * verticalPadding
    radius: large ? 10 : 8
    color: line.selected ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, line.active ? 0.20 : 0.12)
         : mouse.containsMouse ? Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.05)
         : "transparent"

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: (event) => line.clicked((event.modifiers & Qt.ShiftModifier) !== 0)
    }
    Text {
        id: timeText
        x: line.horizontalPadding
        y: line.verticalPadding + (primaryText.font.pixelSize - font.pixelSize) / 2 + 1
        width: line.large ? 44 : 42
        text: line.time
        font.family: Darkroom.monoFontFamily
        font.pixelSize: 11
        color: line.active ? Darkroom.amber : Darkroom.textFaint
    }
    Column {
        id: texts
        x: timeText.x + timeText.width + (line.large ? 14 : 10)
        y: line.verticalPadding
        width: line.width - x - line.horizontalPadding
        spacing: line.large ? 4 : 3
        Text {
            id: primaryText
            width: parent.width
            text: line.primary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Darkroom.uiFontFamily
            font.pixelSize: line.large ? 17 : 14
            font.weight: line.active ? Font.DemiBold : Font.Normal
            color: Darkroom.text
            opacity: line.active ? 1 : (line.large ? 0.60 : 0.78)
        }
        Text {
            width: parent.width
            visible: line.secondary !== ""
            text: line.secondary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Darkroom.uiFontFamily
            font.pixelSize: line.large ? 13 : 12
            color: line.active ? Darkroom.textSecondary : (line.large ? Darkroom.textFaint : Darkroom.textTertiary)
        }
    }
    Rectangle {
        objectName: "selectionBar"
        visible: line.selected
        x: 0
        y: 4
        width: 2
        height: line.height - 8
        radius: 1
        color: Darkroom.amber
    }
}
