import QtQuick
import QtQuick.Shapes
import Pelko.Ui

// What the mascot holds above its head, in one ink, in the 100-unit-wide design space.
Item {
    id: prop
    property int kind: MascotModel.Arrow
    property color colour

    width: 100
    height: 40

    Shape {
        visible: prop.kind === MascotModel.Arrow
        x: 50 - 14
        y: 0
        width: 28
        height: 29
        ShapePath {
            fillColor: prop.colour; strokeColor: prop.colour
            strokeWidth: 0.12 * 28; joinStyle: ShapePath.RoundJoin; capStyle: ShapePath.FlatCap
            startX: 0.31 * 28; startY: 0.06 * 29
            PathLine { x: 0.69 * 28; y: 0.06 * 29 }
            PathLine { x: 0.69 * 28; y: 0.5 * 29 }
            PathLine { x: 0.95 * 28; y: 0.5 * 29 }
            PathLine { x: 0.5 * 28; y: 0.95 * 29 }
            PathLine { x: 0.05 * 28; y: 0.5 * 29 }
            PathLine { x: 0.31 * 28; y: 0.5 * 29 }
            PathLine { x: 0.31 * 28; y: 0.06 * 29 }
        }
    }
    Rectangle {
        visible: prop.kind === MascotModel.Subtitles
        x: 50 - 17
        y: 11 - 9
        width: 34
        height: 18
        radius: 3.5
        color: prop.colour
        antialiasing: true
    }
    Text {
        visible: prop.kind === MascotModel.Question
        x: 52 - width / 2
        y: 10 - height / 2
        text: "?"
        color: prop.colour
        font.family: Darkroom.uiFontFamily
        font.pixelSize: 26
        font.weight: Font.Black
    }
}
