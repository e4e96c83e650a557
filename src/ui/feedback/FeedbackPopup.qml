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
    // No id inside: an id would make the deferred content item immediate.
    contentItem: Loader {}
    readonly property Loader content: contentItem as Loader
    onOpened: {
        if (content.item)
            (content.item as FeedbackPopover).present()
    }
    // The form's own close (cancel, the thank-you's timeout, the mail fallback).
    Connections {
        target: popup.form
        function onCloseRequested() { popup.close() }
    }
    onClosed: {
        content.source = ""
        form = null
    }

    function show(form) {
        popup.form = form
        content.setSource("FeedbackPopover.qml", { form: form })
        popup.open()
    }
}
