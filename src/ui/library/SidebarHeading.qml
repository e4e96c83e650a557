import QtQuick
import Pelko.Ui

// A section heading of the sidebar's list.
Text {
    required property string title
    text: title
    font.pixelSize: 11
    font.weight: Font.DemiBold
    color: Darkroom.textFaint
}
