import QtQuick
import QtQuick.Layouts
import Pelko.Ui

// The title and caption over a group of the subtitle popover.
RowLayout {
    id: header
    property string title
    property string caption
    SubtitlePopoverLook { id: look }
    spacing: look.headerSpacing
    Layout.topMargin: look.headerTop
    Layout.bottomMargin: look.headerBottom
    Layout.leftMargin: look.sideInset
    Layout.rightMargin: look.sideInset
    Text {
        text: header.title
        color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, look.headerTitleOpacity)
        font.family: Darkroom.uiFontFamily
        font.pixelSize: look.headerFontSize
        font.weight: Font.DemiBold
    }
    Text {
        Layout.fillWidth: true
        text: header.caption
        color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, look.headerCaptionOpacity)
        font.family: Darkroom.uiFontFamily
        font.pixelSize: look.headerFontSize
        elide: Text.ElideRight
    }
}
