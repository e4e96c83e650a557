pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Core
import Pelko.Ui

// The studio's side panel: a tab bar over the clip tab (the AI clip finder, the suggestions
// and the film's clips) or the library's subtitle style. The parent decides its width.
//   studio:  the film's StudioModel
//   finder:  the ClipFinderBarModel of the same studio
//   library: the LibraryService whose style the style tab edits
//   refocus: raised when a rename ends, so the window's keys can take the focus back
Rectangle {
    id: inspector
    objectName: "studioInspector"
    required property StudioModel studio
    required property ClipFinderBarModel finder
    required property LibraryService library
    signal refocus()
    color: Darkroom.panel

    ClipListModel {
        id: clips
        studio: inspector.studio
    }

    Item {
        id: tabBar
        width: inspector.width
        height: 54
        AmberSegments {
            objectName: "inspectorTabs"
            anchors { left: parent.left; right: parent.right; leftMargin: 14; rightMargin: 14
                      verticalCenter: parent.verticalCenter }
            quiet: true
            options: clips.tabOptions
            titles: clips.tabTitles
            selection: clips.tab
            onPicked: (option) => clips.tab = option
        }
    }
    Rectangle {
        id: rule
        y: tabBar.height
        width: inspector.width
        height: 1
        color: Darkroom.hairline
    }

    // The style tab.
    Flickable {
        objectName: "styleScroll"
        visible: clips.tab === "style"
        anchors { left: parent.left; right: parent.right; top: rule.bottom; bottom: parent.bottom }
        clip: true
        contentHeight: styleTab.implicitHeight + 28
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        StudioStyleTab {
            id: styleTab
            x: 14
            y: 14
            width: inspector.width - 28
            library: inspector.library
            inPlayer: false
        }
    }

    // The clip tab.
    Item {
        objectName: "clipTab"
        visible: clips.tab === "clips"
        anchors { left: parent.left; right: parent.right; top: rule.bottom; bottom: parent.bottom }

        ClipFinderBar {
            id: finderBar
            width: parent.width
            finder: inspector.finder
        }
        Rectangle {
            id: finderRule
            anchors.top: finderBar.bottom
            width: parent.width
            height: 1
            color: Darkroom.hairline
        }

        Flickable {
            id: listScroll
            objectName: "clipScroll"
            visible: clips.count > 0 || clips.hasSuggestions
            anchors { left: parent.left; right: parent.right; top: finderRule.bottom; bottom: undoBar.top }
            clip: true
            contentHeight: listColumn.implicitHeight + 28
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Column {
                id: listColumn
                x: 14
                y: 14
                width: listScroll.width - 28
                spacing: 8
                SuggestionList {
                    id: suggestions
                    visible: clips.hasSuggestions
                    width: parent.width
                    studio: inspector.studio
                    viewTop: listScroll.contentY - listColumn.y - suggestions.y
                    viewBottom: viewTop + listScroll.height
                }
                StudioSectionTitle {
                    objectName: "clipHeading"
                    visible: clips.count > 0
                    topPadding: clips.hasSuggestions ? 14 : 0
                    title: qsTranslate("Studio", "片段")
                    note: clips.note
                }
                Column {
                    width: parent.width
                    spacing: 2
                    Repeater {
                        model: clips
                        delegate: ClipRow {
                            width: listColumn.width
                            studio: inspector.studio
                            rows: clips
                            onRefocus: inspector.refocus()
                        }
                    }
                }
            }
        }

        Column {
            objectName: "clipEmptyState"
            visible: !listScroll.visible
            anchors { left: parent.left; right: parent.right; verticalCenter: listScroll.verticalCenter
                      leftMargin: 24; rightMargin: 24 }
            spacing: 8
            IconImage {
                anchors.horizontalCenter: parent.horizontalCenter
                source: Icons.source("scissors")
                sourceSize.width: 22
                sourceSize.height: 22
                color: Darkroom.textFaint
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: clips.emptyTitle
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Darkroom.text
            }
            Text {
                objectName: "clipEmptyHint"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: clips.emptyHint
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                lineHeight: 1.2
                color: Darkroom.textTertiary
            }
        }

        // After "删除片段": the deleted clip's name and a way to take it back.
        Rectangle {
            id: undoBar
            objectName: "clipUndoBar"
            anchors.bottom: parent.bottom
            width: parent.width
            height: clips.deletionNotice !== "" ? 40 : 0
            visible: height > 0
            color: Darkroom.raised
            Rectangle {
                width: parent.width
                height: 1
                color: Darkroom.hairline
            }
            Text {
                objectName: "clipUndoNotice"
                anchors { left: parent.left; leftMargin: 14; right: undo.left; rightMargin: 8
                          verticalCenter: parent.verticalCenter }
                text: clips.deletionNotice
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                color: Darkroom.textSecondary
            }
            QuietButton {
                id: undo
                objectName: "clipUndoButton"
                anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                buttonHeight: 24
                text: qsTranslate("Studio", "撤销")
                onClicked: clips.undoRemove()
            }
        }
    }

    Rectangle {
        width: 1
        height: inspector.height
        color: Darkroom.hairline
    }
}
