import QtQuick
import QtQuick.Shapes
import Pelko.Ui

// One section of the stage gauge: its ruler, lit as far as the work has come, the needle at
// the working point and the section's name below.
Item {
    id: section
    required property var mark
    height: 16

    component Ruler: ShaderEffect {
        id: ruler
        property color colour
        property size size: Qt.size(width, height)
        height: 5
        fragmentShader: "qrc:/Pelko/Ui/library/shaders/ticks.frag.qsb"
        // Software rendering draws no shaders: the ruler is a plain line there.
        Rectangle {
            visible: ruler.GraphicsInfo.api === GraphicsInfo.Software
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: ruler.colour
        }
    }

    Ruler { id: track; width: parent.width; colour: Darkroom.textFaint }
    Item {
        id: lit
        clip: true
        height: 5
        width: track.width * (section.mark.fill || 0)
        Behavior on width { enabled: !WallMotion.reduced; NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
        Ruler { width: track.width; colour: section.mark.color || "transparent" }
    }
    // The needle: a head pointing down over the track and a stem standing on the fill point.
    Shape {
        visible: section.mark.needle === true
        width: 7
        height: 10
        x: lit.width - 3.5
        y: -3
        ShapePath {
            strokeColor: "transparent"
            fillColor: section.mark.color || "transparent"
            PathSvg { path: "M0 0 L7 0 L3.5 4 Z M3 3 L4 3 L4 10 L3 10 Z" }
        }
    }
    Text {
        y: 6
        rightPadding: 6
        text: section.mark.title || ""
        color: section.mark.titleColor || "transparent"
        font.family: Darkroom.monoFontFamily
        font.pixelSize: 10
        font.weight: section.mark.bold === true ? Font.DemiBold : Font.Normal
    }
}
