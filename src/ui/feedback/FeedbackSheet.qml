import QtQuick
import Pelko.Core
import Pelko.Ui

// The feedback form over the whole window while the center holds a report (from an alert, a
// settings action or the sidebar); closing it lets the next waiting report in.
Item {
    id: sheet
    objectName: "feedbackSheet"
    property FeedbackForm form: null
    visible: form !== null

    // What had the keys before the form came; they go back there when the last form closes.
    property Item keysBefore: null

    // A fresh form for every report, its editor focused.
    function refresh() {
        const wasShown = sheet.form !== null
        content.source = ""
        sheet.form = FeedbackCenter.hasPending ? FeedbackCenter.makePendingForm() : null
        if (sheet.form !== null) {
            if (!wasShown)
                sheet.keysBefore = sheet.Window.activeFocusItem
            content.setSource("FeedbackPopover.qml", { form: sheet.form })
        } else if (wasShown && sheet.keysBefore !== null) {
            sheet.keysBefore.forceActiveFocus()
            sheet.keysBefore = null
        }
    }
    Component.onCompleted: refresh()
    Connections {
        target: FeedbackCenter
        function onPendingChanged() { sheet.refresh() }
    }
    Connections {
        target: sheet.form
        function onCloseRequested() { FeedbackCenter.dismiss() }
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
    }
    // Nothing behind the sheet takes clicks or the wheel while it is shown.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }
    Loader {
        id: content
        anchors.centerIn: parent
        onLoaded: (content.item as FeedbackPopover).present()
    }
}
