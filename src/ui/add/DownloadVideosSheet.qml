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

    Repeater {
        model: sheet.view.rows || []
        StepRow {
            required property var modelData
            width: sheet.bodyWidth
            row: modelData
            model: sheet.model
        }
    }
}
