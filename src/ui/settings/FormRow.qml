import QtQuick
import QtQuick.Controls
import Pelko.Ui

// One labelled row of a form: the title with an optional secondary line on the left, the
// control on the right, a hairline above every row but the first of its section.
Item {
    id: row
    property string title
    property string note
    property color noteColor: Darkroom.textTertiary
    property string tip
    property bool first: false
    property real labelWidth: Math.min(220, width * 0.42)
    default property alias content: control.data
    // Extra lines under the label column (the key link, the model error).
    property alias labelExtra: extra.data

    width: parent ? parent.width : 0
    implicitHeight: Math.max(labels.implicitHeight, control.childrenRect.height) + 20

    Rectangle {
        visible: !row.first
        width: parent.width
        height: 1
        color: Darkroom.hairline
    }
    // The shorter side centres on the taller: a one-line title on its button or field, a
    // small control on a title with its note. A tall control keeps the title by its first line.
    Column {
        id: labels
        y: 10 + Math.max(0, Math.min(control.height, 32) - implicitHeight) / 2
        width: row.labelWidth
        spacing: 3
        Label {
            width: parent.width
            text: row.title
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Darkroom.text
        }
        Label {
            visible: row.note !== ""
            width: parent.width
            text: row.note
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: row.noteColor
        }
        Column {
            id: extra
            width: parent.width
            spacing: 3
        }
    }
    Item {
        id: control
        x: row.labelWidth + 12
        y: 10 + Math.max(0, labels.implicitHeight - height) / 2
        width: row.width - x
        height: childrenRect.height
    }
    ToolTip.visible: row.tip !== "" && hover.hovered
    ToolTip.text: row.tip
    ToolTip.delay: 600
    HoverHandler { id: hover }
}
