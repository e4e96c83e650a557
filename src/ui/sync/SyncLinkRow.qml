import QtQuick
import QtQuick.Controls.impl
import Pelko.Ui

// One line of the sharing state: the phone symbol, "iPhone 同步", a dot and the status word.
Item {
    id: row
    property string title
    property string statusText
    property color dotColor
    property color statusColor
    property bool highlighted: false

    implicitWidth: 200
    implicitHeight: 28

    Rectangle {
        anchors.fill: parent
        radius: 7
        color: row.highlighted ? Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.06) : "transparent"
    }
    Item {
        id: symbol
        x: 8
        width: 18
        height: parent.height
        IconImage {
            anchors.centerIn: parent
            source: Icons.source("iphone")
            sourceSize.width: 14
            sourceSize.height: 14
            color: Darkroom.textSecondary
        }
    }
    Text {
        objectName: "syncLinkTitle"
        anchors.left: symbol.right
        anchors.leftMargin: 8
        anchors.right: status.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        elide: Text.ElideRight
        font.family: Darkroom.uiFontFamily
        font.pixelSize: 13
        color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.82)
    }
    Row {
        id: status
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Rectangle {
            objectName: "syncLinkDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: row.dotColor
        }
        Text {
            objectName: "syncLinkStatus"
            anchors.verticalCenter: parent.verticalCenter
            text: row.statusText
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 11
            color: row.statusColor
        }
    }
}
