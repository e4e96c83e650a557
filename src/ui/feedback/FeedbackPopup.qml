import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// The feedback form in a popup beside what opened it; made afresh for every opening.
Popup {
    id: popup
    property FeedbackForm form: null
    objectName: "feedbackPopup"
    padding: 0
    margins: 8
    focus: true
    modal: false
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: null
    contentItem: Loader {
        id: content
        active: popup.form !== null
        sourceComponent: FeedbackPopover {
            form: popup.form
        }
    }
    onOpened: {
        if (content.item)
            content.item.present()
    }
    // The form's own close (cancel, the thank-you's timeout, the mail fallback).
    Connections {
        target: popup.form
        function onCloseRequested() { popup.close() }
    }
    onClosed: form = null

    function show(form) {
        popup.form = form
        popup.open()
    }
}
