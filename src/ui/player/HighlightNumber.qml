import QtQuick
import Pelko.Ui

// The numbered badge of a suggested highlight, lit while that highlight plays.
Rectangle {
    id: badge
    property int number
    property bool isOn: false
    implicitWidth: Math.max(15, label.implicitWidth + 8)
    implicitHeight: 15
    radius: 4
    color: badge.isOn ? Darkroom.amber : Qt.rgba(Darkroom.base.r, Darkroom.base.g, Darkroom.base.b, 0.85)
    Text {
        id: label
        anchors.centerIn: parent
        text: badge.number
        color: badge.isOn ? Darkroom.onAmber : Darkroom.amberSoft
        font.pixelSize: 10
        font.weight: Font.Black
    }
}
