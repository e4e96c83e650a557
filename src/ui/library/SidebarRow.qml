import QtQuick
import Pelko.Ui

// One row of the sidebar's list: icon, title and an optional count.
Item {
    id: row
    required property string title
    required property string icon
    required property string countText
    required property bool selected
    property bool focused: false
    signal clicked()

    implicitHeight: 28
    Rectangle {
        anchors.fill: parent
        radius: 7
        color: row.selected ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.16)
                            : (hover.hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent")
        FocusRing { shown: row.focused; outset: 0; shapeRadius: parent.radius }
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        Item {
            width: 18
            height: parent.height
            LibraryIcon {
                anchors.centerIn: parent
                name: row.icon
                size: 15
                color: row.selected ? Darkroom.amber : Darkroom.textSecondary
            }
        }
        Text {
            width: parent.width - 18 - 8 - (count.visible ? count.implicitWidth + 8 : 0)
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: row.title
            elide: Text.ElideRight
            font.pixelSize: 13
            font.weight: row.selected ? Font.DemiBold : Font.Normal
            color: Darkroom.text
            opacity: row.selected ? 1 : 0.82
        }
        Text {
            id: count
            visible: row.countText !== ""
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: row.countText
            font.pixelSize: 11
            font.family: Darkroom.monoFontFamily
            color: row.selected ? Darkroom.amberSoft : Darkroom.textTertiary
        }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: row.clicked() }
}
