import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// One recently opened library: opens on click while its folder exists; its menu reveals or
// forgets it.
AbstractButton {
    id: row
    // {path, name, detail, systemImage, exists}
    required property var entry
    required property LibraryStepModel stepModel
    readonly property var texts: stepModel.view
    enabled: entry.exists
    hoverEnabled: true
    implicitHeight: content.implicitHeight + 14
    onClicked: row.stepModel.openRecent(row.entry.path)

    background: Rectangle {
        radius: 8
        color: row.hovered && row.entry.exists ? Darkroom.raised : "transparent"
    }
    contentItem: Item {}
    Item {
        anchors.fill: parent
        Row {
            id: content
            x: 10
            width: parent.width - 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Item {
                width: 20
                height: 20
                anchors.verticalCenter: parent.verticalCenter
                IconImage {
                    anchors.centerIn: parent
                    source: Icons.source(row.entry.systemImage)
                    sourceSize.width: 16
                    sourceSize.height: 16
                    color: row.entry.exists ? Darkroom.amber : Darkroom.textFaint
                }
            }
            Column {
                width: parent.width - 30
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Label {
                    width: parent.width
                    text: row.entry.name
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: row.entry.exists ? Darkroom.text : Darkroom.textSecondary
                }
                Label {
                    width: parent.width
                    text: row.entry.detail
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.pixelSize: 11
                    font.family: "monospace"
                    color: Darkroom.textTertiary
                }
            }
        }
    }

    // The menu answers on a missing folder too, where the button itself is disabled.
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: true
        onTapped: menu.popup()
    }
    Menu {
        id: menu
        MenuItem {
            text: row.texts.revealTitle || ""
            enabled: row.entry.exists
            onTriggered: row.stepModel.reveal(row.entry.path)
        }
        MenuItem {
            text: row.texts.forgetTitle || ""
            onTriggered: row.stepModel.forget(row.entry.path)
        }
    }
}
