import QtQuick
import QtQuick.Controls
import Pelko.Ui

// A check box with a title and a one-line detail, under a divider.
Column {
    id: option
    property string title
    property bool checked: false
    property string detail
    signal toggled(bool on)
    spacing: 8
    Rectangle { width: parent.width; height: 1; color: Darkroom.hairline }
    Item {
        width: parent.width
        height: texts.implicitHeight
        Accessible.role: Accessible.CheckBox
        Accessible.checked: option.checked
        TapHandler { onTapped: option.toggled(!option.checked) }
        Row {
            spacing: 10
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                radius: 3.5
                color: option.checked ? Darkroom.amber : "transparent"
                border.width: option.checked ? 0 : 1
                border.color: Darkroom.textFaint
                Label {
                    anchors.centerIn: parent
                    visible: option.checked
                    text: "✓"
                    font.pixelSize: 10
                    font.weight: Font.Black
                    color: Darkroom.onAmber
                }
            }
            Column {
                id: texts
                spacing: 2
                Label { text: option.title; font.pixelSize: 12; font.weight: Font.DemiBold; color: Darkroom.text }
                Label { text: option.detail; font.pixelSize: 11; color: Darkroom.textTertiary }
            }
        }
    }
}
