import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// The sync link: the sharing state in one line; a click opens the popover to its right, and a
// phone asking to pair opens it by itself.
Item {
    id: link
    required property SyncServer server
    property LibraryService library: null
    objectName: "syncLink"
    implicitWidth: 200
    implicitHeight: 28

    readonly property SyncLinkModel model: state
    SyncLinkModel {
        id: state
        server: link.server
    }

    SyncLinkRow {
        anchors.fill: parent
        title: state.title
        statusText: state.statusText
        dotColor: state.dotColor
        statusColor: state.statusColor
        highlighted: state.isHighlighted
    }
    HoverHandler { onHoveredChanged: state.isHovering = hovered }
    TapHandler { onTapped: state.toggle() }

    Connections {
        target: state
        function onOpenChanged() {
            if (state.isOpen)
                popup.open()
            else
                popup.close()
        }
    }

    Popup {
        id: popup
        objectName: "syncPopup"
        x: link.width + 8
        y: Math.round((link.height - height) / 2)
        padding: 0
        margins: 8
        // Takes the keys while open, so Escape closes it.
        focus: true
        background: null
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: state.isOpen = false
        contentItem: SyncPopover {
            server: link.server
        }
    }
}
