pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The compact pop-up menu of an option line, 130 wide. The owner gives `model` (entries with
// `textRole`/`valueRole`), shows its value through `selection` and writes it on chosen().
ComboBox {
    id: field
    property var selection
    signal chosen(var value)

    OptionRowLook { id: look }

    implicitWidth: look.popupWidth
    implicitHeight: look.popupHeight
    font.family: Darkroom.uiFontFamily
    font.pixelSize: look.labelFontSize
    // The selection may arrive before the model; show it again whenever either changes.
    function showSelection() { currentIndex = indexOfValue(selection) }
    onSelectionChanged: showSelection()
    onModelChanged: showSelection()
    Component.onCompleted: showSelection()
    palette.button: Darkroom.raised
    palette.buttonText: Darkroom.text
    palette.window: Darkroom.raised
    palette.windowText: Darkroom.text
    palette.base: Darkroom.raised
    palette.text: Darkroom.text
    palette.light: Darkroom.raised
    palette.mid: Darkroom.hairline
    palette.dark: Darkroom.hairline
    palette.highlight: Darkroom.amber
    palette.highlightedText: Darkroom.onAmber
    onActivated: chosen(currentValue)
    // The list is as wide as its longest choice, so that no two choices read alike, and grows
    // towards the leading side, as the field sits at the trailing edge.
    popup.width: Math.max(width, ChoiceListWidth.of(model, textRole, font, 32))
    popup.x: width - popup.width
    // A long choice ends in "…" inside the narrow field; the list shows it whole.
    contentItem: Text {
        leftPadding: 6
        rightPadding: 22 // the arrows
        text: field.displayText
        font: field.font
        color: Darkroom.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    delegate: ItemDelegate {
        required property int index
        required property var model
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        text: field.textRole ? (Array.isArray(field.model) ? modelData[field.textRole] : model[field.textRole]) : modelData
        font: field.font
        highlighted: field.highlightedIndex === index
        hoverEnabled: field.hoverEnabled
        palette.text: Darkroom.text
        palette.windowText: Darkroom.text
        palette.buttonText: Darkroom.text
        palette.midlight: Darkroom.hairline
        palette.light: Darkroom.hairline
        palette.highlight: Darkroom.amber
        palette.highlightedText: Darkroom.text
    }
}
