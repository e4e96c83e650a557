import QtQuick
import Pelko.Ui

// One composed cue over a picture: one or two centred lines at the bottom, in the sizes,
// weights, colours and fonts worked out in C++. Clicks pass through to the picture.
Item {
    id: overlay
    property string firstText: ""      // styled text (speaker prefix included)
    property string secondText: ""
    property real firstSize: 10
    property real secondSize: 10
    property int firstWeight: Font.DemiBold
    property int secondWeight: Font.Medium
    property color firstColor: "white"
    property color secondColor: "#DBDBDB"
    property string firstFamily: ""
    property string secondFamily: ""
    property real spacing: 0
    property real bottomDistance: 96
    property real maxWidth: width * 0.86
    property bool box: false

    // The lines with room around them for their soft shadow, drawn by a shader over the
    // lines' own layer (the box style has a ground of its own instead).
    Item {
        id: shadowed
        readonly property real room: 8
        visible: overlay.firstText !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: overlay.bottomDistance - room
        width: block.width + 2 * room
        height: block.height + 2 * room
        layer.enabled: !overlay.box
        layer.effect: ShaderEffect {
            property vector2d pixel: Qt.vector2d(1 / Math.max(1, width), 1 / Math.max(1, height))
            fragmentShader: "qrc:/Pelko/Ui/player/shaders/subtitleshadow.frag.qsb"
        }

        Column {
            id: block
            objectName: "subtitleBlock"
            x: shadowed.room
            y: shadowed.room
            spacing: overlay.spacing

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: firstLine.width + (overlay.box ? overlay.firstSize * 0.32 : 0)
                height: firstLine.height
                color: overlay.box ? Qt.rgba(0, 0, 0, 0.62) : "transparent"
                Text {
                    id: firstLine
                    objectName: "subtitleFirstLine"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, overlay.maxWidth)
                    text: overlay.firstText
                    textFormat: Text.StyledText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: overlay.firstColor
                    font.family: overlay.firstFamily !== "" ? overlay.firstFamily : Darkroom.uiFontFamily
                    font.pixelSize: overlay.firstSize
                    font.weight: overlay.firstWeight
                }
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: overlay.secondText !== ""
                width: secondLine.width + (overlay.box ? overlay.secondSize * 0.32 : 0)
                height: secondLine.height
                color: overlay.box ? Qt.rgba(0, 0, 0, 0.62) : "transparent"
                Text {
                    id: secondLine
                    objectName: "subtitleSecondLine"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, overlay.maxWidth)
                    text: overlay.secondText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: overlay.secondColor
                    font.family: overlay.secondFamily !== "" ? overlay.secondFamily : Darkroom.uiFontFamily
                    font.pixelSize: overlay.secondSize
                    font.weight: overlay.secondWeight
                }
            }
        }
    }
}
