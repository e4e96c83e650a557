import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// "识别字幕": opens the small recognition popover under the button; starting there or pressing
// Escape or clicking outside closes it.
//   player, pipeline: the film's PlayerModel and the PipelineCoordinator
//   settings, models, router: what the popover works with
Item {
    id: host
    objectName: "studioRecognizeButton"
    required property PlayerModel player
    required property PipelineCoordinator pipeline
    property AppSettings settings: null
    property SpeechModelStore models: null
    property WindowRouter router: null
    readonly property bool isOpen: popup.opened
    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    AmberButton {
        id: button
        objectName: "recognizeButton"
        buttonHeight: 32
        symbol: "waveform.badge.mic"
        text: qsTranslate("Studio", "识别字幕")
        ToolTip.visible: hovered && !popup.opened
        ToolTip.text: qsTranslate("Studio", "在本机识别说的话，做成字幕")
        onClicked: popup.opened ? popup.close() : popup.open()
    }
    Popup {
        id: popup
        objectName: "recognizePopup"
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        margins: 8
        y: button.height + 4
        x: (button.width - width) / 2
        padding: 0
        background: Rectangle {
            color: Darkroom.panel
            border.color: Darkroom.hairline
            radius: 12
        }
        contentItem: RecognizePopover {
            player: host.player
            pipeline: host.pipeline
            settings: host.settings
            models: host.models
            router: host.router
            onCloseRequested: popup.close()
        }
    }
}
