import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The import sheet: copy the files into the library or link them where they lie.
Popup {
    id: sheet
    required property ImportSheetModel model
    objectName: "importSheet"
    focus: true
    modal: true
    // Opened and closed by the model; Escape closes it as a cancel.
    readonly property bool wanted: model.visible
    onWantedChanged: wanted ? open() : close()
    Component.onCompleted: if (wanted) open()
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: 460
    padding: 0
    onClosed: if (sheet.model.visible) sheet.model.cancel()
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    background: Rectangle {
        radius: 12
        color: Darkroom.panel
        border.width: 1
        border.color: Darkroom.hairline
    }

    contentItem: Column {
        spacing: 0
        Column {
            width: parent.width
            padding: 20
            spacing: 4
            Label {
                objectName: "importTitle"
                width: parent.width - 40
                text: sheet.model.title
                elide: Text.ElideRight
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Darkroom.text
            }
            Label {
                objectName: "importSummary"
                width: parent.width - 40
                visible: text !== ""
                text: sheet.model.summary
                elide: Text.ElideMiddle
                font.pixelSize: 12
                color: Darkroom.textSecondary
            }
        }
        Column {
            width: parent.width
            leftPadding: 20
            rightPadding: 20
            bottomPadding: 18
            spacing: 10
            Row {
                width: parent.width - 40
                spacing: 6
                ImportChoiceTile {
                    objectName: "copyTile"
                    width: (parent.width - 6) / 2
                    title: sheet.model.copyTitle
                    caption: sheet.model.copyCaption
                    selected: !sheet.model.linkMode
                    onChosen: sheet.model.linkMode = false
                }
                ImportChoiceTile {
                    objectName: "linkTile"
                    width: (parent.width - 6) / 2
                    title: sheet.model.linkTitle
                    caption: sheet.model.linkCaption
                    selected: sheet.model.linkMode
                    onChosen: sheet.model.linkMode = true
                }
            }
            Label {
                width: parent.width - 40
                text: sheet.model.hint
                wrapMode: Text.Wrap
                font.pixelSize: 11
                color: Darkroom.textTertiary
            }
        }
        Rectangle { width: parent.width; height: 1; color: Darkroom.hairline }
        Item {
            width: parent.width
            height: 56
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                LibraryButton {
                    objectName: "importCancel"
                    capsuleHeight: 28
                    text: sheet.model.cancelTitle
                    onClicked: sheet.model.cancel()
                }
                LibraryButton {
                    objectName: "importConfirm"
                    capsuleHeight: 28
                    amber: true
                    text: sheet.model.confirmTitle
                    onClicked: sheet.model.confirm()
                }
            }
        }
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.visible
        onActivated: sheet.model.confirm()
    }
}
