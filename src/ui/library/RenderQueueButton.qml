import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The capsule that sums up the render jobs and opens the export queue below itself.
Item {
    id: button
    // Null until the window's services are ready.
    property RenderQueueModel queue
    property bool isOpen: false
    visible: queue !== null && queue.visible
    implicitWidth: visible && capsuleLoader.item ? capsuleLoader.item.width : 0
    width: implicitWidth
    implicitHeight: 28

    Loader {
        id: capsuleLoader
        active: button.queue !== null
        sourceComponent: labelComponent
    }

    Component {
        id: labelComponent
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
                    visible: ["rendering", "installing", "preparing"].indexOf(button.queue.labelKind) >= 0
                    anchors.verticalCenter: parent.verticalCenter
                    hasFraction: button.queue.labelHasFraction
                    fraction: button.queue.labelFraction
                }
                Text {
                    visible: ["waiting", "done", "failed"].indexOf(button.queue.labelKind) >= 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: button.queue.labelKind === "waiting" ? "\u25F7" : button.queue.labelKind === "done" ? "\u2714" : "!"
                    font.pixelSize: 12
                    font.bold: true
                    color: button.queue.labelKind === "waiting" ? Darkroom.textSecondary
                         : button.queue.labelKind === "done" ? Darkroom.green : Darkroom.coral
                }
                Text {
                    objectName: "queueLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: button.queue.labelText
                    font.family: "monospace"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.85)
                }
                Text {
                    visible: button.queue.labelExtra !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: button.queue.labelExtra
                    font.family: "monospace"
                    font.pixelSize: 11
                    color: Darkroom.textTertiary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u2304"
                    font.pixelSize: 8
                    font.bold: true
                    color: Darkroom.textTertiary
                }
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                onClicked: button.isOpen = !button.isOpen
            }
            ToolTip.visible: area.containsMouse && !button.isOpen
            ToolTip.text: button.queue.title("header")
        }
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
        closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
        onClosed: button.isOpen = false
        background: Rectangle { color: Darkroom.panel; radius: 10; border.width: 1; border.color: Darkroom.hairline }
        contentItem: Loader {
            active: button.isOpen && button.queue !== null
            width: 340
            sourceComponent: RenderQueuePopover { queue: button.queue }
        }
    }
}
