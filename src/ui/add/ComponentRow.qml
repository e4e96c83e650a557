import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// One tool of the components step: symbol, title over caption (or the failure in coral), and
// its live status on the right: size, progress, ready, a check, or feedback and retry.
Item {
    id: row
    // {tool, systemImage, title, caption, failure, status, progress, statusText}
    required property var entry
    required property ComponentsStepModel stepModel
    readonly property var texts: stepModel.view
    implicitHeight: 56

    Item {
        id: symbol
        width: 24
        height: 24
        anchors.verticalCenter: parent.verticalCenter
        IconImage {
            anchors.centerIn: parent
            source: Icons.source(row.entry.systemImage)
            sourceSize.width: 16
            sourceSize.height: 16
            color: Darkroom.textSecondary
        }
    }
    Column {
        anchors.left: symbol.right
        anchors.leftMargin: 14
        anchors.right: status.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Label {
            objectName: "componentTitle"
            width: parent.width
            text: row.entry.title
            elide: Text.ElideRight
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Darkroom.text
        }
        Label {
            id: caption
            objectName: "componentCaption"
            width: parent.width
            text: row.entry.failure !== "" ? row.entry.failure : row.entry.caption
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.pixelSize: 12
            color: row.entry.failure !== "" ? Darkroom.coral : Darkroom.textSecondary
            HoverHandler { id: captionHover }
            ToolTip.visible: captionHover.hovered && row.entry.failure !== ""
            ToolTip.text: row.entry.failure
        }
    }
    Row {
        id: status
        objectName: "componentStatus"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        readonly property string kind: row.entry.status

        Label {
            visible: status.kind === "size"
            anchors.verticalCenter: parent.verticalCenter
            text: row.entry.statusText
            font.pixelSize: 12
            font.family: "monospace"
            color: Darkroom.textTertiary
        }
        SteppedBusyIndicator {
            objectName: "componentSpinner"
            visible: status.kind === "checking" || (status.kind === "progress" && row.entry.progress === undefined)
            running: visible
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 16
            implicitHeight: 16
            padding: 0
        }
        ProgressBar {
            visible: status.kind === "progress" && row.entry.progress !== undefined
            anchors.verticalCenter: parent.verticalCenter
            width: 90
            value: row.entry.progress !== undefined ? row.entry.progress : 0
            background: Rectangle { implicitHeight: 4; radius: 2; color: Darkroom.hairline }
            contentItem: Item {
                implicitHeight: 4
                Rectangle {
                    width: parent.width * (row.entry.progress !== undefined ? row.entry.progress : 0)
                    height: parent.height
                    radius: 2
                    color: Darkroom.amber
                }
            }
        }
        Label {
            visible: status.kind === "progress" && row.entry.progress !== undefined
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            horizontalAlignment: Text.AlignRight
            text: row.entry.statusText
            font.pixelSize: 12
            font.family: "monospace"
            color: Darkroom.textSecondary
        }
        FocusButton {
            objectName: "componentFeedback"
            visible: status.kind === "failed"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: feedbackText.implicitWidth
            implicitHeight: feedbackText.implicitHeight
            ringRadius: 3
            text: feedbackText.text
            onClicked: row.stepModel.reportFailure(row.entry.tool)
            Label {
                id: feedbackText
                text: row.texts.feedbackTitle || ""
                font.pixelSize: 11
                font.underline: feedbackHover.hovered
                color: Darkroom.textSecondary
            }
            HoverHandler { id: feedbackHover; cursorShape: Qt.PointingHandCursor }
        }
        QuietButton {
            objectName: "componentRetry"
            visible: status.kind === "failed"
            anchors.verticalCenter: parent.verticalCenter
            buttonHeight: 24
            text: row.texts.retryTitle || ""
            onClicked: row.stepModel.retry(row.entry.tool)
        }
        Row {
            objectName: "componentReady"
            visible: status.kind === "ready"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            IconImage {
                anchors.verticalCenter: parent.verticalCenter
                source: Icons.source("checkmark")
                sourceSize.width: 12
                sourceSize.height: 12
                color: Darkroom.green
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: row.entry.statusText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Darkroom.green
            }
        }
    }
}
