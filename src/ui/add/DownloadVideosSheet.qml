pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The download dialog: save or play online, the quality, and the step rail; shown while links
// wait in the navigation.
Popup {
    id: sheet
    required property DownloadSheetModel model
    readonly property var view: model.view
    objectName: "downloadSheet"
    focus: true
    modal: true
    readonly property bool wanted: model.visible
    onWantedChanged: wanted ? open() : close()
    Component.onCompleted: if (wanted) open()
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: 460
    padding: 20
    onClosed: if (sheet.model.visible) sheet.model.cancel()
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    background: Rectangle {
        objectName: "downloadSheetFrame"
        radius: 12
        color: Darkroom.panel
        border.width: 1
        border.color: Darkroom.hairline
    }

    Column {
        width: sheet.availableWidth
        spacing: 18
        Column {
            width: parent.width
            spacing: 4
            Label {
                objectName: "downloadTitle"
                width: parent.width
                text: sheet.view.title || ""
                elide: Text.ElideRight
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Darkroom.text
            }
            Label {
                objectName: "downloadSummary"
                width: parent.width
                text: sheet.view.summary || ""
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: 12
                color: Darkroom.textSecondary
            }
        }

        // The rail scrolls when the window is too low for all of it.
        Flickable {
            id: railScroll
            width: parent.width
            height: Math.min(railRows.implicitHeight,
                             (sheet.parent ? sheet.parent.height : 600) - 2 * sheet.padding - 160)
            contentHeight: railRows.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: railScroll.contentHeight > railScroll.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            Column {
                id: railRows
                width: railScroll.width - (railScroll.contentHeight > railScroll.height ? 10 : 0)
                // By count (the rail always has its four rows), so that a change of the rows
                // updates the rows in place and the download choices stay in their row.
                Repeater {
                    model: sheet.model.rail.rows.length
                    StepRow {
                        required property int index
                        width: railRows.width
                        row: sheet.model.rail.rows[index]
                        rail: sheet.model.rail
                        ownStepItem: downloadChoices
                    }
                }
            }
        }

        // Shown inside the download step's row of the rail.
        Item {
            visible: false
            DownloadChoices { id: downloadChoices; model: sheet.model }
        }

        Row {
            anchors.right: parent.right
            spacing: 8
            LibraryButton {
                objectName: "downloadCancel"
                capsuleHeight: 28
                text: sheet.view.cancelTitle || ""
                onClicked: sheet.model.cancel()
            }
            LibraryButton {
                objectName: "downloadConfirm"
                capsuleHeight: 28
                amber: true
                text: sheet.view.confirmTitle || ""
                onClicked: sheet.model.confirm()
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.visible
        onActivated: sheet.model.confirm()
    }
}
