pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// One external tool: its badge, name and status line, the action of its state, a small menu
// (own executable, automatic detection, show in the file manager), and while it installs its
// progress, after a failure the message with 反馈.
Column {
    id: row
    // One entry of ExternalToolsSectionModel.rows.
    required property var entry
    required property ExternalToolsSectionModel section
    width: parent ? parent.width : 0
    spacing: 8
    topPadding: 10
    bottomPadding: 10

    Item {
        width: row.width
        height: Math.max(badge.height, labels.implicitHeight, actions.implicitHeight)

        SettingsIcon {
            id: badge
            objectName: "toolBadge"
            anchors.verticalCenter: parent.verticalCenter
            systemImage: row.entry.systemImage
            tint: row.entry.tint
        }
        Column {
            id: labels
            anchors.left: badge.right
            anchors.leftMargin: 12
            anchors.right: actions.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Label {
                objectName: "toolName"
                width: parent.width
                text: row.entry.name
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Darkroom.text
            }
            Label {
                objectName: "toolStatusLine"
                width: parent.width
                text: row.entry.statusLine
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: 11
                color: row.entry.statusColor
                HoverHandler { id: lineHover }
                ToolTip.visible: lineHover.hovered && truncated
                ToolTip.text: text
                ToolTip.delay: 600
            }
        }
        Row {
            id: actions
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            AmberButton {
                objectName: "toolPrimaryAction"
                visible: row.entry.action !== "" && row.entry.actionProminent
                anchors.verticalCenter: parent.verticalCenter
                buttonHeight: 26
                text: row.entry.actionTitle
                onClicked: row.section.act(row.entry.tool)
            }
            QuietButton {
                objectName: "toolAction"
                visible: row.entry.action !== "" && !row.entry.actionProminent
                anchors.verticalCenter: parent.verticalCenter
                buttonHeight: 26
                text: row.entry.actionTitle
                onClicked: row.section.act(row.entry.tool)
            }
            SymbolButton {
                id: menuButton
                objectName: "toolMenuButton"
                width: 26
                height: 26
                anchors.verticalCenter: parent.verticalCenter
                enabled: row.entry.menu.length > 0
                symbol: "ellipsis"
                tint: Darkroom.textSecondary
                Rectangle {
                    z: -1
                    anchors.fill: parent
                    radius: 6
                    color: Darkroom.raised
                    visible: menuButton.hovered
                }
                onClicked: toolMenu.popup(menuButton, 0, menuButton.height)
                DarkroomMenu {
                    id: toolMenu
                    objectName: "toolMenu"
                    Repeater {
                        model: row.entry.menu
                        delegate: Column {
                            id: menuEntry
                            required property var modelData
                            width: toolMenu.width
                            MenuSeparator {
                                visible: menuEntry.modelData.dividerBefore
                                height: visible ? implicitHeight : 0
                                width: parent.width
                            }
                            MenuItem {
                                objectName: "toolMenuItem" + menuEntry.modelData.item
                                width: parent.width
                                text: menuEntry.modelData.title
                                // Inside a Column the entry is not the menu's own item, which
                                // would close it.
                                onTriggered: {
                                    toolMenu.close()
                                    row.section.choose(row.entry.tool, menuEntry.modelData.item)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // Under the main line, in line with the name.
    readonly property real textIndent: badge.width + 12

    Column {
        visible: row.entry.showsProgress
        x: row.textIndent
        width: row.width - x
        spacing: 4
        ProgressBar {
            objectName: "toolProgress"
            width: parent.width
            height: 4
            from: 0
            to: 1
            value: row.entry.progress
            opacity: row.entry.progressOpacity
            background: Rectangle { radius: 2; color: Darkroom.hairline }
            contentItem: Item {
                Rectangle {
                    width: parent.width * row.entry.progress
                    height: parent.height
                    radius: 2
                    color: Darkroom.amber
                }
            }
        }
        Label {
            objectName: "toolWorkingMessage"
            width: parent.width
            text: row.entry.workingMessage
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 11
            color: Darkroom.textSecondary
        }
    }

    Row {
        visible: row.entry.failure !== ""
        x: row.textIndent
        width: row.width - x
        spacing: 8
        TextEdit {
            objectName: "toolFailure"
            width: parent.width - feedbackLink.width - parent.spacing
            text: row.entry.failure
            readOnly: true
            selectByMouse: true
            wrapMode: Text.Wrap
            // At most three lines.
            height: Math.min(contentHeight, fontMetrics.lineSpacing * 3)
            clip: true
            font.pixelSize: 11
            font.family: Darkroom.uiFontFamily
            color: Darkroom.coral
            selectionColor: Darkroom.amber
            selectedTextColor: Darkroom.onAmber
            FontMetrics { id: fontMetrics; font.pixelSize: 11; font.family: Darkroom.uiFontFamily }
        }
        CardLinkButton {
            id: feedbackLink
            objectName: "toolFeedback"
            text: row.section.text("feedback")
            font.pixelSize: 11
            onClicked: row.section.reportFailure(row.entry.tool)
        }
    }
}
