import QtQuick
import QtQml
import QtQuick.Controls
import Pelko.Ui

// A card's menu of the wall.
Menu {
    id: menu
    required property var face
    // The entries are made when the menu opens, not with every card.
    Instantiator {
        active: menu.visible
        model: menu.face.menu || []
        delegate: MenuItem {
            id: entry
            required property var modelData
            readonly property bool isSeparator: modelData.separator === true
            text: modelData.title || ""
            enabled: modelData.enabled === true
            implicitHeight: isSeparator ? 9 : 30
            contentItem: Item {
                Rectangle {
                    visible: entry.isSeparator
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: Darkroom.hairline
                }
                Text {
                    visible: !entry.isSeparator
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.text
                    color: entry.modelData.destructive ? Darkroom.coral : (entry.enabled ? Darkroom.text : Darkroom.textFaint)
                    font.pixelSize: 13
                }
            }
            onTriggered: entry.modelData.card.run(entry.modelData.command)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
