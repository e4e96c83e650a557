import QtQuick
import QtQuick.Layouts
import Pelko.Core
import Pelko.Ui

// The card under a failed track: what failed, the error to copy, and ignore or retry. The
// owner collapses the card and cancels or retries the job on dismissRequested/retryRequested;
// its feedback link opens the form about the failure beside itself.
Rectangle {
    id: card
    property string title
    property string detail
    property bool isOriginal
    readonly property FailureDetailsModel details: model

    signal dismissRequested()
    signal retryRequested()
    signal feedbackRequested()

    FailureDetailsModel { id: model; title: card.title; detail: card.detail; isOriginal: card.isOriginal }
    PanelCardStyle { id: look; tone: PanelCardStyle.Failure }
    FontMetrics { id: bodyMetrics; font.family: Darkroom.uiFontFamily; font.pixelSize: look.bodyFontSize }

    implicitWidth: 288
    implicitHeight: column.implicitHeight + 2 * look.verticalPadding
    radius: look.cornerRadius
    color: look.fillColor
    border.width: 1
    border.color: look.ringColor

    ColumnLayout {
        id: column
        x: look.horizontalPadding
        y: look.verticalPadding
        width: parent.width - 2 * look.horizontalPadding
        spacing: look.spacing

        Text {
            objectName: "failureTitle"
            Layout.fillWidth: true
            text: model.shownTitle
            wrapMode: Text.Wrap
            font.family: Darkroom.uiFontFamily
            font.pixelSize: look.titleFontSize
            font.weight: Font.DemiBold
            color: look.titleColor
        }
        TextEdit {
            objectName: "failureDetail"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, model.detailMaximumLines * bodyMetrics.lineSpacing)
            visible: model.showsDetail
            clip: true
            readOnly: true
            selectByMouse: true
            text: model.shownDetail
            wrapMode: TextEdit.Wrap
            font.family: Darkroom.uiFontFamily
            font.pixelSize: look.bodyFontSize
            color: look.bodyColor
            selectionColor: Darkroom.amber
            selectedTextColor: Darkroom.onAmber
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: look.buttonRowTopPadding
            spacing: 12
            CardLinkButton {
                id: feedbackButton
                objectName: "feedbackButton"
                text: model.feedbackTitle
                onClicked: {
                    card.feedbackRequested()
                    feedbackPopup.show(FeedbackCenter.makeReportForm(model.feedbackSource, model.feedbackLines))
                }
                FeedbackPopup {
                    id: feedbackPopup
                }
            }
            CardLinkButton {
                objectName: "copyButton"
                text: model.copyTitle
                onClicked: model.copyError()
            }
            Item { Layout.fillWidth: true }
            QuietButton {
                objectName: "dismissButton"
                buttonHeight: look.buttonHeight
                text: model.dismissTitle
                onClicked: card.dismissRequested()
            }
            AmberButton {
                objectName: "retryButton"
                buttonHeight: look.buttonHeight
                text: model.retryTitle
                onClicked: card.retryRequested()
            }
        }
    }
}
