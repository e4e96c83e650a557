pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The import sheet: copy the files into the library or link them where they lie, and the
// subtitle steps that follow the import.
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
    padding: 20
    onClosed: if (sheet.model.visible) sheet.model.cancel()
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    background: Rectangle {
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
                objectName: "importTitle"
                width: parent.width
                text: sheet.model.title
                elide: Text.ElideRight
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Darkroom.text
            }
            Label {
                objectName: "importSummary"
                width: parent.width
                visible: text !== ""
                text: sheet.model.summary
                elide: Text.ElideMiddle
                font.pixelSize: 12
                color: Darkroom.textSecondary
            }
        }

        // The rail: the import with its two tiles, then the subtitle steps. It scrolls when the
        // window is too low for all of it.
        Flickable {
            id: railScroll
            objectName: "importRail"
            visible: sheet.model.rail.rows.length > 0
            width: parent.width
            height: Math.min(railRows.implicitHeight,
                             (sheet.parent ? sheet.parent.height : 600) - 2 * sheet.padding - 160)
            contentHeight: railRows.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: railScroll.contentHeight > railScroll.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            // A control of the rail that takes the keys scrolls into sight.
            readonly property Item keyItem: Window.activeFocusItem
            onKeyItemChanged: {
                for (let up = keyItem; up; up = up.parent) {
                    if (up === railRows) {
                        contentY = SheetMetrics.revealedContentY(contentY, height, contentHeight,
                                                                 keyItem.mapToItem(railRows, 0, 0).y, keyItem.height)
                        return
                    }
                }
            }
            Column {
                id: railRows
                width: railScroll.width - (railScroll.contentHeight > railScroll.height ? 10 : 0)
                // By count (the rail's three rows stay), so that the tiles stay in their row.
                Repeater {
                    model: sheet.model.rail.rows.length
                    StepRow {
                        required property int index
                        width: railRows.width
                        row: sheet.model.rail.rows[index]
                        rail: sheet.model.rail
                        ownStepItem: choices
                    }
                }
            }
        }

        // The tiles live in the import's row of the rail; without a rail (no tools or models
        // given) they stand here alone.
        Item {
            width: parent.width
            height: railScroll.visible ? 0 : choices.implicitHeight
            visible: !railScroll.visible
            Column {
                id: choices
                width: parent.width
                spacing: 10
                Row {
                    width: parent.width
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
                    width: parent.width
                    text: sheet.model.hint
                    wrapMode: Text.Wrap
                    font.pixelSize: 11
                    color: Darkroom.textTertiary
                }
            }
        }

        Row {
            anchors.right: parent.right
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

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.visible
        onActivated: sheet.model.confirm()
    }
}
