import QtQuick
import Pelko.Ui

// A cover picture as the developer leaves it: blurred, greyed and darkened as the card's face
// says, clipped to rounded corners. A placeholder stands in while no picture is loaded.
Item {
    id: root
    required property var face
    property real radius: 4
    readonly property bool hasContent: root.face.hasItem === true || root.face.hasJob === true
    // Without a GPU shader pipeline (software rendering) the picture shows as it is.
    readonly property bool shaders: GraphicsInfo.api !== GraphicsInfo.Software

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.hasContent ? Darkroom.raised : Darkroom.base
        opacity: root.face.showsPlate === true ? 0.6 : 1
        WallIcon {
            anchors.centerIn: parent
            visible: root.hasContent && image.status !== Image.Ready
            name: root.face.isAudio === true ? "note" : "play"
            size: Math.round(parent.height / 4)
            lineWidth: root.face.isAudio === true ? 4 : 1.6
            colour: Darkroom.hairline
        }
    }
    Image {
        id: image
        anchors.fill: parent
        visible: !root.shaders
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        sourceSize.width: 680
        // The film's own cover, else the site's picture (also when the cover cannot be read).
        property bool usesRemote: false
        source: (usesRemote ? "" : root.face.coverLocal) || root.face.coverRemote || ""
        onStatusChanged: if (status === Image.Error && !usesRemote && root.face.coverRemote) usesRemote = true
    }
    ShaderEffect {
        anchors.fill: parent
        visible: root.shaders && image.status === Image.Ready
        property variant source: image
        property size size: Qt.size(width, height)
        property real blur: root.face.blur || 0
        property real saturation: root.face.saturation === undefined ? 1 : root.face.saturation
        property real brightness: root.face.brightness || 0
        property real radius: root.radius
        Behavior on blur { enabled: !WallMotion.reduced; NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
        Behavior on saturation { enabled: !WallMotion.reduced; NumberAnimation { duration: root.face.brokenLook === true ? 300 : 400; easing.type: Easing.OutCubic } }
        Behavior on brightness { enabled: !WallMotion.reduced; NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
        fragmentShader: "qrc:/Pelko/Ui/library/shaders/develop.frag.qsb"
    }
}
