import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The capsule button of a step notice: amber when prominent, outlined otherwise.
AbstractButton {
    id: button
    property bool prominent: false
    implicitHeight: 24
    implicitWidth: implicitContentWidth + 20
    opacity: pressed ? 0.7 : 1
    background: Rectangle {
        radius: height / 2
        color: button.prominent ? Darkroom.amber : "transparent"
        border.width: button.prominent ? 0 : 1
        border.color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.22)
        FocusRing { shown: button.visualFocus; shapeRadius: parent.radius }
    }
    contentItem: Label {
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 11
        font.weight: button.prominent ? Font.Bold : Font.DemiBold
        color: button.prominent ? Darkroom.onAmber : Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.85)
    }
}
