pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The pop-up list of a settings row. Its highlighted row, the current one on opening and then
// the one under the pointer, keeps the light text on the raised ground as the window menus do:
// the window's highlighted-text colour is the dark text meant for amber.
ComboBox {
    id: picker
    implicitHeight: 28
    font.pixelSize: 13
    // The list is as wide as its longest choice, so that no two choices read alike, and grows
    // towards the leading side, as the field sits at the trailing edge.
    popup.width: Math.max(width, ChoiceListWidth.of(model, textRole, font, 32))
    popup.x: width - popup.width
    delegate: ItemDelegate {
        required property int index
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        text: modelData
        font.family: picker.font.family
        font.pixelSize: picker.font.pixelSize
        font.weight: picker.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: picker.highlightedIndex === index
        hoverEnabled: picker.hoverEnabled
        palette.text: Darkroom.text
        palette.highlightedText: Darkroom.text
    }
}
