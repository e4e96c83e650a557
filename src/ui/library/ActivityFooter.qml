import QtQuick
import Pelko.Ui

// How many jobs are under way and how fast they download; no room when there are none.
Item {
    id: footer
    required property SidebarModel model
    objectName: "activityFooter"
    visible: model.footerVisible
    implicitHeight: visible ? row.implicitHeight + 20 : 0
    height: implicitHeight

    Rectangle {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        height: 1
        color: Darkroom.hairline
    }
    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 18
        spacing: 10
        Text {
            objectName: "footerSpeed"
            visible: text !== ""
            text: footer.model.footerSpeedText
            font.pixelSize: 11
            font.family: Darkroom.monoFontFamily
            color: Darkroom.textTertiary
        }
        Text {
            objectName: "footerCount"
            text: footer.model.footerCountText
            font.pixelSize: 11
            font.family: Darkroom.monoFontFamily
            color: Darkroom.textTertiary
        }
    }
}
