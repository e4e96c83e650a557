pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Core
import Pelko.Ui

// The studio's bottom strip: a header with the title, the AI suggestions switch and the zoom
// controls, over the lane names and the scrolling timeline. Tab reaches the switch and the
// zoom controls; a click leaves the keys to the window.
Rectangle {
    id: panelView
    objectName: "studioTimelinePanel"
    required property TimelinePanelModel panel
    property int headerWidth: 96
    implicitHeight: 220
    color: Darkroom.panel

    Column {
        anchors.fill: parent

        Rectangle {
            width: panelView.width
            height: 1
            color: Darkroom.hairline
        }

        Item {
            id: header
            width: panelView.width
            height: 32

            Text {
                objectName: "timelineTitle"
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                text: panelView.panel.title
                color: Darkroom.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                Rectangle {
                    id: suggestionsSwitch
                    objectName: "suggestionsSwitch"
                    visible: panelView.panel.hasSuggestions
                    anchors.verticalCenter: parent.verticalCenter
                    width: switchRow.implicitWidth + 16
                    height: 20
                    radius: 10
                    color: panelView.panel.suggestionsShown
                           ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.14) : Darkroom.raised
                    readonly property color ink: panelView.panel.suggestionsShown ? Darkroom.amberSoft
                                                                                   : Darkroom.textSecondary
                    ToolTip.visible: switchHover.hovered
                    ToolTip.text: panelView.panel.suggestionsSwitchTooltip
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: switchText.text
                    Row {
                        id: switchRow
                        anchors.centerIn: parent
                        spacing: 4
                        IconImage {
                            anchors.verticalCenter: parent.verticalCenter
                            source: Icons.source("sparkles")
                            sourceSize.width: 11
                            sourceSize.height: 11
                            color: suggestionsSwitch.ink
                        }
                        Text {
                            id: switchText
                            objectName: "suggestionsSwitchText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: panelView.panel.suggestionsSwitchText
                            color: suggestionsSwitch.ink
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                    }
                    HoverHandler { id: switchHover }
                    AbstractButton {
                        id: switchButton
                        anchors.fill: parent
                        focusPolicy: Qt.TabFocus
                        Accessible.role: Accessible.CheckBox
                        Accessible.name: switchText.text
                        background: FocusRing { shown: switchButton.visualFocus; shapeRadius: 10 }
                        onClicked: panelView.panel.toggleSuggestions()
                    }
                }
                Item {
                    visible: suggestionsSwitch.visible
                    width: 8
                    height: 1
                }

                TimelineZoomButton {
                    objectName: "zoomOutButton"
                    anchors.verticalCenter: parent.verticalCenter
                    zoomsIn: false
                    tooltip: panelView.panel.zoomOutTooltip
                    onClicked: panelView.panel.zoomOut()
                }
                // With the focus, the arrows zoom.
                Slider {
                    id: zoomSlider
                    objectName: "zoomSlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 80
                    height: 16
                    padding: 0
                    from: 0
                    to: 1
                    stepSize: 0.05
                    value: panelView.panel.zoomFraction
                    onMoved: panelView.panel.zoomFraction = value
                    background: Item {
                        width: 80
                        height: 16
                        Rectangle {
                            y: (parent.height - height) / 2
                            width: 80
                            height: 3
                            radius: 1.5
                            color: Darkroom.raised
                            Rectangle {
                                width: parent.width * panelView.panel.zoomFraction
                                height: parent.height
                                radius: 1.5
                                color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.7)
                            }
                        }
                        FocusRing { shown: zoomSlider.visualFocus; shapeRadius: 8 }
                    }
                    handle: Rectangle {
                        x: panelView.panel.zoomFraction * (80 - width)
                        y: (16 - height) / 2
                        width: 10
                        height: 10
                        radius: 5
                        color: Darkroom.text
                    }
                }
                TimelineZoomButton {
                    objectName: "zoomInButton"
                    anchors.verticalCenter: parent.verticalCenter
                    zoomsIn: true
                    tooltip: panelView.panel.zoomInTooltip
                    onClicked: panelView.panel.zoomIn()
                }
            }
        }

        Row {
            width: panelView.width
            height: panelView.height - 33

            Item {
                objectName: "laneNames"
                width: panelView.headerWidth - 1
                height: parent.height
                clip: true
                Repeater {
                    model: panelView.panel.laneNames
                    delegate: Text {
                        required property var modelData
                        x: 14
                        y: modelData.y
                        width: panelView.headerWidth - 28
                        height: modelData.height
                        text: modelData.title
                        color: Darkroom.textSecondary
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
            Rectangle {
                width: 1
                height: parent.height
                color: Darkroom.hairline
            }
            Item {
                width: panelView.width - panelView.headerWidth
                height: parent.height
                clip: true

                TimelineCanvasItem {
                    id: canvas
                    objectName: "timelineCanvas"
                    anchors.fill: parent
                    panel: panelView.panel
                }
                Rectangle {
                    objectName: "playheadLine"
                    x: canvas.playheadX
                    y: 4
                    width: canvas.playheadWidth
                    height: canvas.height - 4
                    color: Darkroom.text
                }
                Canvas {
                    objectName: "playheadHead"
                    x: canvas.playheadX + canvas.playheadWidth / 2 - 5
                    y: 0
                    width: 10
                    height: 7
                    onPaint: {
                        const ctx = getContext("2d");
                        ctx.fillStyle = Darkroom.text;
                        ctx.beginPath();
                        ctx.moveTo(0, 0);
                        ctx.lineTo(10, 0);
                        ctx.lineTo(5, 7);
                        ctx.closePath();
                        ctx.fill();
                    }
                }
                ScrollBar {
                    id: scroller
                    objectName: "timelineScroller"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    orientation: Qt.Horizontal
                    focusPolicy: Qt.NoFocus
                    policy: canvas.documentWidth > canvas.width ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
                    size: canvas.width / Math.max(canvas.documentWidth, 1)
                    onPositionChanged: if (scroller.pressed) canvas.contentX = scroller.position * canvas.documentWidth
                    Binding on position {
                        when: !scroller.pressed
                        value: canvas.contentX / Math.max(canvas.documentWidth, 1)
                    }
                }
            }
        }
    }
}
