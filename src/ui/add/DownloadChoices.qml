pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The download step's own choices: save or play online, then the quality or the online note.
Column {
    id: choices
    required property DownloadSheetModel model
    readonly property var view: model.view
    spacing: 8
    Row {
        width: parent.width
        spacing: SheetMetrics.tileSpacing
        ChoiceTile {
            objectName: "saveTile"
            width: SheetMetrics.tileWidth(parent.width, 2)
            text: choices.view.saveTitle || ""
            caption: choices.view.saveCaption || ""
            selected: !choices.view.onlineMode
            onClicked: choices.model.choosePlayback(false)
        }
        ChoiceTile {
            objectName: "onlineTile"
            width: SheetMetrics.tileWidth(parent.width, 2)
            enabled: choices.view.onlineEnabled || false
            text: choices.view.onlineTitle || ""
            caption: choices.view.onlineCaption || ""
            selected: choices.view.onlineMode || false
            onClicked: choices.model.choosePlayback(true)
        }
    }
    Label {
        objectName: "onlineNote"
        visible: choices.view.onlineMode || false
        width: parent.width
        wrapMode: Text.Wrap
        text: choices.view.onlineNote || ""
        font.pixelSize: 11
        color: Darkroom.textTertiary
    }
    Row {
        id: qualityRow
        visible: !choices.view.onlineMode
        width: parent.width
        spacing: SheetMetrics.tileSpacing
        Repeater {
            model: choices.view.qualities || []
            ChoiceTile {
                required property var modelData
                required property int index
                objectName: "quality-" + index
                width: SheetMetrics.tileWidth(qualityRow.width, 4)
                text: modelData.title
                caption: modelData.caption
                selected: modelData.selected
                onClicked: choices.model.chooseQuality(index)
            }
        }
    }
}
