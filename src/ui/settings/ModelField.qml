pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// The model row: any name can be typed; the menu offers the recommended and the fetched models.
FormRow {
    id: row
    required property AIProviderPageModel page
    title: row.page.label("model")

    labelExtra: [
        Label {
            objectName: "modelError"
            visible: row.page.modelError !== ""
            width: row.labelWidth
            text: row.page.modelError
            maximumLineCount: 2
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: Darkroom.coral
            ToolTip.visible: errorHover.hovered
            ToolTip.text: row.page.modelError
            HoverHandler { id: errorHover }
        }
    ]

    Row {
        width: parent.width
        spacing: 6
        SettingsField {
            id: field
            objectName: "modelField"
            width: parent.width - 6 - (busy.visible ? busy.width + 6 : 0) - chooser.width
            horizontalAlignment: TextInput.AlignRight
            placeholderText: row.page.modelPlaceholder
            text: row.page.model
            onTextEdited: row.page.model = text
            Accessible.name: row.page.label("model")
        }
        SteppedBusyIndicator {
            id: busy
            objectName: "modelsLoading"
            // Its dots take the palette's dark role, a hairline beside the ground.
            palette.dark: Darkroom.textSecondary
            padding: 0 // the style's padding would leave a ring of 6 px in 18
            visible: row.page.models.isLoading
            running: visible
            width: 18
            height: 18
            anchors.verticalCenter: field.verticalCenter
        }
        SymbolButton {
            id: chooser
            objectName: "modelMenuButton"
            width: 22
            height: field.height
            symbol: "chevron.up.chevron.down"
            symbolSize: 14
            tint: Darkroom.textSecondary
            help: row.page.label("chooseModel")
            onClicked: menu.popup(chooser, 0, chooser.height)

            DarkroomMenu {
                id: menu
                objectName: "modelMenu"
                width: 300
                // Kept inside the window; a long list scrolls.
                margins: 12
                Repeater {
                    model: row.page.modelMenu
                    delegate: MenuItem {
                        id: entry
                        required property var modelData
                        required property int index
                        readonly property string kind: modelData.kind
                        objectName: "modelMenuEntry" + index
                        text: modelData.text
                        implicitHeight: kind === "divider" ? 9 : (kind === "heading" || kind === "note" ? 24 : 28)
                        topPadding: 0
                        bottomPadding: 0
                        enabled: kind === "model" || kind === "refresh"
                        checkable: kind === "model"
                        checked: modelData.checked
                        font.weight: kind === "heading" ? Font.DemiBold : Font.Normal
                        font.pixelSize: kind === "heading" || kind === "note" ? 11 : 13
                        contentItem: Item {
                            implicitHeight: entry.kind === "divider" ? 1 : 20
                            Rectangle {
                                visible: entry.kind === "divider"
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                height: 1
                                color: Darkroom.hairline
                            }
                            Label {
                                visible: entry.kind !== "divider"
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                leftPadding: entry.kind === "model" ? 22 : 0
                                text: entry.text
                                elide: Text.ElideRight
                                font: entry.font
                                color: entry.kind === "heading" || entry.kind === "note" ? Darkroom.textTertiary
                                       : entry.kind === "refresh" ? Darkroom.amberSoft : Darkroom.text
                                IconImage {
                                    visible: entry.checked
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 12
                                    height: 12
                                    source: Icons.source("checkmark")
                                    sourceSize.width: 12
                    sourceSize.height: 12
                                    color: Darkroom.amber
                                }
                            }
                        }
                        indicator: Item {}
                        onTriggered: row.page.chooseModelEntry(index)
                    }
                }
            }
        }
    }
}
