import QtQuick
import Pelko.Ui

// A small capsule: a plate's menu label. Without a title it is a 26-point circle.
Rectangle {
    id: pill
    property string title: ""
    property bool isPrimary: false
    property bool showsChevron: false
    signal clicked()

    implicitHeight: 26
    implicitWidth: title.length > 0 ? row.implicitWidth + 24 : 26
    radius: height / 2
    color: isPrimary ? Darkroom.amber : "transparent"
    border.width: isPrimary ? 0 : 1
    border.color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.22)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Text {
            visible: pill.title.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: pill.title
            font.pixelSize: 12
            font.weight: pill.isPrimary ? Font.Bold : Font.DemiBold
            color: pill.isPrimary ? Darkroom.onAmber : Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.85)
        }
        WallIcon {
            visible: pill.showsChevron
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron"
            size: 9
            lineWidth: 1.8
            colour: pill.isPrimary ? Darkroom.onAmber : Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.85)
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: pill.clicked()
    }
}
