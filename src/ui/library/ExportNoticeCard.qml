import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The card of a finished or failed export in the window's bottom-trailing corner.
Item {
    id: notice
    required property ExportNoticeModel model
    objectName: "exportNotice"
    width: 300
    height: card.height
    // False until the card is made, so that a card made for its first notice slides in too.
    property bool made: false
    Component.onCompleted: made = true
    readonly property bool shown: model.visible && made
    visible: shown || leaving.running
    opacity: shown ? 1 : 0
    transform: Translate { y: notice.shown ? 0 : 24; Behavior on y { NumberAnimation { duration: notice.model.animationDuration; easing.type: Easing.OutCubic } } }
    Behavior on opacity { NumberAnimation { id: leaving; duration: notice.model.animationDuration; easing.type: Easing.OutCubic } }
    Binding {
        target: notice.model
        property: "keysInside"
        value: feedbackLink.activeFocus || closeButton.activeFocus || revealButton.activeFocus
    }

    Rectangle {
        // The shadow: black at half opacity, 8 down.
        x: 0; y: 8
        width: card.width
        height: card.height
        radius: 10
        color: Qt.rgba(0, 0, 0, 0.5)
        opacity: 0.6
    }
    Rectangle {
        id: card
        width: parent.width
        height: content.implicitHeight + 24
        radius: 10
        color: Darkroom.raised
        border.width: 1
        border.color: Darkroom.hairline

        Column {
            id: content
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 8
            Row {
                spacing: 7
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6; height: 6; radius: 3
                    color: notice.model.isFailure ? Darkroom.coral : Darkroom.green
                }
                Label {
                    objectName: "noticeHeadline"
                    text: notice.model.headline
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Darkroom.text
                }
            }
            Label {
                objectName: "noticeFile"
                width: parent.width
                text: notice.model.fileName
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: 11
                font.family: Darkroom.monoFontFamily
                color: Darkroom.textSecondary
            }
            Label {
                visible: notice.model.isFailure
                width: parent.width
                text: notice.model.failureText
                // Read whole, never cut off inside a word.
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Darkroom.textSecondary
            }
            Item {
                width: parent.width
                height: 24
                FocusButton {
                    id: feedbackLink
                    objectName: "noticeFeedback"
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: linkText.implicitWidth
                    implicitHeight: linkText.implicitHeight
                    ringRadius: 3
                    text: linkText.text
                    onClicked: notice.model.openFeedback()
                    Label {
                        id: linkText
                        text: notice.model.feedbackTitle
                        font.pixelSize: 11
                        font.underline: linkHover.hovered
                        color: Darkroom.textTertiary
                    }
                    HoverHandler { id: linkHover; cursorShape: Qt.PointingHandCursor }
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    LibraryButton {
                        id: closeButton
                        objectName: "noticeClose"
                        text: notice.model.closeTitle
                        onClicked: notice.model.close()
                    }
                    LibraryButton {
                        id: revealButton
                        objectName: "noticeReveal"
                        visible: notice.model.showsReveal
                        amber: true
                        text: notice.model.revealTitle
                        onClicked: notice.model.revealOutput()
                    }
                }
            }
        }
    }
}
