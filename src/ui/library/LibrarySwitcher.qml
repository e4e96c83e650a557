import QtQuick
import QtQml
import QtQuick.Controls
import Pelko.Ui

// The switcher at the top of the sidebar: names the open library and opens its menu.
Item {
    id: switcher
    required property LibrarySwitcherModel model
    objectName: "librarySwitcher"
    implicitHeight: 26 + 12

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: hover.hovered || menu.visible ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 9
        Rectangle {
            width: 26
            height: 26
            radius: 7
            color: Darkroom.amber
            LibraryIcon {
                anchors.centerIn: parent
                name: "film.stack"
                size: 16
                strokeWidth: 2.2
                color: Darkroom.onAmber
            }
        }
        Column {
            width: parent.width - 26 - 9 - 9 - 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Label {
                objectName: "libraryName"
                width: parent.width
                text: switcher.model.name
                elide: Text.ElideMiddle
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Darkroom.text
            }
            Label {
                objectName: "libraryFilmCount"
                width: parent.width
                text: switcher.model.filmCount
                elide: Text.ElideRight
                font.pixelSize: 11
                color: Darkroom.textTertiary
            }
        }
        LibraryIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.up.chevron.down"
            size: 12
            strokeWidth: 2.2
            color: Darkroom.textTertiary
        }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: menu.popup(0, switcher.height + 4) }
    ToolTip.visible: hover.hovered && switcher.model.tooltip !== "" && !menu.visible
    ToolTip.delay: 700
    ToolTip.text: switcher.model.tooltip

    Menu {
        id: menu
        objectName: "librarySwitcherMenu"
        focus: true
        font.pixelSize: 13
        width: Math.max(220, switcher.width)
        MenuItem {
            enabled: false
            text: switcher.model.heading
            font.pixelSize: 11
        }
        Instantiator {
            model: switcher.model.libraries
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
                object.triggered.connect(() => switcher.model.choose(index))
            }
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
        MenuSeparator {}
        MenuItem { text: switcher.model.newTitle; onTriggered: switcher.model.newLibrary() }
        MenuItem { text: switcher.model.openTitle; onTriggered: switcher.model.openLibrary() }
        MenuSeparator {}
        MenuItem { text: switcher.model.revealTitle; onTriggered: switcher.model.reveal() }
    }
}
