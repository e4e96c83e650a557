pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// The "组件" section of the general settings: yt-dlp, FFmpeg and QuickJS as the tool manager
// sees them, and a fresh detection.
Column {
    id: section
    objectName: "externalToolsSection"
    required property ToolManager tools
    // For "选择可执行文件…"; without one that item does nothing.
    property FilePanels panels: null
    spacing: 6

    ExternalToolsSectionModel {
        id: sectionModel
        tools: section.tools
        panels: section.panels
    }

    FormSection {
        width: section.width
        title: sectionModel.text("header")
        Repeater {
            model: sectionModel.rows
            Column {
                id: entry
                required property var modelData
                required property int index
                width: parent.width
                Rectangle {
                    visible: entry.index > 0
                    width: parent.width
                    height: 1
                    color: Darkroom.hairline
                }
                ToolRow {
                    objectName: "toolRow" + entry.index
                    width: parent.width
                    entry: entry.modelData
                    section: sectionModel
                }
            }
        }
    }

    Item {
        width: section.width
        height: Math.max(footerText.implicitHeight, redetect.implicitHeight)
        Label {
            id: footerText
            objectName: "toolsFooter"
            anchors.left: parent.left
            anchors.right: redetect.left
            anchors.rightMargin: 12
            leftPadding: 4
            text: sectionModel.text("footer")
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: Darkroom.textTertiary
        }
        CardLinkButton {
            id: redetect
            objectName: "toolsRedetect"
            anchors.right: parent.right
            anchors.rightMargin: 4
            text: sectionModel.text("redetect")
            font.pixelSize: 11
            onClicked: sectionModel.redetect()
        }
    }
}
