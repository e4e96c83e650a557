import QtQuick
import QtQuick.Controls
import Pelko.Ui

// One labelled row of the export sheet: the label right-aligned in 60 pt, the control beside it.
Item {
    id: row
    property string label
    default property alias control: slot.data
    implicitHeight: Math.max(caption.implicitHeight, slot.childrenRect.height)
    Label {
        id: caption
        width: 60
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: row.label
        font.family: Darkroom.uiFontFamily
        font.pixelSize: 12
        color: Darkroom.textSecondary
    }
    Item {
        id: slot
        anchors.left: caption.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: childrenRect.height
    }
}
