import QtQuick
import QtQuick.Controls
import Pelko.Ui

// An in or out badge of the transport bar: the letter on amber, then the point's timecode.
// A click seeks to the point.
AbstractButton {
    id: badge
    property string letter
    property string timecode
    focusPolicy: Qt.NoFocus
    padding: 0
    implicitWidth: contentItem.implicitWidth
    implicitHeight: 20
    contentItem: Row {
        spacing: 5
        Rectangle {
            width: 16
            height: 16
            radius: 4
            anchors.verticalCenter: parent.verticalCenter
            color: Darkroom.amber
            Text {
                anchors.centerIn: parent
                text: badge.letter
                color: Darkroom.onAmber
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 10
                font.weight: Font.Bold
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.timecode
            color: Darkroom.text
            opacity: 0.85
            font.family: Darkroom.monoFontFamily
            font.pixelSize: 11
        }
    }
    background: null
}
