import QtQuick
import Pelko.Ui

// A miniature video frame, 268 × 151: the interview scene, a running timecode and a subtitle
// block (hidden while `subtitle` is empty), in a frame with rounded corners.
Item {
    id: frame
    property string subtitle
    property string source
    property real time: 0

    implicitWidth: 268
    implicitHeight: 151
    width: 268
    height: 151
    Accessible.ignored: true

    RisoInterviewSet {
        anchors.fill: parent
        cornerRadius: 8
    }
    Text {
        objectName: "timecode"
        x: 9
        y: 7
        text: RisoText.timecode(frame.time)
        font.family: "Noto Sans Mono CJK SC"
        font.pixelSize: 7
        font.weight: Font.Medium
        font.letterSpacing: 0.3
        color: Qt.rgba(0xE6 / 255, 0xDD / 255, 0xCD / 255, 0.5)
    }
    Column {
        id: block
        objectName: "subtitleBlock"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        width: parent.width - 20
        spacing: 3
        opacity: frame.subtitle === "" ? 0 : 1
        // A dark edge under the glyphs keeps the lines legible over the picture.
        Text {
            width: parent.width
            text: frame.subtitle
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: "white"
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.95)
        }
        Text {
            width: parent.width
            text: frame.source
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Darkroom.uiFontFamily
            font.pointSize: 7.5 * 0.75 // 7.5 pixels
            font.weight: Font.Medium
            color: Qt.rgba(0.86, 0.86, 0.86, 1)
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.95)
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.06)
    }
}
