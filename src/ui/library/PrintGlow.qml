import QtQuick
import Pelko.Ui

// The light over a developing cover, in the tint of the work, as bright as the work has come.
// Without a GPU shader pipeline (software rendering) the picture stays plain.
ShaderEffect {
    id: glow
    required property real level
    required property color tint
    property real radius: 4
    property vector4d bounds: Qt.vector4d(0, 0, width, height)
    property real time: clock.time

    // The level eases to a new value; the tint changes at once.
    Behavior on level { enabled: !WallMotion.reduced; NumberAnimation { duration: 800; easing.type: Easing.OutCubic } }

    GlowClock { id: clock; running: glow.visible }
    // Without a GPU shader pipeline the card shows the plain picture.
    opacity: GraphicsInfo.api === GraphicsInfo.Software ? 0 : 1
    enabled: false
    fragmentShader: "qrc:/Pelko/Ui/library/shaders/printglow.frag.qsb"
}
