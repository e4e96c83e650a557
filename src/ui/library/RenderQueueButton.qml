import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// The capsule that sums up the render jobs and opens the export queue below itself.
Item {
    id: button
    // Null until the window's services are ready.
    property RenderQueueModel queue
    property bool isOpen: false
    readonly property string kind: queue ? queue.labelKind : "hidden"
    readonly property string text: queue ? queue.labelText : ""
    readonly property string extra: queue ? queue.labelExtra : ""
    readonly property string tip: queue ? queue.title("header") : ""
    visible: queue !== null && queue.visible
    implicitWidth: visible ? capsule.width : 0
    width: implicitWidth
    implicitHeight: 28

    Rectangle {
        id: capsule
        height: 28
        width: label.implicitWidth + 19
        radius: 14
        color: button.isOpen ? Darkroom.hairline : Darkroom.raised
        border.width: 1
        border.color: Darkroom.hairline

        Row {
            id: label
            x: 9
            anchors.verticalCenter: parent.verticalCenter
            spacing: 7
            ProgressRing {
                visible: button.kind === "rendering" || button.kind === "installing" || button.kind === "preparing"
                anchors.verticalCenter: parent.verticalCenter
                hasFraction: button.queue ? button.queue.labelHasFraction : false
                fraction: button.queue ? button.queue.labelFraction : 0
            }
            IconImage {
                objectName: "queueMark"
                visible: button.kind === "waiting" || button.kind === "done" || button.kind === "failed"
                anchors.verticalCenter: parent.verticalCenter
                source: Icons.source(button.kind === "waiting" ? "clock" : button.kind === "done"
                                     ? "checkmark.circle.fill" : "exclamationmark.circle.fill")
                sourceSize.width: button.kind === "waiting" ? 11 : 12
                sourceSize.height: button.kind === "waiting" ? 11 : 12
                color: button.kind === "waiting" ? Darkroom.textSecondary
                     : button.kind === "done" ? Darkroom.green : Darkroom.coral
            }
            Text {
                objectName: "queueLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font.family: Darkroom.monoFontFamily
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.85)
            }
            Text {
                visible: button.extra !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: button.extra
                font.family: Darkroom.monoFontFamily
                font.pixelSize: 11
                color: Darkroom.textTertiary
            }
            IconImage {
                anchors.verticalCenter: parent.verticalCenter
                source: Icons.source("chevron.down")
                sourceSize.width: 8
                sourceSize.height: 8
                color: Darkroom.textTertiary
            }
        }
        FocusButton {
            id: area
            objectName: "queueCapsule"
            anchors.fill: parent
            ringRadius: 14
            text: button.text
            onClicked: button.isOpen = !button.isOpen
        }
        ToolTip.visible: area.hovered && !button.isOpen
        ToolTip.text: button.tip
    }

    Popup {
        id: popup
        objectName: "queuePopup"
        y: button.height + 6
        x: button.width - width
        padding: 0
        width: 340
        height: contentItem.implicitHeight
        visible: button.isOpen
        // Opened from the keys or the pointer, Tab walks its rows' buttons; Escape closes it.
        focus: true
        closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
        onClosed: button.isOpen = false
        background: Rectangle { color: Darkroom.panel; radius: 10; border.width: 1; border.color: Darkroom.hairline }
        contentItem: RenderQueuePopover { objectName: "queuePopover"; queue: button.queue }
    }
}
