pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// A selectable row of the subtitle step: symbol, title over caption, an accessory while
// selected (the target-language menu), and a check box. The whole row is the click target.
AbstractButton {
    id: row
    property string systemImage
    property string caption
    property bool selected: false
    // The accessory menu: its entries, the chosen one, its face and hidden label.
    property bool hasMenu: false
    property var menuEntries: []
    property int menuIndex: -1
    property string menuFace
    property string menuLabel
    signal menuChosen(int index)

    hoverEnabled: true
    implicitHeight: 62
    Accessible.role: Accessible.CheckBox
    Accessible.checked: selected
    Accessible.name: text

    background: Rectangle {
        radius: 12
        color: row.selected ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.08)
                            : (row.hovered ? Darkroom.raised : Darkroom.panel)
        border.width: 1
        border.color: row.selected ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.7) : Darkroom.hairline
        FocusRing { shown: row.visualFocus; shapeRadius: parent.radius }
    }
    contentItem: Item {}
    Item {
        anchors.fill: parent
        Item {
            id: symbol
            x: 16
            width: 26
            height: 26
            anchors.verticalCenter: parent.verticalCenter
            IconImage {
                anchors.centerIn: parent
                source: Icons.source(row.systemImage)
                sourceSize.width: 18
                sourceSize.height: 18
                color: row.selected ? Darkroom.amber : Darkroom.textSecondary
            }
        }
        Column {
            anchors.left: symbol.right
            anchors.leftMargin: 14
            anchors.right: menuFace.visible ? menuFace.left : check.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Label {
                width: parent.width
                text: row.text
                elide: Text.ElideRight
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Darkroom.text
            }
            Label {
                width: parent.width
                text: row.caption
                elide: Text.ElideRight
                font.pixelSize: 12
                color: Darkroom.textSecondary
            }
        }
        FocusButton {
            id: menuFace
            objectName: row.hasMenu ? "targetLanguageMenu" : ""
            visible: row.selected && row.hasMenu
            anchors.right: check.left
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: faceRow.implicitWidth + 16
            height: 26
            ringRadius: 7
            Accessible.role: Accessible.ComboBox
            Accessible.name: row.menuLabel
            onClicked: languageMenu.popup(menuFace, 0, menuFace.height)
            Rectangle {
                anchors.fill: parent
                radius: 7
                color: Darkroom.base
                border.width: 1
                border.color: Darkroom.hairline
            }
            Row {
                id: faceRow
                anchors.centerIn: parent
                spacing: 6
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.menuFace
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Darkroom.text
                }
                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    source: Icons.source("chevron.up.chevron.down")
                    sourceSize.width: 9
                    sourceSize.height: 9
                    color: Darkroom.textSecondary
                }
            }
            Menu {
                id: languageMenu
                Repeater {
                    model: row.menuEntries
                    MenuItem {
                        required property string modelData
                        required property int index
                        text: modelData
                        checkable: true
                        checked: index === row.menuIndex
                        onTriggered: row.menuChosen(index)
                    }
                }
            }
        }
        Item {
            id: check
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            Rectangle {
                visible: row.selected
                anchors.fill: parent
                anchors.margins: 1
                radius: 3
                color: Darkroom.amber
                IconImage {
                    anchors.centerIn: parent
                    source: Icons.source("checkmark")
                    sourceSize.width: 11
                    sourceSize.height: 11
                    color: Darkroom.onAmber
                }
            }
            Rectangle {
                visible: !row.selected
                anchors.fill: parent
                anchors.margins: 1.5
                radius: 3
                color: "transparent"
                border.width: 1.2
                border.color: Darkroom.textFaint
            }
        }
    }
}
