import QtQuick
import Pelko.Ui

// One labelled row of the style editor: the label at the leading edge, its control at the
// trailing edge, at least 26 tall.
Item {
    id: row
    property string label
    default property alias control: slot.data

    implicitHeight: Math.max(26, slot.height)

    Text {
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        text: row.label
        font.family: Darkroom.uiFontFamily
        font.pixelSize: 12
        color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.75)
    }
    Item {
        id: slot
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: childrenRect.width
        height: childrenRect.height
    }
}
