import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// The floating guide to the browser-data permission: instructions, then the confirmation.
// Stays above other windows without taking the focus.
Window {
    id: window
    required property GuideState state
    required property FullDiskAccessGuide guide

    objectName: "fullDiskAccessGuide"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    color: "transparent"
    width: 440
    height: card.implicitHeight
    // Tab walks the controls as they stand on screen.
    ScreenTabOrder { window: window }

    Rectangle {
        id: card
        width: parent.width
        implicitHeight: row.implicitHeight + 32
        radius: 16
        color: Darkroom.panel
        border.width: 1
        border.color: Darkroom.hairline

        Row {
            id: row
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16
            Item {
                width: 72
                height: 72
                Rectangle {
                    objectName: "appIcon"
                    visible: !window.state.granted
                    anchors.fill: parent
                    radius: 14
                    color: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.08)
                    border.width: 1.5
                    border.color: Darkroom.amber
                    Accessible.name: window.state.folder
                    IconImage {
                        anchors.centerIn: parent
                        source: Icons.source("lock.fill")
                        sourceSize.width: 40
                        sourceSize.height: 40
                        color: Darkroom.amberSoft
                    }
                }
                IconImage {
                    objectName: "checkmark"
                    visible: window.state.granted
                    anchors.centerIn: parent
                    source: Icons.source("checkmark.circle.fill")
                    sourceSize.width: 44
                    sourceSize.height: 44
                    color: Darkroom.green
                }
            }
            Column {
                width: parent.width - 72 - 16
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter
                Label {
                    objectName: "headline"
                    width: parent.width - 20
                    text: window.state.headline
                    color: Darkroom.text
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "detail"
                    width: parent.width
                    text: window.state.detail
                    color: Darkroom.textSecondary
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 12
                    lineHeight: 1.2
                    wrapMode: Text.Wrap
                }
            }
        }
        AbstractButton {
            objectName: "closeButton"
            anchors.top: parent.top
            anchors.right: parent.right
            padding: 10
            Accessible.name: qsTranslate("App", "关闭")
            onClicked: window.guide.dismiss()
            contentItem: IconImage {
                source: Icons.source("xmark")
                sourceSize.width: 12
                sourceSize.height: 12
                color: Darkroom.textSecondary
            }
            background: Item {}
        }
    }
}
