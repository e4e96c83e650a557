pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The player toolbar's export end: the render queue button just before the export button, and
// the export sheet the button opens over the window.
Row {
    id: controls
    required property PlayerExportModel exports
    spacing: 8

    RenderQueueButton {
        objectName: "playerQueueButton"
        anchors.verticalCenter: parent.verticalCenter
        queue: controls.exports.queue
    }

    AmberButton {
        objectName: "playerExportButton"
        anchors.verticalCenter: parent.verticalCenter
        buttonHeight: 28
        symbol: "square.and.arrow.up"
        text: controls.exports.exportTitle
        enabled: controls.exports.canExport
        ToolTip.visible: hovered
        ToolTip.text: controls.exports.exportTitle
        onClicked: controls.exports.openSheet()
    }

    Popup {
        id: sheetPopup
        objectName: "exportSheetPopup"
        parent: Overlay.overlay
        // Hung below the toolbar, centred across: a choice that makes the sheet shorter or
        // taller grows or shrinks its foot only, so its controls do not move from under the
        // pointer, and it opens where it opened before. It rises only to stay inside the window.
        readonly property real room: parent ? parent.height : 600
        x: Math.round(((parent ? parent.width : 460) - width) / 2)
        y: Math.max(12, Math.min(48, room - height - 12))
        modal: true
        // The sheet takes the keys while it shows: Tab walks its own controls only.
        focus: true
        padding: 0
        visible: controls.exports.sheet !== null
        closePolicy: Popup.NoAutoClose  // Escape and the cancel button go through the sheet
        onClosed: controls.exports.closeSheet()
        width: 460
        height: Math.min(sheetHolder.implicitHeight, (parent ? parent.height : 600) - 24)
        background: Rectangle { color: Darkroom.panel; radius: 10; border.width: 1; border.color: Darkroom.hairline }
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

        Flickable {
            objectName: "exportSheetFrame"
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: sheetHolder.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Column {
                id: sheetHolder
                width: 460
                // One sheet while the model has one; made afresh for every opening.
                Repeater {
                    model: controls.exports.sheet !== null ? [controls.exports.sheet] : []
                    delegate: ExportSheet {
                        required property ExportSheetModel modelData
                        objectName: "playerExportSheet"
                        sheet: modelData
                        radius: 10
                    }
                }
            }
        }
    }
}
