import QtQuick
import QtQml
import QtQuick.Controls
import Pelko.Ui

// The switcher at the top of the sidebar: names the open library and opens its menu, on a
// click or on Space or Return.
FocusButton {
    id: switcher
    required property LibrarySwitcherModel model
    objectName: "librarySwitcher"
    implicitHeight: 26 + 12
    ringRadius: 8
    text: model.name

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: hover.hovered || switcher.menuOpen ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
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
            Text {
                objectName: "libraryName"
                width: parent.width
                text: switcher.model.name
                elide: Text.ElideMiddle
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Darkroom.text
            }
            Text {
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
    onClicked: switcher.openMenu()
    ToolTip.visible: hover.hovered && switcher.model.tooltip !== "" && !switcher.menuOpen
    ToolTip.delay: 700
    ToolTip.text: switcher.model.tooltip

    // The menu is made the first time it opens.
    readonly property bool menuOpen: menuLayer.item !== null && (menuLayer.item as Menu).visible
    function openMenu() {
        if (menuLayer.status === Loader.Null)
            menuLayer.setSource("LibrarySwitcherMenu.qml", { model: switcher.model, switcherWidth: Qt.binding(() => switcher.width) })
        const menu = menuLayer.item as Menu
        menu.popup(0, switcher.height + 4)
    }
    Loader {
        id: menuLayer
    }
}
