pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// One render job of the queue: thumbnail, title, output name, status line and actions.
Item {
    id: row
    required property var job
    required property RenderQueueModel queue
    implicitHeight: content.implicitHeight + 20
    // The whole row names its job; the action buttons show their own titles instead.
    HoverHandler { id: rowHover }
    ToolTip.visible: rowHover.hovered && !actionHovered
    ToolTip.text: row.job.title
    ToolTip.delay: 500
    property bool actionHovered: false

    Row {
        id: content
        x: 12; y: 10
        width: parent.width - 24
        spacing: 10

        Rectangle {
            width: 64; height: 36; radius: 3
            color: Darkroom.raised
            opacity: row.job.dimmed ? 0.55 : 1
            clip: true
            border.width: 1
            border.color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.08)
            Image {
                anchors.fill: parent
                anchors.margins: 1
                source: row.job.thumbnail
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
        }

        Column {
            width: content.width - 74 - actions.width - 10
            spacing: 4
            Text {
                objectName: "rowTitle"
                width: parent.width
                text: row.job.title
                elide: Text.ElideRight
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Darkroom.text
                opacity: row.job.dimmed ? 0.7 : 1
            }
            Text {
                visible: row.job.fileName !== ""
                width: parent.width
                text: row.job.fileName
                elide: Text.ElideMiddle
                font.family: Darkroom.monoFontFamily
                font.pixelSize: 10
                color: Darkroom.textTertiary
            }
            Item { width: 1; height: 2 }
            // Progress bar, for a render or a component download with a fraction.
            Rectangle {
                visible: row.job.lineKind === "progress"
                width: parent.width; height: 3; radius: 1.5
                color: Darkroom.hairline
                Rectangle {
                    width: parent.width * row.job.fraction
                    height: parent.height; radius: 1.5
                    color: Darkroom.amber
                }
            }
            Row {
                spacing: 6
                width: parent.width
                Rectangle {
                    visible: row.job.lineKind === "completed" || row.job.lineKind === "failed"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6; height: 6; radius: 3
                    color: row.job.lineKind === "failed" ? Darkroom.coral : Darkroom.green
                }
                ProgressRing {
                    visible: row.job.lineKind === "spinner"
                    scale: 0.8
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "rowStatus"
                    width: parent.width - 12
                    text: row.job.lineText
                    wrapMode: Text.Wrap
                    // A failure is read whole, never cut off inside a word.
                    maximumLineCount: row.job.lineKind === "failed" ? 2147483647 : 2
                    elide: row.job.lineKind === "failed" ? Text.ElideNone : Text.ElideRight
                    font.family: row.job.lineKind === "failed" ? Darkroom.uiFontFamily : Darkroom.monoFontFamily
                    font.pixelSize: row.job.lineKind === "failed" ? 11 : 10
                    color: row.job.lineKind === "failed" ? Darkroom.coral
                         : (row.job.lineKind === "progress" || row.job.lineKind === "spinner")
                           ? Darkroom.amberSoft : Darkroom.textSecondary
                }
            }
        }

        Row {
            id: actions
            spacing: 6
            Repeater {
                model: row.job.actions
                delegate: Rectangle {
                    id: actionButton
                    required property var modelData
                    width: 22; height: 22; radius: 11
                    color: Darkroom.raised
                    border.width: 1
                    border.color: Darkroom.hairline
                    opacity: press.down ? 0.6 : 1
                    objectName: "action_" + actionButton.modelData.action
                    IconImage {
                        anchors.centerIn: parent
                        source: Icons.source(actionButton.modelData.icon)
                        sourceSize.width: 11
                        sourceSize.height: 11
                        color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.7)
                    }
                    FocusButton {
                        id: press
                        anchors.fill: parent
                        ringRadius: 11
                        ringOutset: 2
                        text: actionButton.modelData.title
                        onHoveredChanged: row.actionHovered = hovered
                        onClicked: row.queue.act(row.job.id, actionButton.modelData.action)
                    }
                    ToolTip.visible: press.hovered
                    ToolTip.text: actionButton.modelData.title
                }
            }
        }
    }
}
