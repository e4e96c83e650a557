import QtQuick
import Pelko.Ui

// The heading of a list section or a group of controls, with an optional faint note after it
// in the same size, so the two share a baseline.
Row {
    id: root
    property string title
    property string note
    spacing: 6

    Text {
        text: root.title
        font.family: Darkroom.uiFontFamily
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Darkroom.textSecondary
    }
    Text {
        objectName: "sectionNote"
        visible: root.note !== ""
        text: root.note
        font.family: Darkroom.uiFontFamily
        font.pixelSize: 11
        color: Darkroom.textFaint
    }
}
