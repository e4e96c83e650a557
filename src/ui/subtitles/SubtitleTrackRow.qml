pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Pelko.Ui

// One track row of the subtitle popover with its inline panel below it: the failure card of
// a failed job, or the panel that redoes the track, while the popover holds the row's token.
ColumnLayout {
    id: item
    required property SubtitlePopover popover
    required property var row
    spacing: 0
    objectName: "trackRow-" + (row.token || "")

    SourceTrackRow {
        objectName: "sourceTrackRow-" + (item.row.token || "")
        Layout.fillWidth: true
        badge: item.row.badge || ""
        title: item.row.title || ""
        isOn: !!item.row.isOn
        canRedo: !!item.row.canRedo
        canReveal: !!item.row.hasTrack
        canDelete: !!item.row.hasTrack
        hasTrack: !!item.row.hasTrack
        statusKind: item.row.statusIndex || 0
        statusText: item.row.statusText || ""
        hasFraction: !!item.row.hasFraction
        fraction: item.row.fraction || 0
        hasStatusAction: !!item.row.hasAction
        actionTitle: item.row.actionTitle || ""
        actionSymbol: item.row.actionSymbol || ""
        hasBilingual: !!item.row.hasBilingual
        bilingualOn: !!item.row.bilingualOn
        originalName: item.row.bilingualOriginalName || ""
        onClicked: item.popover.activateRow(item.row.token)
        onRedoRequested: item.popover.toggleExpanded(item.row.token)
        onRevealRequested: item.popover.revealRow(item.row.token)
        onDeleteRequested: item.popover.deleteRow(item.row.token)
        onStopRequested: item.popover.stopRow(item.row.token)
        onStatusActionTriggered: item.popover.performRowAction(item.row.token)
        onBilingualToggled: item.popover.toggleBilingual()
    }
    SubtitlePanel {
        Layout.fillWidth: true
        popover: item.popover
        key: item.row.token || ""
        rowPanel: item.row.panel || ""
    }
}
