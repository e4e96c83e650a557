import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The shield in the address field: whether ads and trackers are blocked on this page; a click
// opens the popover below it with the site switch and the filter lists.
AbstractButton {
    id: root
    required property BlockerPopoverModel blocker
    objectName: "blockerButton"
    implicitWidth: 18
    implicitHeight: 18
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    ToolTip.visible: hovered && !popover.visible
    ToolTip.delay: 600
    ToolTip.text: blocker.texts[BlockerPopoverModel.Title]
    onClicked: blocker.isOpen = !blocker.isOpen

    contentItem: Item {
        Image {
            anchors.centerIn: parent
            width: 10
            height: 10
            source: Icons.source(root.blocker.shieldSymbol)
            sourceSize.width: 20
            sourceSize.height: 20
            opacity: root.blocker.isShieldActive ? 0.75 : 0.4
        }
    }
    background: Item {
        FocusRing { shown: root.visualFocus; shapeRadius: height / 2; outset: 2 }
    }

    Popup {
        id: popover
        objectName: "blockerPopover"
        visible: root.blocker.isOpen
        onClosed: root.blocker.isOpen = false
        x: Math.round((root.width - width) / 2)
        y: root.height + 10
        padding: 0
        margins: 8
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle {
            color: Darkroom.raised
            radius: 8
            border.width: 1
            border.color: Darkroom.hairline
        }
        contentItem: BlockerPopoverContent {
            title: root.blocker.texts[BlockerPopoverModel.Title]
            subtitle: root.blocker.subtitle
            isOnForSite: root.blocker.isOnForSite
            lists: root.blocker.lists
            showsFirstDownloadNote: root.blocker.showsFirstDownloadNote
            firstDownloadNote: root.blocker.texts[BlockerPopoverModel.FirstDownloadNote]
            updateLine: root.blocker.updateLine
            isUpdating: root.blocker.isUpdating
            updateTitle: root.blocker.texts[BlockerPopoverModel.UpdateNow]
            retryTitle: root.blocker.texts[BlockerPopoverModel.Retry]
            credit: root.blocker.texts[BlockerPopoverModel.Credit]
            onBlockingRequested: on => root.blocker.setBlocking(on)
            onEnabledRequested: (id, on) => root.blocker.setEnabled(id, on)
            onRetryRequested: id => root.blocker.retry(id)
            onUpdateRequested: root.blocker.update()
        }
    }
}
