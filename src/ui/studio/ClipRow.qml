import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// One clip of the inspector's list: its cover, title and range. A click selects the clip and
// seeks to its start; a double click or "重命名" renames it in place (Return or a click
// elsewhere keeps the new title, Escape keeps the old one); "删除片段" removes it, which the
// list can take back. Tab reaches the row: Space or Return selects it as a click does, the
// Menu key or Shift+F10 opens its menu under it.
// `refocus` is raised whenever a rename ends.
Rectangle {
    id: row
    required property StudioModel studio
    required property ClipListModel rows
    required property int index
    required property string title
    required property string times
    required property real start
    required property real end
    required property bool selected
    readonly property bool editing: rows.renamingRow === index
    signal refocus()

    objectName: "clipRow" + index
    height: 52
    radius: 8
    color: row.selected ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.12) : "transparent"

    // The row's stop for Tab, under the pointer's area.
    AbstractButton {
        id: rowKey
        anchors.fill: parent
        focusPolicy: Qt.TabFocus
        Accessible.name: row.title
        background: FocusRing { shown: rowKey.visualFocus; outset: 2; shapeRadius: row.radius }
        onClicked: row.rows.select(row.index)
        Keys.onPressed: (event) => {
            if (MenuKey.opens(event.key, event.modifiers)) {
                menu.popup(8, row.height)
                event.accepted = true
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton)
                menu.popup(mouse.x, mouse.y)
            else
                row.rows.select(row.index)
        }
        onDoubleClicked: (mouse) => {
            if (mouse.button === Qt.LeftButton)
                row.rows.startRename(row.index)
        }
    }
    DarkroomMenu {
        id: menu
        MenuItem {
            objectName: "renameClip"
            text: qsTranslate("Studio", "重命名")
            onTriggered: row.rows.startRename(row.index)
        }
        MenuItem {
            objectName: "deleteClip"
            text: qsTranslate("Studio", "删除片段")
            palette.windowText: Darkroom.coral
            palette.text: Darkroom.coral
            palette.buttonText: Darkroom.coral
            onTriggered: row.rows.remove(row.index)
        }
    }

    Rectangle {
        id: coverFrame
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 64
        height: 36
        radius: 4
        color: Darkroom.base
        clip: true
        ClipCover {
            anchors.fill: parent
            studio: row.studio
            start: row.start
            end: row.end
        }
    }
    Column {
        x: coverFrame.x + coverFrame.width + 10
        width: row.width - x - 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            objectName: "clipTitle" + row.index
            visible: !row.editing
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Darkroom.text
        }
        TextField {
            id: field
            objectName: "clipTitleField"
            visible: row.editing
            width: parent.width
            height: visible ? implicitHeight : 0
            padding: 0
            leftPadding: 0
            rightPadding: 0
            background: null
            placeholderText: qsTranslate("Studio", "片段名称")
            placeholderTextColor: Darkroom.textFaint
            color: Darkroom.text
            selectionColor: Darkroom.amber
            selectedTextColor: Darkroom.onAmber
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 13
            font.weight: Font.Medium
            onTextEdited: row.rows.draft = text
            onVisibleChanged: {
                if (visible) {
                    text = row.rows.draft
                    forceActiveFocus()
                    selectAll()
                }
            }
            onAccepted: if (row.rows.commitRename()) row.refocus()
            Keys.onEscapePressed: if (row.rows.cancelRename()) row.refocus()
            onActiveFocusChanged: if (!activeFocus && row.rows.commitRename()) row.refocus()
        }
        Text {
            objectName: "clipTimes" + row.index
            width: parent.width
            text: row.times
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Darkroom.monoFontFamily
            font.pixelSize: 11
            color: Darkroom.textSecondary
        }
    }
}
