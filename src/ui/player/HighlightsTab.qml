pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The sidebar's highlights: the film's suggested highlights as rows that play from their start,
// with the way to the studio below them.
ScrollView {
    id: tab
    objectName: "highlightsTab"
    required property PlayerWindowModel vm
    clip: true
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    Column {
        id: page
        x: 14
        y: 14
        width: tab.availableWidth - 28
        spacing: 8
        bottomPadding: 14

        Row {
            visible: tab.vm.highlights.rows.length > 0
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "✦"
                color: Darkroom.amber
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: tab.vm.highlights.title
                color: Darkroom.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "highlightsNote"
                anchors.verticalCenter: parent.verticalCenter
                text: tab.vm.highlights.note
                color: Darkroom.textTertiary
                font.pixelSize: 11
                font.family: "monospace"
            }
        }

        Column {
            id: rowColumn
            width: parent.width
            spacing: 2
            Repeater {
                model: tab.vm.highlights.rows
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    // A row's cover is decoded once it comes near sight, and then stays. A row the
                    // column has not placed yet (all stand at its top) is near nothing, and the
                    // tab is never taller than its window (before its layout it is its content's).
                    readonly property real rowTop: page.y + rowColumn.y + row.y
                    readonly property bool placed: rowColumn.height >= row.y + row.height
                    readonly property real sightTop: (tab.contentItem as Flickable).contentY
                    readonly property bool coverNear: tab.visible && row.placed
                        && cover.nearSight(row.rowTop, row.rowTop + row.height, row.sightTop,
                                           row.sightTop + Math.min(tab.height, tab.Window.height))
                    property bool coverWanted: false
                    onCoverNearChanged: if (coverNear) coverWanted = true
                    Component.onCompleted: coverWanted = coverNear
                    readonly property bool playing: tab.vm.highlights.playingIds.indexOf(row.modelData.id) >= 0
                    objectName: "highlightRow"
                    width: parent.width
                    height: content.implicitHeight + 16
                    radius: 8
                    color: row.playing ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.10)
                         : area.containsMouse ? Qt.rgba(Darkroom.raised.r, Darkroom.raised.g, Darkroom.raised.b, 0.6)
                         : "transparent"
                    border.width: 1
                    border.color: row.playing ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.45) : "transparent"
                    Row {
                        id: content
                        x: 8
                        y: 8
                        width: row.width - 16
                        spacing: 10
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 64
                            height: 36
                            radius: 4
                            color: Darkroom.raised
                            clip: true
                            CoverImage {
                                anchors.fill: parent
                                image: cover.image
                            }
                            ClipFrameLoader {
                                id: cover
                                path: tab.visible ? tab.vm.highlights.scrubber.videoPath : ""
                                time: row.modelData.start
                                maxSide: 128
                                active: row.coverWanted
                            }
                            HighlightNumber {
                                x: 3
                                y: 3
                                number: row.modelData.number
                                isOn: row.playing
                            }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: content.width - 74
                            spacing: 2
                            Text {
                                objectName: "highlightRowTitle"
                                width: parent.width
                                text: row.modelData.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: row.playing ? Darkroom.text : Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.78)
                                font.pixelSize: 13
                                font.weight: Font.Medium
                            }
                            Text {
                                width: parent.width
                                visible: text !== ""
                                text: row.modelData.reason
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Darkroom.textTertiary
                                font.pixelSize: 11
                            }
                            Text {
                                width: parent.width
                                text: row.modelData.times
                                elide: Text.ElideRight
                                color: Darkroom.textSecondary
                                font.pixelSize: 11
                                font.family: "monospace"
                            }
                        }
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: tab.vm.highlights.play(row.modelData.id)
                    }
                    ToolTip.visible: area.containsMouse
                    ToolTip.delay: 600
                    ToolTip.text: tab.vm.highlights.rowTip
                }
            }
        }

        Column {
            visible: tab.vm.highlights.rows.length > 0
            width: parent.width
            topPadding: 6
            spacing: 8
            Text {
                width: parent.width
                text: tab.vm.highlights.footer
                wrapMode: Text.Wrap
                color: Darkroom.textFaint
                font.pixelSize: 11
            }
            QuietButton {
                objectName: "openStudioButton"
                text: tab.vm.highlights.openStudioText
                onClicked: tab.vm.highlights.openStudio()
            }
        }

        Text {
            objectName: "highlightsHint"
            visible: tab.vm.highlights.showsHint
            width: parent.width
            text: tab.vm.highlights.hint
            wrapMode: Text.Wrap
            color: Darkroom.textFaint
            font.pixelSize: 11
        }
    }
}
