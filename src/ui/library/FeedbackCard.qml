import QtQuick
import Pelko.Ui

// The card that opens the feedback form, on a click or on Space or Return.
FocusButton {
    id: card
    required property string title
    required property string caption
    objectName: "feedbackCard"
    ringRadius: 9
    text: title
    implicitHeight: column.implicitHeight + 18

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: hover.hovered ? Darkroom.raised
                             : Qt.rgba(Darkroom.raised.r, Darkroom.raised.g, Darkroom.raised.b, 0.6)
        border.width: 1
        border.color: Darkroom.hairline
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 10
        LibraryIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "exclamationmark.bubble"
            size: 16
            color: Darkroom.amber
        }
        Column {
            id: column
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 26
            spacing: 1
            Text {
                width: parent.width
                text: card.title
                elide: Text.ElideRight
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Darkroom.text
            }
            Text {
                width: parent.width
                text: card.caption
                elide: Text.ElideRight
                font.pixelSize: 11
                color: Darkroom.textTertiary
            }
        }
    }
    HoverHandler { id: hover }
}
