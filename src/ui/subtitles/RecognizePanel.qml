import QtQuick
import QtQuick.Layouts
import Pelko.Ui

// The recognition panels under "识别原文" and under the original row: the spoken language,
// the speech model and smart line breaks (Whisper models only), and for a redo whether the
// translations are made again. The popover holds the values; every change goes back to it.
RedoPanel {
    id: panel
    objectName: "recognizePanel"
    required property SubtitlePopover popover
    required property string key
    readonly property var fields: popover.panel
    title: fields.title || ""
    note: fields.note || ""
    confirmTitle: fields.confirmTitle || ""
    canConfirm: fields.canConfirm !== false
    onCancelled: popover.collapse()
    onConfirmed: popover.confirmPanel()

    RecognizeFields {
        Layout.fillWidth: true
        popover: panel.popover
    }
    OptionRow {
        objectName: "retranslateRow"
        visible: !!panel.fields.showsRetranslate
        Layout.fillWidth: true
        label: panel.fields.retranslateLabel || ""
        MiniSwitch {
            checked: !!panel.fields.retranslate
            onToggled: panel.popover.setPanelValue("retranslate", checked)
        }
    }
}
