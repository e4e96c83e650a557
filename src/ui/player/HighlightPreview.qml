import QtQuick
import Pelko.Ui

// The card over a hovered highlight: its frame with number and length, title, reason, range.
Rectangle {
    id: card
    objectName: "highlightPreview"
    required property HighlightScrubberModel scrubber
    width: 240
    implicitHeight: content.implicitHeight + 22
    radius: 10
    color: Qt.rgba(Darkroom.panel.r, Darkroom.panel.g, Darkroom.panel.b, 0.94)
    border.color: Darkroom.hairline
    border.width: 1

    Column {
        id: content
        x: 10
        y: 10
        width: card.width - 20
        spacing: 8
        Item {
            objectName: "highlightPreviewPicture"
            visible: card.scrubber.videoPath !== ""
            width: 220
            height: 124
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: "black"
                clip: true
                CoverImage {
                    anchors.fill: parent
                    image: frames.image
                }
            }
            ClipFrameLoader {
                id: frames
                path: card.visible ? card.scrubber.videoPath : ""
                time: card.scrubber.previewTime
            }
            HighlightNumber {
                x: 6
                y: 6
                number: card.scrubber.previewNumber
            }
            Rectangle {
                anchors { right: parent.right; bottom: parent.bottom; margins: 6 }
                width: length.implicitWidth + 10
                height: 16
                radius: 4
                color: Qt.rgba(0, 0, 0, 0.62)
                Text {
                    id: length
                    anchors.centerIn: parent
                    text: card.scrubber.previewLength
                    color: Darkroom.text
                    font.pixelSize: 10
                    font.family: "monospace"
                }
            }
        }
        Column {
            x: 2
            width: parent.width - 4
            spacing: 3
            Text {
                objectName: "highlightPreviewTitle"
                width: parent.width
                text: card.scrubber.previewTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Darkroom.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                visible: text !== ""
                text: card.scrubber.previewReason
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Darkroom.textTertiary
                font.pixelSize: 11
            }
            Text {
                width: parent.width
                text: card.scrubber.previewRange
                color: Darkroom.textSecondary
                font.pixelSize: 11
                font.family: "monospace"
            }
        }
    }
}
