import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl
import QtQuick.Layouts
import Pelko.Ui

// An entry that starts new work: a rounded icon, the title and a chevron that says whether
// its panel is open ("chevron.up.chevron.down" for a menu).
T.AbstractButton {
    id: entry
    property string symbol
    property string chevron: "chevron.down"
    SubtitlePopoverLook { id: look }
    HoverHandler { id: hover }

    implicitHeight: look.entryHeight
    implicitWidth: 260
    leftPadding: look.entryInset
    rightPadding: look.entryInset
    Accessible.role: Accessible.Button
    Accessible.name: text

    background: Rectangle {
        radius: look.entryRadius
        FocusRing { shown: entry.visualFocus; shapeRadius: parent.radius; outset: 0 }
        color: hover.hovered ? Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, look.entryHoverFill) : "transparent"
        FocusRing { shown: entry.visualFocus; outset: 0; shapeRadius: parent.radius }
    }
    contentItem: RowLayout {
        spacing: look.entrySpacing
        Rectangle {
            Layout.preferredWidth: look.entryIconSize
            Layout.preferredHeight: look.entryIconSize
            radius: look.entryIconRadius
            color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, look.entryIconFill)
            IconImage {
                anchors.centerIn: parent
                source: Icons.source(entry.symbol)
                sourceSize.width: 12
                sourceSize.height: 12
                color: Darkroom.text
            }
        }
        Text {
            Layout.fillWidth: true
            text: entry.text
            color: Darkroom.text
            font.family: Darkroom.uiFontFamily
            font.pixelSize: look.entryTitleSize
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
        IconImage {
            source: Icons.source(entry.chevron)
            sourceSize.width: look.chevronSize
            sourceSize.height: look.chevronSize
            color: Darkroom.textSecondary
        }
    }
}
