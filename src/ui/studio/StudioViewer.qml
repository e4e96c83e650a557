import QtQuick
import QtQuick.Shapes
import Pelko.Core
import Pelko.Ui

// The studio's picture: the film fitted whole into the space between the side columns, its
// subtitle in the library's style (dragged up or down while the style tab shows), a safe-area
// guide with the style tab, the watermark, and the transport bar beneath.
Rectangle {
    id: viewer
    objectName: "studioViewer"
    required property StudioViewModel studio
    // Where the window puts the film's video surface.
    readonly property Item pictureHost: picture
    property PlayerWindowModel playerWindow: null
    property LibraryService library: null
    property AppSettings settings: null
    property UsageRecorder usage: null
    color: "black"

    SubtitleDragModel {
        id: drag
        library: viewer.library
        pictureHeight: viewer.studio.pictureHeight
        onMarginChanged: viewer.studio.setSubtitleMargin(drag.margin)
        Component.onCompleted: viewer.studio.setSubtitleMargin(drag.margin)
    }

    Item {
        id: area
        objectName: "studioPictureArea"
        x: 28
        y: 20
        width: viewer.width - 56
        height: viewer.height - transport.height - 40
        onWidthChanged: viewer.studio.setPictureArea(width, height)
        onHeightChanged: viewer.studio.setPictureArea(width, height)
        Component.onCompleted: viewer.studio.setPictureArea(width, height)

        Item {
            id: picture
            objectName: "studioPicture"
            anchors.centerIn: parent
            width: viewer.studio.pictureWidth
            height: viewer.studio.pictureHeight
            clip: true

            TapHandler {
                onTapped: viewer.studio.togglePlayPause()
            }
        }
        // Over the video surface, which the window parents into the picture.
        Item {
            anchors.fill: picture
            z: 1

            Shape {
                id: guide
                objectName: "studioSafeArea"
                visible: viewer.studio.showsStyle
                anchors.centerIn: parent
                width: parent.width * 0.9
                height: parent.height * 0.9
                ShapePath {
                    strokeColor: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.35)
                    strokeWidth: 1
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [4, 4]
                    fillColor: "transparent"
                    startX: 0.5
                    startY: 0.5
                    PathLine { x: guide.width - 0.5; y: 0.5 }
                    PathLine { x: guide.width - 0.5; y: guide.height - 0.5 }
                    PathLine { x: 0.5; y: guide.height - 0.5 }
                    PathLine { x: 0.5; y: 0.5 }
                }
            }

            SubtitleOverlay {
                id: cue
                objectName: "studioCue"
                anchors.fill: parent
                firstText: viewer.studio.cueFirstRich
                secondText: viewer.studio.cueSecond
                firstSize: viewer.studio.cueFirstSize
                secondSize: viewer.studio.cueSecondSize
                firstWeight: viewer.studio.cueFirstWeight
                secondWeight: viewer.studio.cueSecondWeight
                firstColor: viewer.studio.cueFirstColor
                secondColor: viewer.studio.cueSecondColor
                firstFamily: viewer.studio.cueFirstFamily
                secondFamily: viewer.studio.cueSecondFamily
                spacing: viewer.studio.cueSpacing
                bottomDistance: viewer.studio.cueBottom
                maxWidth: viewer.studio.cueMaxWidth
                box: viewer.studio.cueBox
            }
            // The subtitle block as a handle while the style tab shows.
            Item {
                objectName: "studioCueHandle"
                visible: viewer.studio.showsStyle && viewer.studio.cueFirst !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: viewer.studio.cueBottom
                width: viewer.studio.cueMaxWidth
                height: (viewer.studio.cueFirstSize + (viewer.studio.cueSecond !== "" ? viewer.studio.cueSecondSize : 0)) * 1.4
                        + viewer.studio.cueSpacing
                DragHandler {
                    target: null
                    dragThreshold: 10
                    yAxis.enabled: true
                    xAxis.enabled: false
                    onTranslationChanged: if (active) drag.move(translation.y)
                    onActiveChanged: if (!active) drag.end()
                }
                HoverHandler { cursorShape: Qt.SizeVerCursor }
            }

            StudioWatermark {
                anchors.fill: parent
                visible: viewer.settings !== null
                settings: viewer.settings
                usage: viewer.usage
            }
        }
    }

    StudioTransport {
        id: transport
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 44
        studio: viewer.studio
        playerWindow: viewer.playerWindow
    }
}
