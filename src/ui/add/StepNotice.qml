import QtQuick
import QtQuick.Controls
import Pelko.Ui

// What a blocked step lacks, with the fix at its end.
Rectangle {
    id: notice
    property string message
    property string actionTitle
    signal triggered()
    implicitHeight: Math.max(row.implicitHeight, 24) + 16
    radius: 7
    color: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.10)
    border.width: 1
    border.color: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.20)
    Row {
        id: row
        x: 10
        width: parent.width - 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Label {
            id: mark
            anchors.verticalCenter: parent.verticalCenter
            text: "!"
            font.pixelSize: 12
            font.weight: Font.Bold
            color: Darkroom.amber
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - mark.width - row.spacing - (button.visible ? button.width + row.spacing : 0)
            text: notice.message
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.pixelSize: 12
            color: Darkroom.amberSoft
        }
        NoticeButton {
            id: button
            objectName: notice.objectName + "Button"
            anchors.verticalCenter: parent.verticalCenter
            visible: notice.actionTitle !== ""
            prominent: true
            text: notice.actionTitle
            onClicked: notice.triggered()
        }
    }
}
