pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Pelko.Core
import Pelko.Ui

// The subtitle button of a player window's toolbar: what the subtitles are doing, an orange
// badge when work is blocked or failed, and the subtitle popover under it.
T.Button {
    id: button
    objectName: "subtitleMenu"
    property PlayerModel player: null
    property PipelineCoordinator pipeline: null
    property AppSettings settings: null
    property LibraryService library: null
    property SpeechModelStore models: null
    property AppNavigation navigation: null
    property AlertPresenter alerts: null
    property WindowRouter router: null
    readonly property SubtitlePopover popover: state
    readonly property bool isOpen: popup.opened
    // The host keeps its chrome up while the popover is open.
    signal interactionBegan()
    signal interactionEnded()

    SubtitlePopover {
        id: state
        place: SubtitlePopover.Player
        player: button.player
        pipeline: button.pipeline
        settings: button.settings
        library: button.library
        models: button.models
        navigation: button.navigation
        alerts: button.alerts
        onCloseRequested: popup.close()
        onWindowRequested: (scene) => { if (button.router) button.router.open(scene) }
    }
    SubtitlePopoverLook { id: look }

    implicitHeight: look.buttonHeight
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: 10
    rightPadding: 10
    hoverEnabled: true
    ToolTip.visible: hovered && !popup.opened
    ToolTip.text: state.labels.tooltip
    Accessible.name: state.menuTitle
    onClicked: popup.opened ? popup.close() : popup.open()

    background: Rectangle {
        radius: 7
        FocusRing { shown: button.visualFocus; shapeRadius: parent.radius }
        color: button.down || popup.opened ? Qt.rgba(1, 1, 1, 0.14) : button.hovered ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: Darkroom.hairline
    }
    contentItem: RowLayout {
            spacing: look.buttonSpacing
            IconImage {
                source: Icons.source("captions.bubble")
                sourceSize.width: look.buttonFontSize + 2
                sourceSize.height: look.buttonFontSize + 2
                color: Darkroom.text
            }
            Text {
                objectName: "subtitleMenuTitle"
                text: state.menuTitle
                color: Darkroom.text
                font.family: Darkroom.uiFontFamily
                font.pixelSize: look.buttonFontSize
                font.weight: Font.Medium
            }
            // The orange exclamation badge, drawn: the icon theme's emblem loses its mark when tinted.
            Rectangle {
                objectName: "subtitleMenuBadge"
                visible: state.needsAttention
                implicitWidth: look.buttonFontSize
                implicitHeight: look.buttonFontSize
                radius: width / 2
                color: "orange"
                Text {
                    anchors.centerIn: parent
                    text: "!"
                    color: Darkroom.onAmber
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: look.buttonFontSize - 3
                    font.bold: true
                }
            }
    }

    Popup {
        id: popup
        objectName: "subtitlePopover"
        // Keys go to the popover while it is open (Escape closes it); a press on the button
        // itself is left to the button, which closes it instead of reopening it.
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        y: button.height + 4
        x: Math.min(0, button.width - width)
        width: look.width
        padding: 0
        topPadding: look.topInset
        bottomPadding: look.bottomInset
        onAboutToShow: { state.reset(); button.interactionBegan() }
        onClosed: button.interactionEnded()
        background: Rectangle {
            color: Darkroom.panel
            border.color: Darkroom.hairline
            radius: 12
        }
        contentItem: SubtitlePopoverContent {
            popover: state
        }
    }
}
