import QtQuick
import QtQuick.Layouts
import Pelko.Ui

// The three choices of a recognition: the language spoken in the video, the speech model, and
// smart line breaks, offered only for Whisper models.
ColumnLayout {
    id: fieldsColumn
    required property SubtitlePopover popover
    readonly property var fields: popover.panel
    spacing: 0

    OptionRow {
        Layout.fillWidth: true
        label: fieldsColumn.fields.spokenLanguageLabel || ""
        PopupField {
            objectName: "spokenLanguageField"
            model: fieldsColumn.fields.spokenLanguages || []
            textRole: "label"
            valueRole: "value"
            selection: fieldsColumn.fields.spokenLanguage
            onChosen: (value) => fieldsColumn.popover.setPanelValue("spokenLanguage", value)
        }
    }
    OptionRow {
        Layout.fillWidth: true
        label: fieldsColumn.fields.modelLabel || ""
        PopupField {
            objectName: "speechModelField"
            model: fieldsColumn.fields.speechModels || []
            textRole: "label"
            valueRole: "value"
            selection: fieldsColumn.fields.model
            onChosen: (value) => fieldsColumn.popover.setPanelValue("model", value)
        }
    }
    OptionRow {
        objectName: "lineBreaksRow"
        visible: !!fieldsColumn.fields.showsLineBreaks
        Layout.fillWidth: true
        label: fieldsColumn.fields.lineBreaksLabel || ""
        showsInfo: true
        infoLabel: fieldsColumn.fields.lineBreaksInfoLabel || ""
        onInfoRequested: fieldsColumn.popover.showLineBreaksInfo()
        MiniSwitch {
            checked: !!fieldsColumn.fields.smartLineBreaks
            onToggled: fieldsColumn.popover.setPanelValue("smartLineBreaks", checked)
        }
    }
}
