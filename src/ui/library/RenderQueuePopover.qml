pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The export queue: active renders first, then finished ones, with a footer to clear them.
Rectangle {
    id: popover
    // Null until the window's services are ready.
    property RenderQueueModel queue
    readonly property var rows: queue ? queue.rows : []
    readonly property string activeCount: queue ? queue.activeCount : ""
    readonly property bool offersClear: queue ? queue.offersClearFinished : false
    readonly property int duration: Motion.reduced || !queue ? 0 : queue.rowAnimationDuration
    function title(key) { return queue ? queue.title(key) : "" }
    width: 340
    implicitWidth: 340
    implicitHeight: column.implicitHeight
    color: Darkroom.panel

    Column {
        id: column
        width: parent.width

        Item {
            width: parent.width
            height: 12 + header.implicitHeight + 6
            Text {
                id: header
                x: 14; y: 12
                text: popover.title("header")
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Darkroom.text
            }
            Text {
                objectName: "activeCount"
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.baseline: header.baseline
                text: popover.activeCount
                font.family: Darkroom.monoFontFamily
                font.pixelSize: 11
                color: Darkroom.textTertiary
            }
        }

        Item {
            visible: popover.rows.length > 0
            width: parent.width
            height: visible ? list.height : 0
            Rectangle {
                id: list
                x: 8
                width: parent.width - 16
                height: Math.min(420, rowsList.contentHeight)
                radius: 8
                color: Qt.rgba(Darkroom.base.r, Darkroom.base.g, Darkroom.base.b, 0.5)
                border.width: 1
                border.color: Darkroom.hairline
                clip: true
                ListView {
                    id: rowsList
                    objectName: "queueRows"
                    anchors.fill: parent
                    model: popover.queue ? popover.queue.rowModel : null
                    interactive: contentHeight > height
                    boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    // Rows fade in and out and the others slide into place, eased out.
                    add: popover.duration > 0 ? arrive : null
                    remove: popover.duration > 0 ? leave : null
                    displaced: popover.duration > 0 ? slide : null
                    move: popover.duration > 0 ? slide : null
                    Transition {
                        id: arrive
                        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: popover.duration; easing.type: Easing.OutQuad }
                    }
                    Transition {
                        id: leave
                        NumberAnimation { property: "opacity"; to: 0; duration: popover.duration; easing.type: Easing.OutQuad }
                    }
                    Transition {
                        id: slide
                        NumberAnimation { properties: "x,y"; duration: popover.duration; easing.type: Easing.OutQuad }
                    }
                    delegate: Column {
                        id: entry
                        required property var job
                        required property int index
                        width: rowsList.width
                        Rectangle {
                            visible: entry.index > 0
                            x: 12; width: entry.width - 24; height: 1
                            color: Darkroom.hairline
                        }
                        RenderQueueRow {
                            width: entry.width
                            job: entry.job
                            queue: popover.queue
                        }
                    }
                }
            }
        }

        Item {
            visible: popover.rows.length === 0
            width: parent.width
            height: visible ? emptyText.implicitHeight + 48 : 0
            Text {
                id: emptyText
                anchors.centerIn: parent
                text: popover.title("empty")
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                color: Darkroom.textSecondary
            }
        }

        Item {
            width: parent.width
            height: popover.offersClear ? 42 : 8
            Rectangle {
                objectName: "clearFinished"
                visible: popover.offersClear
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                height: 22
                width: clearLabel.implicitWidth + 20
                radius: 6
                color: clearArea.down ? Darkroom.hairline : Darkroom.raised
                border.width: 1
                border.color: Darkroom.hairline
                Text {
                    id: clearLabel
                    anchors.centerIn: parent
                    text: popover.title("clear")
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 11
                    color: Darkroom.text
                }
                FocusButton {
                    id: clearArea
                    anchors.fill: parent
                    ringRadius: 6
                    ringOutset: 2
                    text: clearLabel.text
                    onClicked: if (popover.queue) popover.queue.clearFinished()
                }
            }
        }
    }
}
