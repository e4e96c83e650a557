import QtQuick
import Pelko.Ui

// A failed row's card in the subtitle popover: ignoring removes the job, retrying starts it
// again; both close the card.
FailureDetails {
    id: card
    required property SubtitlePopover popover
    required property string key
    readonly property var fields: popover.panel
    title: fields.title || ""
    detail: fields.detail || ""
    isOriginal: !!fields.isOriginal
    onDismissRequested: popover.dismissRow(key)
    onRetryRequested: popover.retryRow(key)
    onFeedbackRequested: popover.requestFeedback(key)
}
