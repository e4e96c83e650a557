import QtQuick
import QtQml
import QtQuick.Controls
import Pelko.Ui

// The library switcher's menu: the libraries known, new, open and reveal.
Menu {
    id: menu
    required property LibrarySwitcherModel model
    property real switcherWidth: 220
    objectName: "librarySwitcherMenu"
    focus: true
    font.pixelSize: 13
    width: Math.max(220, menu.switcherWidth)
    MenuItem {
        enabled: false
        text: menu.model.heading
        font.pixelSize: 11
    }
    Instantiator {
        model: menu.model.libraries
        delegate: MenuItem {
            id: libraryItem
            required property var modelData
            required property int index
            readonly property bool isOpen: modelData.isOpen === true
            text: modelData.name
            checkable: false
            indicator: Item {
                x: 8
                width: 16
                height: parent.height
                LibraryIcon {
                    anchors.centerIn: parent
                    visible: libraryItem.isOpen
                    name: "checkmark"
                    size: 14
                    color: Darkroom.text
                }
            }
            leftPadding: 30
        }
        onObjectAdded: (index, object) => {
            menu.insertItem(index + 1, object)
            object.triggered.connect(() => menu.model.choose(index))
        }
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
    MenuSeparator {}
    MenuItem { text: menu.model.newTitle; onTriggered: menu.model.newLibrary() }
    MenuItem { text: menu.model.openTitle; onTriggered: menu.model.openLibrary() }
    MenuSeparator {}
    MenuItem { text: menu.model.revealTitle; onTriggered: menu.model.reveal() }
}
