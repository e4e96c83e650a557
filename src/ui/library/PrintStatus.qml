import QtQuick
import Pelko.Ui

// The status line in a working cover's lower left corner: the work and its percentage, or
// the job's status text while paused or without progress. Clicks fall through to the card.
Item {
    id: root
    required property var face

    Column {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: 10
        anchors.bottomMargin: 8
        width: parent.width - 20
        spacing: 1
        Text {
            visible: root.face.statusHasPercent === true
            text: root.face.statusTitle || ""
            color: Darkroom.amberSoft
            font.family: Darkroom.monoFontFamily
            font.pixelSize: 11
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.55)
        }
        Text {
            visible: root.face.statusHasPercent === true
            text: root.face.statusPercentText || ""
            color: "white"
            font.family: Darkroom.monoFontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.55)
        }
        Text {
            visible: root.face.statusHasPercent !== true
            width: parent.width
            text: root.face.statusLine || ""
            color: root.face.statusLineColor || "white"
            font.family: Darkroom.monoFontFamily
            font.pixelSize: 11
            font.weight: Font.Medium
            elide: Text.ElideRight
            maximumLineCount: 1
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.55)
        }
    }
}
