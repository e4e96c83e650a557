import QtQuick
import Pelko.Ui

// One member of the sidebar's list: a section heading or a row.
Item {
    id: entry
    required property var modelData
    required property int index
    readonly property bool isHeading: modelData.kind === "heading"
    readonly property string title: modelData.title
    readonly property string countText: modelData.countText
    readonly property bool selected: modelData.selected
    signal chosen(int index)

    objectName: (isHeading ? "sidebarHeading" : "sidebarRow") + index
    width: parent ? parent.width : 0
    implicitHeight: isHeading ? heading.implicitHeight + 4 + (modelData.firstHeading ? 0 : 16) : 28

    Text {
        id: heading
        visible: entry.isHeading
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        text: entry.title
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Darkroom.textFaint
    }
    SidebarRow {
        visible: !entry.isHeading
        anchors.fill: parent
        title: entry.title
        icon: entry.modelData.icon
        countText: entry.countText
        selected: entry.selected
        onClicked: entry.chosen(entry.index)
    }
}
