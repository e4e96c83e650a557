import QtQuick
import QtQuick.Controls
import Pelko.Ui

// What an entry of a window menu shows: its text, and its shortcut at the right.
Item {
    id: content
    required property MenuItem entry
    implicitWidth: label.implicitWidth + (keys.text !== "" ? 32 + keys.implicitWidth : 0)
    implicitHeight: label.implicitHeight
    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        text: content.entry.text
        color: content.entry.enabled ? Darkroom.text : Darkroom.textFaint
        font.pixelSize: 13
    }
    Text {
        id: keys
        objectName: "shortcutHint"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: content.entry.action && content.entry.action.shortcut ? String(content.entry.action.shortcut) : ""
        color: content.entry.enabled ? Darkroom.textTertiary : Darkroom.textFaint
        font.pixelSize: 12
    }
}
