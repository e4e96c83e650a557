import QtQuick
import QtQuick.Controls
import Pelko.Ui

// A group of form rows on an inset panel, with an optional heading above and footer below.
Column {
    id: section
    property string title
    property string footer
    property color footerColor: Darkroom.textTertiary
    default property alias rows: rowColumn.data
    spacing: 6

    Label {
        visible: section.title !== ""
        leftPadding: 4
        text: section.title
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Darkroom.textSecondary
    }
    Rectangle {
        width: section.width
        height: rowColumn.implicitHeight + 8
        radius: 10
        color: Darkroom.panel
        border.width: 1
        border.color: Darkroom.hairline
        Column {
            id: rowColumn
            x: 14
            y: 4
            width: parent.width - 28
        }
    }
    Label {
        objectName: "sectionFooter"
        visible: section.footer !== ""
        width: section.width
        leftPadding: 4
        rightPadding: 4
        text: section.footer
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: section.footerColor
    }
}
