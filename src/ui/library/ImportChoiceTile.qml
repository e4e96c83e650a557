import QtQuick
import QtQuick.Controls
import Pelko.Ui

// A selectable tile of the import sheet: title and caption; a click or Space chooses it.
FocusButton {
    id: tile
    required property string title
    required property string caption
    required property bool selected
    signal chosen()
    implicitHeight: 64
    ringRadius: 9
    text: title
    Accessible.role: Accessible.RadioButton
    Accessible.checked: selected
    onClicked: tile.chosen()

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: tile.selected ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.14)
                             : (hover.hovered ? Qt.rgba(1, 1, 1, 0.06) : Darkroom.raised)
        border.width: 1
        border.color: tile.selected ? Darkroom.amber : Darkroom.hairline
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        width: parent.width - 24
        spacing: 3
        Label {
            width: parent.width
            text: tile.title
            elide: Text.ElideRight
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: tile.selected ? Darkroom.amberSoft : Darkroom.text
        }
        Label {
            width: parent.width
            text: tile.caption
            elide: Text.ElideRight
            font.pixelSize: 11
            color: Darkroom.textTertiary
        }
    }
    HoverHandler { id: hover }
}
