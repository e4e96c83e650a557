pragma ComponentBehavior: Bound

import QtQuick
import Pelko.Ui

// The download dialog: save or play online, the quality, and the step rail; shown while links
// wait in the navigation.
AddVideosSheet {
    id: sheet
    required property DownloadSheetModel model
    readonly property var view: model.view
    objectName: "download"
    shown: model.visible
    title: view.title || ""
    summary: view.summary || ""
    confirmTitle: view.confirmTitle || ""
    cancelTitle: view.cancelTitle || ""
    onConfirmed: sheet.model.confirm()
    onCancelled: sheet.model.cancel()

    // By count (the rail always has its four rows), so that a change of the rows updates the
    // rows in place and the download choices stay in their row.
    Repeater {
        model: sheet.model.rail.rows.length
        StepRow {
            required property int index
            width: sheet.bodyWidth
            row: sheet.model.rail.rows[index]
            rail: sheet.model.rail
            ownStepItem: downloadChoices
        }
    }

    // Shown inside the download step's row of the rail.
    Item {
        visible: false
        DownloadChoices { id: downloadChoices; model: sheet.model }
    }
}
