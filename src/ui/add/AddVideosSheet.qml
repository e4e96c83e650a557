import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The frame of the dialogs that add videos: title and one-line summary, the dialog's content
// (the step rail), then cancel and confirm. Return confirms, Escape cancels. The content
// scrolls where the window is too low for all of it.
Popup {
    id: sheet
    property string title
    property string summary
    property string confirmTitle
    property string cancelTitle
    // Opened and closed by the dialog's model.
    property bool shown: false
    default property alias content: body.data
    readonly property real bodyWidth: body.width
    signal confirmed()
    signal cancelled()

    focus: true
    modal: true
    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: SheetMetrics.width
    padding: SheetMetrics.padding
    // Escape, or any other way the popup closes while it is wanted, cancels.
    onClosed: if (sheet.shown) sheet.cancelled()
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    background: Rectangle {
        objectName: sheet.objectName + "SheetFrame"
        radius: 12
        color: Darkroom.panel
        border.width: 1
        border.color: Darkroom.hairline
    }

    Column {
        width: sheet.availableWidth
        spacing: SheetMetrics.spacing
        Column {
            id: header
            width: parent.width
            spacing: SheetMetrics.headerSpacing
            Label {
                objectName: sheet.objectName + "Title"
                width: parent.width
                text: sheet.title
                elide: Text.ElideRight
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Darkroom.text
            }
            Label {
                objectName: sheet.objectName + "Summary"
                width: parent.width
                text: sheet.summary
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: 12
                color: Darkroom.textSecondary
            }
        }

        Flickable {
            id: scroll
            width: parent.width
            // The room is the window's, whatever item the sheet was made in.
            height: SheetMetrics.bodyHeight(body.implicitHeight, sheet.Overlay.overlay ? sheet.Overlay.overlay.height : 600,
                                            header.height, buttons.height)
            contentHeight: body.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            readonly property bool scrolls: contentHeight > height
            ScrollBar.vertical: ScrollBar { policy: scroll.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            // A control of the rail that takes the keys scrolls into sight.
            readonly property Item keyItem: Window.activeFocusItem
            onKeyItemChanged: {
                for (let up = keyItem; up; up = up.parent) {
                    if (up === body) {
                        contentY = SheetMetrics.revealedContentY(contentY, height, contentHeight,
                                                                 keyItem.mapToItem(body, 0, 0).y, keyItem.height)
                        return
                    }
                }
            }
            Column {
                id: body
                width: scroll.width - (scroll.scrolls ? 10 : 0)
            }
        }

        Row {
            id: buttons
            anchors.right: parent.right
            spacing: SheetMetrics.buttonSpacing
            QuietButton {
                objectName: sheet.objectName + "Cancel"
                buttonHeight: SheetMetrics.buttonHeight
                text: sheet.cancelTitle
                onClicked: sheet.cancelled()
            }
            AmberButton {
                objectName: sheet.objectName + "Confirm"
                buttonHeight: SheetMetrics.buttonHeight
                text: sheet.confirmTitle
                onClicked: sheet.confirmed()
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.visible
        onActivated: sheet.confirmed()
    }
}
