pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The export sheet of one film: what to export and as what, the clips to tick, the settings,
// and the export button. The caller presents it modally and closes it on closeRequested.
Rectangle {
    id: root
    required property ExportSheetModel sheet
    readonly property string monoFamily: Darkroom.monoFontFamily
    width: 460
    implicitHeight: stack.implicitHeight + 40
    height: implicitHeight
    color: Darkroom.panel

    Shortcut { sequence: "Escape"; onActivated: root.sheet.cancel() }
    Shortcut { sequences: ["Return", "Enter"]; enabled: root.sheet.canExport; onActivated: root.sheet.startExport(root.Window.window) }

    Column {
        id: stack
        x: 20
        y: 20
        width: root.width - 40
        spacing: 14

        Label {
            objectName: "sheetTitle"
            text: qsTranslate("Studio", "导出")
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 15
            font.bold: true
            color: Darkroom.text
        }

        Column {
            width: parent.width
            spacing: 10
            ExportSheetRow {
                width: parent.width
                label: qsTranslate("Studio", "内容")
                AmberSegments {
                    objectName: "contentSegments"
                    width: parent.width
                    quiet: true
                    options: ["clips", "film"]
                    titles: root.sheet.contentTitles
                    disabled: root.sheet.disabledContents
                    selection: root.sheet.content
                    onPicked: (value) => root.sheet.content = value
                }
            }
            ExportSheetRow {
                width: parent.width
                label: qsTranslate("Studio", "导出成")
                AmberSegments {
                    objectName: "kindSegments"
                    width: parent.width
                    quiet: true
                    options: ["video", "subtitles"]
                    titles: root.sheet.kindTitles
                    disabled: root.sheet.disabledKinds
                    selection: root.sheet.kind
                    onPicked: (value) => root.sheet.kind = value
                }
            }
        }

        Rectangle {
            objectName: "itemList"
            width: parent.width
            height: Math.min(220, items.implicitHeight + 8)
            radius: 10
            color: Darkroom.base
            border.width: 1
            border.color: Darkroom.hairline
            ScrollView {
                anchors.fill: parent
                anchors.margins: 4
                clip: true
                contentWidth: availableWidth
                Column {
                    id: items
                    width: parent.width
                    spacing: 2
                    Item {
                        visible: root.sheet.content === "film"
                        width: parent.width
                        height: visible ? 36 : 0
                        Row {
                            x: 10
                            width: parent.width - 20
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
                            Image {
                                width: 14
                                height: 12
                                anchors.verticalCenter: parent.verticalCenter
                                fillMode: Image.PreserveAspectFit
                                source: Icons.source("film")
                                sourceSize.width: 12; sourceSize.height: 12
                            }
                            Label {
                                width: parent.width - 34 - filmLength.width
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.sheet.filmTitle
                                elide: Text.ElideRight
                                font.family: Darkroom.uiFontFamily
                                font.pixelSize: 13
                                font.weight: Font.Medium
                                color: Darkroom.text
                            }
                            Label {
                                id: filmLength
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.sheet.filmLength
                                font.family: root.monoFamily
                                font.pixelSize: 11
                                color: Darkroom.textSecondary
                            }
                        }
                    }
                    Repeater {
                        // By count: a row stays while its data changes, and its check keeps the
                        // keys (and the ring) through a toggle.
                        model: root.sheet.content === "clips" ? root.sheet.clipRows.length : 0
                        delegate: Item {
                            id: clipRow
                            required property int index
                            readonly property var modelData: root.sheet.clipRows[clipRow.index] || ({})
                            width: parent ? parent.width : 0
                            height: 36
                            ExportSheetCheck {
                                objectName: "clipCheck"
                                x: 10
                                width: parent.width - 20
                                anchors.verticalCenter: parent.verticalCenter
                                checked: clipRow.modelData.chosen
                                accessibleName: clipRow.modelData.title
                                onToggled: (on) => root.sheet.setClipChosen(clipRow.modelData.id, on)
                                Item {
                                    width: parent.width
                                    height: clipTitle.implicitHeight
                                    Label {
                                        id: clipTitle
                                        anchors.left: parent.left
                                        anchors.right: clipLength.left
                                        anchors.rightMargin: 10
                                        text: clipRow.modelData.title
                                        elide: Text.ElideRight
                                        font.family: Darkroom.uiFontFamily
                                        font.pixelSize: 13
                                        font.weight: Font.Medium
                                        color: Darkroom.text
                                    }
                                    Label {
                                        id: clipLength
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: clipRow.modelData.length
                                        font.family: Darkroom.monoFontFamily
                                        font.pixelSize: 11
                                        color: Darkroom.textSecondary
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Column {
            width: parent.width
            spacing: 10
            ExportSheetRow {
                visible: root.sheet.showsFormat
                width: parent.width
                label: qsTranslate("Studio", "格式")
                AmberSegments {
                    objectName: "formatSegments"
                    width: parent.width
                    options: ["srt", "ass"]
                    titles: ["SRT", "ASS"]
                    selection: root.sheet.format
                    onPicked: (value) => root.sheet.format = value
                }
            }
            ExportSheetRow {
                visible: root.sheet.showsClipHint
                width: parent.width
                Label {
                    width: parent.width
                    text: qsTranslate("Studio", "每个片段一个文件，时间从 0:00 算起")
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 11
                    color: Darkroom.textTertiary
                }
            }
            ExportSheetRow {
                visible: root.sheet.showsDelivery
                width: parent.width
                label: qsTranslate("Studio", "字幕")
                AmberSegments {
                    objectName: "deliverySegments"
                    width: parent.width
                    options: ["burnIn", "sidecar", "none"]
                    //: Export without subtitles
                    titles: [qsTranslate("Studio", "烧进画面"), qsTranslate("Studio", "附 SRT"), qsTranslate("Studio", "不带")]
                    selection: root.sheet.delivery
                    onPicked: (value) => root.sheet.delivery = value
                }
            }
            ExportSheetRow {
                visible: root.sheet.showsQuality
                width: parent.width
                label: qsTranslate("Studio", "画质")
                AmberSegments {
                    objectName: "qualitySegments"
                    width: parent.width
                    options: ["p720", "p1080", "original"]
                    titles: ["720p", "1080p", qsTranslate("Player", "原画")]
                    selection: root.sheet.quality
                    onPicked: (value) => root.sheet.quality = value
                }
            }
            ExportSheetRow {
                visible: root.sheet.showsWatermark
                width: parent.width
                label: qsTranslate("Studio", "水印")
                ExportSheetCheck {
                    objectName: "watermarkCheck"
                    width: parent.width
                    checked: root.sheet.watermark
                    accessibleName: qsTranslate("Studio", "水印")
                    onToggled: (on) => root.sheet.watermark = on
                }
            }
            ExportSheetRow {
                visible: root.sheet.showsTimeline
                width: parent.width
                label: qsTranslate("Studio", "另附")
                ExportSheetCheck {
                    objectName: "timelineCheck"
                    width: parent.width
                    checked: root.sheet.exportsTimeline
                    accessibleName: timelineText.text
                    onToggled: (on) => root.sheet.exportsTimeline = on
                    Label {
                        id: timelineText
                        width: parent.width
                        text: qsTranslate("Studio", "FCPXML，给 Final Cut / Premiere 接着剪")
                        elide: Text.ElideRight
                        font.family: Darkroom.uiFontFamily
                        font.pixelSize: 12
                        color: Darkroom.text
                        opacity: 0.85
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: 4 + footer.implicitHeight
            Item {
                id: footer
                y: 4
                width: parent.width
                implicitHeight: Math.max(cancelButton.implicitHeight, exportButton.implicitHeight)
                height: implicitHeight
                Label {
                    objectName: "summary"
                    anchors.left: parent.left
                    anchors.right: cancelButton.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.sheet.summary
                    elide: Text.ElideRight
                    font.family: root.monoFamily
                    font.pixelSize: 11
                    color: Darkroom.textSecondary
                }
                QuietButton {
                    id: cancelButton
                    objectName: "sheetCancelButton"
                    anchors.right: exportButton.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTranslate("Studio", "取消")
                    onClicked: root.sheet.cancel()
                }
                AmberButton {
                    id: exportButton
                    objectName: "exportButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.sheet.exportTitle
                    enabled: root.sheet.canExport
                    onClicked: root.sheet.startExport(root.Window.window)
                }
            }
        }
    }
}
