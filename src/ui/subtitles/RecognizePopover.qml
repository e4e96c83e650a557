import QtQuick
import QtQuick.Layouts
import Pelko.Core
import Pelko.Ui

// The studio's small "识别字幕" popover for a film: the recognition's three choices and
// "开始识别" (Return), which closes the popover and then hands the job to the pipeline.
Item {
    id: host
    objectName: "recognizePopover"
    property PlayerModel player: null
    property PipelineCoordinator pipeline: null
    property AppSettings settings: null
    property SpeechModelStore models: null
    property WindowRouter router: null
    signal closeRequested()

    implicitWidth: look.recognizeWidth
    implicitHeight: column.implicitHeight + 2 * look.recognizeVerticalPadding

    SubtitlePopover {
        id: state
        place: SubtitlePopover.Studio
        player: host.player
        pipeline: host.pipeline
        settings: host.settings
        models: host.models
        onCloseRequested: host.closeRequested()
        onWindowRequested: (scene) => { if (host.router) host.router.open(scene) }
        Component.onCompleted: toggleExpanded("recognize-original")
    }
    SubtitlePopoverLook { id: look }
    readonly property var labels: state.labels

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: host.visible
        onActivated: start.clicked()
    }

    ColumnLayout {
        id: column
        x: look.recognizeHorizontalPadding
        y: look.recognizeVerticalPadding
        width: host.width - 2 * look.recognizeHorizontalPadding
        spacing: look.recognizeSpacing
        Text {
            text: host.labels.recognizeTitle
            color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.85)
            font.family: Darkroom.uiFontFamily
            font.pixelSize: look.footerFontSize
            font.weight: Font.DemiBold
        }
        RecognizeFields {
            Layout.fillWidth: true
            popover: state
        }
        Text {
            Layout.fillWidth: true
            text: host.labels.recognizeLocally
            wrapMode: Text.Wrap
            color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.45)
            font.family: Darkroom.uiFontFamily
            font.pixelSize: look.headerFontSize
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Item { Layout.fillWidth: true }
            AmberButton {
                id: start
                objectName: "startRecognitionButton"
                buttonHeight: 26
                text: host.labels.startRecognition
                onClicked: {
                    host.closeRequested()
                    state.confirmPanel()
                }
            }
        }
    }
}
