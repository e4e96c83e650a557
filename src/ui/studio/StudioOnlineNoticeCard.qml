import QtQuick
import Pelko.Ui

// The notice of a film that plays online, over the corner of the studio's stage.
Rectangle {
    id: card
    objectName: "studioOnlineNotice"
    required property StudioOnlineNotice notice
    visible: card.notice.shown
    height: column.implicitHeight + 24
    radius: 10
    color: Darkroom.panel
    border.color: Darkroom.hairline

    Column {
        id: column
        x: 14
        y: 12
        width: card.width - 28
        spacing: 4
        Text {
            width: parent.width
            text: card.notice.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Darkroom.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            text: card.notice.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Darkroom.textSecondary
            font.pixelSize: 12
        }
        // A little air between the text and the action.
        Item { width: 1; height: 4; visible: download.visible }
        AmberButton {
            id: download
            objectName: "studioOnlineDownload"
            visible: card.notice.offersDownload
            buttonHeight: 26
            symbol: "arrow.down.circle"
            text: card.notice.downloadTitle
            onClicked: card.notice.downloadVideo()
        }
    }
}
