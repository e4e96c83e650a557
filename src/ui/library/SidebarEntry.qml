import QtQuick
import Pelko.Ui

// One member of the sidebar's list: a section heading or a row, only the one it is.
Item {
    id: entry
    required property var modelData
    required property int index
    readonly property bool isHeading: modelData.kind === "heading"
    readonly property string title: modelData.title
    readonly property string countText: modelData.countText
    readonly property bool selected: modelData.selected
    // The list has the keyboard focus: the chosen row shows it.
    property bool keyFocus: false
    signal chosen(int index)

    objectName: (isHeading ? "sidebarHeading" : "sidebarRow") + index
    width: parent ? parent.width : 0
    implicitHeight: isHeading ? content.implicitHeight + 4 + (modelData.firstHeading ? 0 : 16) : 28

    Loader {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: entry.isHeading ? 8 : 0
        anchors.bottomMargin: entry.isHeading ? 4 : 0
        height: entry.isHeading ? implicitHeight : 28
        Component.onCompleted: {
            if (entry.isHeading)
                setSource("SidebarHeading.qml", { title: Qt.binding(() => entry.title) })
            else
                setSource("SidebarRow.qml", {
                    title: Qt.binding(() => entry.title), icon: Qt.binding(() => entry.modelData.icon),
                    countText: Qt.binding(() => entry.countText), selected: Qt.binding(() => entry.selected),
                    focused: Qt.binding(() => entry.keyFocus && entry.selected) })
        }
        onLoaded: if (!entry.isHeading) (item as SidebarRow).clicked.connect(() => entry.chosen(entry.index))
    }
}
