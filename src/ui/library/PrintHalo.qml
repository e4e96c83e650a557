import QtQuick
import Pelko.Ui

// The amber halo around a developing card's cover.
ShaderEffect {
    property size size: Qt.size(width, height)
    property real spread: 18
    property real radius: 4
    property color colour: Qt.rgba(Darkroom.amber.r * 0.32, Darkroom.amber.g * 0.32, Darkroom.amber.b * 0.32, 0.32)
    fragmentShader: "qrc:/Pelko/Ui/library/shaders/shadow.frag.qsb"
}
