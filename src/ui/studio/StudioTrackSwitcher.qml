import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Core
import Pelko.Ui

// The button in the transcript column's header that names the transcript's tracks and, while
// recognition or a translation runs, its language and progress; a click opens the studio's
// track popover. Tab reaches it, Space or Return opens the popover as a click does; Escape or
// a click outside closes it.
//   studio, player, pipeline: the film's StudioModel, its PlayerModel, the PipelineCoordinator
//   settings, library, models, navigation, alerts, router: what the popover works with
Item {
    id: switcher
    objectName: "studioTrackSwitcher"
    required property StudioModel studio
    required property PlayerModel player
    required property PipelineCoordinator pipeline
    property AppSettings settings: null
    property LibraryService library: null
    property SpeechModelStore models: null
    property AppNavigation navigation: null
    property AlertPresenter alerts: null
    property WindowRouter router: null
    readonly property bool isOpen: popup.opened

    implicitWidth: 240
    implicitHeight: label.height

    TrackSwitcherModel {
        id: vm
        studio: switcher.studio
        player: switcher.player
        pipeline: switcher.pipeline
    }

    AbstractButton {
        id: label
        objectName: "trackSwitcherButton"
        width: switcher.width
        height: 30 + (vm.showsProgress ? 7 : 0)
        ToolTip.visible: hovered && !popup.opened
        ToolTip.text: qsTranslate("Studio", "换字幕或新建译文")
        onClicked: popup.opened ? popup.close() : popup.open()
        background: Rectangle {
            radius: 8
            color: popup.opened ? Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.10) : Darkroom.raised
            border.width: 1
            border.color: popup.opened ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.5)
                                       : Darkroom.hairline
            FocusRing { shown: label.visualFocus; shapeRadius: parent.radius }
        }
        Item {
            anchors.fill: parent
            Row {
                id: line
                x: 7
                width: parent.width - 14
                height: 30
                spacing: 8
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    radius: 5
                    color: Darkroom.amber
                    Text {
                        objectName: "trackBadge"
                        anchors.centerIn: parent
                        text: vm.badge
                        font.family: Darkroom.uiFontFamily
                        font.pixelSize: 10
                        font.bold: true
                        color: Darkroom.onAmber
                    }
                }
                Text {
                    id: nameText
                    objectName: "trackName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, line.width - 26 - (second.visible ? second.width + 8 : 0)
                                    - statusText.width - 30)
                    text: vm.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Darkroom.text
                }
                Row {
                    id: second
                    objectName: "trackSecond"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: vm.secondName !== ""
                    spacing: 3
                    IconImage {
                        anchors.verticalCenter: parent.verticalCenter
                        source: Icons.source("text.below.photo")
                        sourceSize.width: 9
                        sourceSize.height: 9
                        color: Darkroom.textSecondary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: vm.secondName
                        font.family: Darkroom.uiFontFamily
                        font.pixelSize: 12
                        color: Darkroom.textSecondary
                    }
                }
                Item {
                    height: 1
                    width: Math.max(4, line.width - x - statusText.width - chevron.width - (statusText.visible ? 16 : 8))
                }
                Text {
                    id: statusText
                    objectName: "trackStatus"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: vm.status !== ""
                    width: visible ? implicitWidth : 0
                    text: vm.status
                    font.family: Darkroom.monoFontFamily
                    font.pixelSize: 11
                    color: Darkroom.amber
                }
                IconImage {
                    id: chevron
                    anchors.verticalCenter: parent.verticalCenter
                    source: Icons.source("chevron.up.chevron.down")
                    sourceSize.width: 10
                    sourceSize.height: 10
                    color: Darkroom.textSecondary
                }
            }
            Rectangle {
                objectName: "trackProgressTrack"
                visible: vm.showsProgress
                x: 8
                y: 30
                width: parent.width - 16
                height: 2
                radius: 1
                color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.12)
                Rectangle {
                    objectName: "trackProgressFill"
                    height: parent.height
                    radius: 1
                    width: parent.width * vm.progressWidth
                    opacity: vm.progressOpacity
                    color: Darkroom.amber
                }
            }
        }
    }

    Popup {
        id: popup
        objectName: "studioTrackPopup"
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        margins: 8
        y: label.height + 4
        padding: 0
        background: Rectangle {
            color: Darkroom.panel
            border.color: Darkroom.hairline
            radius: 12
        }
        contentItem: StudioTrackPopover {
            player: switcher.player
            pipeline: switcher.pipeline
            settings: switcher.settings
            library: switcher.library
            models: switcher.models
            navigation: switcher.navigation
            alerts: switcher.alerts
            router: switcher.router
            onCloseRequested: popup.close()
        }
    }
}
