import QtQuick
import QtQuick.Controls.impl
import Pelko.Core
import Pelko.Ui

// One paired phone in the sync popover, with its removal confirmed in place.
Column {
    id: entry
    required property var modelData
    required property int index
    property SyncPopoverModel page: null
    property bool last: false
    width: parent ? parent.width : 0
    property color tint
    Rectangle {
        visible: entry.index > 0
        width: parent.width
        height: 1
        color: Darkroom.hairline
    }
    // The phone's row.
    Item {
        visible: !entry.modelData.confirming
        width: parent.width
        height: visible ? Math.max(36, texts.implicitHeight + 16) : 0
        IconImage {
            id: phone
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            source: Icons.source("iphone")
            sourceSize.width: 14
            sourceSize.height: 14
            color: Darkroom.textSecondary
        }
        Column {
            id: texts
            anchors.left: phone.right
            anchors.leftMargin: 10
            anchors.right: remove.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "syncDeviceName" + entry.index
                width: parent.width
                text: entry.modelData.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Darkroom.text
            }
            Text {
                objectName: "syncDeviceStatus" + entry.index
                width: parent.width
                text: entry.modelData.statusLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 11
                color: entry.modelData.active ? Darkroom.amberSoft : Darkroom.textTertiary
            }
        }
        QuietButton {
            id: remove
            objectName: "syncRemove" + entry.index
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            buttonHeight: 28
            text: (entry.page ? entry.page.removeTitle : "")
            onClicked: entry.page.askRemove(entry.modelData.id)
        }
    }
    // Its removal, confirmed first.
    Item {
        visible: entry.modelData.confirming
        width: parent.width
        height: visible ? confirm.implicitHeight + 20 : 0
        clip: true
        // Rounded only where the entry meets the list's rounded ends: the rounding of the ends
        // that lie inside the list is cut off.
        Rectangle {
            y: entry.index > 0 ? -radius : 0
            width: parent.width
            height: parent.height + (entry.index > 0 ? radius : 0) + (entry.last ? 0 : radius)
            radius: 7
            color: entry.tint
        }
        Column {
            id: confirm
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 8
            Text {
                width: parent.width
                text: entry.modelData.confirmTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Darkroom.text
            }
            Text {
                width: parent.width
                text: (entry.page ? entry.page.removeDetail : "")
                wrapMode: Text.Wrap
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 11
                color: Darkroom.textTertiary
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                QuietButton {
                    buttonHeight: 28
                    text: (entry.page ? entry.page.cancelTitle : "")
                    onClicked: entry.page.cancelRemove()
                }
                QuietButton {
                    objectName: "syncConfirmRemove" + entry.index
                    buttonHeight: 28
                    destructive: true
                    text: (entry.page ? entry.page.removeTitle : "")
                    onClicked: entry.page.confirmRemove(entry.modelData.id)
                }
            }
        }
    }
}
