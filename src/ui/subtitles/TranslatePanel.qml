import QtQuick
import QtQuick.Layouts
import Pelko.Ui

// The translation panels: under a translated row to translate it again, and under the
// studio's "新的译文" for a language the film lacks. The model picker lists each provider's
// models; the note says whether the redo replaces this version, another, or adds one.
RedoPanel {
    id: panel
    objectName: "translatePanel"
    required property SubtitlePopover popover
    required property string key
    readonly property var fields: popover.panel
    title: fields.title || ""
    note: fields.note || ""
    confirmTitle: fields.confirmTitle || ""
    onCancelled: popover.collapse()
    onConfirmed: popover.confirmPanel()

    OptionRow {
        visible: panel.fields.kind === "newTranslation"
        Layout.fillWidth: true
        label: panel.fields.languageLabel || ""
        PopupField {
            objectName: "languageField"
            model: panel.fields.languages || []
            textRole: "label"
            valueRole: "value"
            selection: panel.fields.language
            onChosen: (value) => panel.popover.setPanelValue("language", value)
        }
    }
    OptionRow {
        Layout.fillWidth: true
        label: panel.fields.modelLabel || ""
        PopupField {
            objectName: "translationModelField"
            model: panel.fields.modelOptions || []
            textRole: "label"
            valueRole: "value"
            selection: panel.fields.choice
            onChosen: (value) => panel.popover.setPanelValue("choice", value)
        }
    }
    OptionRow {
        Layout.fillWidth: true
        label: panel.fields.fullContextLabel || ""
        showsInfo: true
        infoLabel: panel.fields.fullContextInfoLabel || ""
        onInfoRequested: panel.popover.showSmartTranslationInfo()
        MiniSwitch {
            checked: !!panel.fields.fullContext
            onToggled: panel.popover.setPanelValue("fullContext", checked)
        }
    }
}
