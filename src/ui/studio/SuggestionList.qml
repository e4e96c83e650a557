pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Core
import Pelko.Ui

// The film's clip suggestions: a header with their count and length and "全部收进", then one
// row per suggestion with its cover, number, title, reason and range. A click selects a row
// and seeks to it; the selected row offers "收进片段" and "不要". Tab reaches "全部收进", each
// row (Space or Return selects it, as a click does) and the selected row's buttons; a click
// leaves the keys to the window (Ctrl+B). The Menu key or Shift+F10 opens a row's menu.
//   studio: the film's StudioModel
//   viewTop, viewBottom: the part of the list in sight, in its own coordinates (all of it
//     by default); rows far from it leave their covers undecoded until they come near
Column {
    id: list
    objectName: "suggestionList"
    required property StudioModel studio
    property real viewTop: -Infinity
    property real viewBottom: Infinity
    spacing: 8

    SuggestionListModel {
        id: rows
        studio: list.studio
    }

    Row {
        objectName: "suggestionHeader"
        width: list.width
        spacing: 6
        IconImage {
            anchors.verticalCenter: parent.verticalCenter
            source: Icons.source("sparkles")
            sourceSize.width: 10
            sourceSize.height: 10
            color: Darkroom.amber
        }
        StudioSectionTitle {
            objectName: "suggestionTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: list.width - 16 - acceptAll.width - 12
            title: qsTranslate("Studio", "AI 建议")
            note: rows.note
        }
        AbstractButton {
            id: acceptAll
            objectName: "acceptAllButton"
            anchors.verticalCenter: parent.verticalCenter
            padding: 0
            background: Item {
                FocusRing { shown: acceptAll.visualFocus; shapeRadius: 4 }
            }
            contentItem: Text {
                text: qsTranslate("Studio", "全部收进")
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Darkroom.amberSoft
                opacity: acceptAll.down ? 0.7 : 1
            }
            onClicked: rows.acceptAll()
        }
    }

    Column {
        id: rowColumn
        width: list.width
        spacing: 2
        Repeater {
            model: rows
            delegate: Rectangle {
                id: row
                required property int index
                required property int number
                required property string title
                required property string reason
                required property string times
                required property real start
                required property real end
                required property bool selected
                readonly property bool hovered: hover.hovered
                // A row the column has not placed yet (all stand at its top) is near nothing.
                readonly property bool placed: rowColumn.height >= row.y + row.height
                readonly property bool coverNear: row.placed && rows.coverWanted(
                    rowColumn.y + row.y, rowColumn.y + row.y + row.height, list.viewTop, list.viewBottom)
                // Once wanted, a cover stays.
                property bool coverWanted: false
                onCoverNearChanged: if (coverNear) coverWanted = true
                Component.onCompleted: coverWanted = coverNear
                objectName: "suggestionRow" + index
                width: list.width
                height: content.implicitHeight + 16
                radius: 8
                color: row.selected ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.10)
                     : row.hovered ? Qt.rgba(Darkroom.raised.r, Darkroom.raised.g, Darkroom.raised.b, 0.60)
                     : "transparent"
                border.width: row.selected ? 1 : 0
                border.color: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.45)

                HoverHandler { id: hover }
                // The row's stop for Tab, under the pointer's area: Space or Return selects.
                AbstractButton {
                    id: rowKey
                    anchors.fill: parent
                    focusPolicy: Qt.TabFocus
                    Accessible.name: row.title
                    background: FocusRing { shown: rowKey.visualFocus; outset: 2; shapeRadius: row.radius }
                    onClicked: rows.select(row.index)
                    Keys.onPressed: (event) => {
                        if (MenuKey.opens(event.key, event.modifiers)) {
                            menu.active = true
                            menu.item.popup(8, row.height)
                            event.accepted = true
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: (mouse) => {
                        if (mouse.button === Qt.RightButton) {
                            menu.active = true
                            menu.item.popup(mouse.x, mouse.y)
                        } else {
                            rows.select(row.index)
                        }
                    }
                }
                // Made on the first right click: a menu for each of hundreds of rows would
                // hold up the window's first frame.
                Loader {
                    id: menu
                    active: false
                    sourceComponent: DarkroomMenu {
                        parent: row
                        MenuItem {
                            text: qsTranslate("Studio", "收进片段")
                            onTriggered: rows.accept(row.index)
                        }
                        MenuItem {
                            text: qsTranslate("Studio", "不要")
                            onTriggered: rows.dismiss(row.index)
                        }
                    }
                }

                Column {
                    id: content
                    x: 8
                    y: 8
                    width: row.width - 16
                    spacing: 10
                    Row {
                        width: parent.width
                        spacing: 10
                        Rectangle {
                            width: 64
                            height: 36
                            radius: 4
                            color: Darkroom.base
                            clip: true
                            anchors.verticalCenter: parent.verticalCenter
                            ClipCover {
                                anchors.fill: parent
                                studio: list.studio
                                start: row.start
                                end: row.end
                                active: row.coverWanted
                            }
                            Rectangle {
                                objectName: "suggestionNumber"
                                x: 3
                                y: 3
                                width: Math.max(15, badgeText.implicitWidth + 8)
                                height: 15
                                radius: 4
                                color: row.selected ? Darkroom.amber
                                     : Qt.rgba(Darkroom.base.r, Darkroom.base.g, Darkroom.base.b, 0.85)
                                Text {
                                    id: badgeText
                                    anchors.centerIn: parent
                                    text: row.number
                                    font.family: Darkroom.uiFontFamily
                                    font.pixelSize: 10
                                    font.weight: Font.Black
                                    color: row.selected ? Darkroom.onAmber : Darkroom.amberSoft
                                }
                            }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 74 - (quickAccept.visible ? 34 : 0)
                            spacing: 2
                            Text {
                                objectName: "suggestionTitle" + row.index
                                width: parent.width
                                text: row.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: Darkroom.uiFontFamily
                                font.pixelSize: 13
                                font.weight: Font.Medium
                                color: Darkroom.text
                                opacity: row.selected ? 1 : 0.78
                            }
                            Text {
                                objectName: "suggestionReason" + row.index
                                width: parent.width
                                visible: row.reason !== ""
                                text: row.reason
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: Darkroom.uiFontFamily
                                font.pixelSize: 11
                                color: Darkroom.textTertiary
                            }
                            Text {
                                objectName: "suggestionTimes" + row.index
                                width: parent.width
                                text: row.times
                                elide: Text.ElideRight
                                font.family: Darkroom.monoFontFamily
                                font.pixelSize: 11
                                color: Darkroom.textSecondary
                            }
                        }
                        AbstractButton {
                            id: quickAccept
                            objectName: "quickAccept" + row.index
                            anchors.verticalCenter: parent.verticalCenter
                            visible: row.hovered && !row.selected
                            focusPolicy: Qt.NoFocus
                            width: 24
                            height: 24
                            ToolTip.visible: hovered
                            ToolTip.text: qsTranslate("Studio", "收进片段")
                            background: Rectangle {
                                radius: 12
                                color: Darkroom.raised
                            }
                            contentItem: Item {
                                IconImage {
                                    anchors.centerIn: parent
                                    source: Icons.source("plus")
                                    sourceSize.width: 11
                                    sourceSize.height: 11
                                    color: Darkroom.text
                                }
                            }
                            onClicked: rows.accept(row.index)
                        }
                    }
                    Row {
                        objectName: "suggestionActions" + row.index
                        visible: row.selected
                        width: parent.width
                        spacing: 6
                        AmberButton {
                            id: take
                            objectName: "takeSuggestion"
                            buttonHeight: 24
                            symbol: "plus"
                            text: qsTranslate("Studio", "收进片段")
                            onClicked: rows.accept(row.index)
                        }
                        QuietButton {
                            id: drop
                            objectName: "dismissSuggestion"
                            buttonHeight: 24
                            text: qsTranslate("Studio", "不要")
                            onClicked: rows.dismiss(row.index)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - take.width - drop.width - 12
                            horizontalAlignment: Text.AlignRight
                            text: qsTranslate("Studio", "Ctrl+B 收进")
                            elide: Text.ElideLeft
                            font.family: Darkroom.uiFontFamily
                            font.pixelSize: 11
                            color: Darkroom.textFaint
                        }
                    }
                }
            }
        }
    }
}
