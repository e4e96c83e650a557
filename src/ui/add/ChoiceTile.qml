import QtQuick
import QtQuick.Controls
import Pelko.Ui

// One of several choices of the add-videos dialogs: a title over a caption.
AbstractButton {
    id: tile
    property string caption
    property bool selected: false
    implicitHeight: SheetMetrics.tileHeight
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.RadioButton
    Accessible.checked: selected
    Accessible.name: text

    background: Rectangle {
        radius: 7
        color: tile.selected ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.14)
                             : (tile.hovered ? Darkroom.raised : Darkroom.base)
        border.width: tile.selected ? 1.5 : 1
        border.color: tile.selected ? Darkroom.amber : Darkroom.hairline
        FocusRing { shown: tile.visualFocus; shapeRadius: parent.radius }
    }
    contentItem: Column {
        spacing: 2
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.text
            elide: Text.ElideRight
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: tile.selected ? Darkroom.text : Darkroom.textSecondary
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.caption
            elide: Text.ElideRight
            font.pixelSize: 11
            color: tile.selected ? Darkroom.amber : Darkroom.textTertiary
        }
    }
}
