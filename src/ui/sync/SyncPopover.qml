import QtQuick
import QtQuick.Controls.impl
import Pelko.Core
import Pelko.Ui

// The sync popover, 300 wide: the sharing switch and what a phone may do, the paired phones
// with a confirmed removal, or a phone's pairing request with the code to compare.
Item {
    id: root
    required property SyncServer server
    property string locale: ""
    objectName: "syncPopover"
    implicitWidth: 300
    implicitHeight: column.implicitHeight + 28
    width: implicitWidth
    height: implicitHeight

    readonly property SyncPopoverModel model: content
    SyncPopoverModel {
        id: content
        server: root.server
        Component.onCompleted: if (root.locale !== "") content.locale = root.locale
    }
    readonly property color tint: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.06)

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Darkroom.raised
        border.width: 1
        border.color: Darkroom.hairline
    }

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10

        // Header of every screen but a request.
        Item {
            visible: content.state !== "request"
            width: parent.width
            height: Math.max(heading.implicitHeight, toggle.implicitHeight)
            Column {
                id: heading
                anchors.left: parent.left
                anchors.right: toggle.left
                anchors.rightMargin: 10
                spacing: 2
                Text {
                    text: content.title
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Darkroom.text
                }
                Text {
                    objectName: "syncSubtitle"
                    width: parent.width
                    text: content.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 11
                    color: Darkroom.textTertiary
                }
            }
            MiniSwitch {
                id: toggle
                objectName: "syncSwitch"
                anchors.right: parent.right
                anchors.top: parent.top
                checked: content.switchOn
                onToggled: {
                    content.setEnabled(checked)
                    checked = Qt.binding(() => content.switchOn)
                }
            }
        }

        // Waiting: how a phone connects.
        Rectangle {
            visible: content.state === "waiting"
            width: parent.width
            height: instruction.implicitHeight + 16
            radius: 7
            color: root.tint
            Column {
                id: instruction
                x: 10
                y: 8
                width: parent.width - 20
                spacing: 3
                Text {
                    width: parent.width
                    text: content.instructionTitle
                    wrapMode: Text.Wrap
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Darkroom.text
                }
                Text {
                    width: parent.width
                    text: content.instructionDetail
                    wrapMode: Text.Wrap
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 11
                    color: Darkroom.textTertiary
                }
            }
        }

        // Blocked: the system denies the local network.
        Rectangle {
            visible: content.state === "blocked"
            width: parent.width
            height: blockedBox.implicitHeight + 20
            radius: 7
            color: root.tint
            Column {
                id: blockedBox
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 6
                Row {
                    spacing: 8
                    IconImage {
                        anchors.verticalCenter: parent.verticalCenter
                        source: Icons.source("exclamationmark.triangle")
                        sourceSize.width: 12
                        sourceSize.height: 12
                        color: Darkroom.coral
                    }
                    Text {
                        text: content.blockedTitle
                        font.family: Darkroom.uiFontFamily
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Darkroom.text
                    }
                }
                Text {
                    width: parent.width
                    text: content.blockedDetail
                    wrapMode: Text.Wrap
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 11
                    color: Darkroom.textTertiary
                }
                Item {
                    width: parent.width
                    height: 28
                    QuietButton {
                        anchors.right: parent.right
                        buttonHeight: 28
                        text: content.openSettingsTitle
                        onClicked: content.openSettings()
                    }
                }
            }
        }

        // Devices: one row per phone, a rule between rows.
        Rectangle {
            objectName: "syncDeviceList"
            visible: content.state === "devices"
            width: parent.width
            height: rows.implicitHeight
            radius: 7
            color: Darkroom.panel
            border.width: 1
            border.color: Darkroom.hairline
            clip: true
            Column {
                id: rows
                width: parent.width
                Repeater {
                    id: entries
                    model: content.devices
                    delegate: SyncDeviceRow {}
                    // Set from here: the row's own scope sees none of the popover's ids.
                    onItemAdded: (index, item) => {
                        const row = item as SyncDeviceRow
                        row.page = content
                        row.tint = Qt.binding(() => root.tint)
                        row.last = Qt.binding(() => row.index === entries.count - 1)
                    }
                }
            }
        }

        // Request: a phone asks to pair; the same four digits must show on both screens.
        Column {
            visible: content.state === "request"
            width: parent.width
            spacing: 10
            Column {
                width: parent.width
                spacing: 2
                Text {
                    objectName: "syncRequestTitle"
                    width: parent.width
                    text: content.requestTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Darkroom.text
                }
                Text {
                    width: parent.width
                    text: content.requestHint
                    wrapMode: Text.Wrap
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 11
                    color: Darkroom.textTertiary
                }
            }
            Rectangle {
                width: parent.width
                height: code.implicitHeight + 16
                radius: 8
                color: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.10)
                Text {
                    id: code
                    objectName: "syncRequestCode"
                    anchors.centerIn: parent
                    text: content.requestCode
                    font.family: Darkroom.monoFontFamily
                    font.pixelSize: 28
                    font.weight: Font.Medium
                    color: Darkroom.amberSoft
                }
            }
            Text {
                width: parent.width
                text: content.requestNote
                wrapMode: Text.Wrap
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 11
                color: Darkroom.textTertiary
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                QuietButton {
                    objectName: "syncRefuse"
                    buttonHeight: 28
                    text: content.refuseTitle
                    onClicked: content.answer(false)
                }
                AmberButton {
                    objectName: "syncAllow"
                    buttonHeight: 28
                    text: content.allowTitle
                    onClicked: content.answer(true)
                }
            }
        }

        // The note under off, waiting and the devices.
        Text {
            visible: content.state === "off" || content.state === "waiting" || content.state === "devices"
            width: parent.width
            text: content.note
            wrapMode: Text.Wrap
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 11
            color: Darkroom.textTertiary
        }
    }
}
