import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects
import Pelko.Ui

// The onboarding's small character: a dark arch with two eyes that follow the pointer, holding a
// prop above its head. Decoration only. The host sets `pointer` (in this item's parent's
// coordinates) while the pointer is over it, or `hasPointer` false.
Item {
    id: mascot
    property int prop: MascotModel.Arrow
    property int mood: MascotModel.Looking
    property point gaze: Qt.point(0, 0)
    property bool isBusy: false
    property point pointer
    property bool hasPointer: false

    readonly property color ink: "#17110D"
    readonly property color orange: "#D97A1E"
    readonly property color brick: "#A0452C"

    width: 108
    height: width * 1.2
    Accessible.ignored: true

    MascotModel {
        id: model
        prop: mascot.prop
        mood: mascot.mood
        gaze: mascot.gaze
        busy: mascot.isBusy
        width: mascot.width
        frame: Qt.rect(mascot.x, mascot.y, mascot.width, mascot.height)
        reduceMotion: Motion.reduced
        running: mascot.visible
    }
    onPointerChanged: if (hasPointer) model.setPointer(pointer)
    onHasPointerChanged: hasPointer ? model.setPointer(pointer) : model.clearPointer()

    Item {
        id: canvas
        width: mascot.width
        height: mascot.height
        visible: false
    Item {
        id: figure
        width: 100
        height: 120
        scale: mascot.width / 100
        transformOrigin: Item.TopLeft

        // The body's offset outline, then the body.
        Shape {
            x: 6.4; y: 16.8; width: 84; height: 102
            ShapePath {
                strokeColor: mascot.orange; strokeWidth: 3; fillColor: "transparent"
                startX: 0; startY: 102
                PathLine { x: 0; y: 42 }
                PathArc { x: 84; y: 42; radiusX: 42; radiusY: 42 }
                PathLine { x: 84; y: 102 }
                PathLine { x: 0; y: 102 }
            }
        }
        Shape {
            objectName: "body"
            x: 8; y: 18; width: 84; height: 102
            ShapePath {
                strokeColor: "transparent"; fillColor: mascot.ink
                startX: 0; startY: 102
                PathLine { x: 0; y: 42 }
                PathArc { x: 84; y: 42; radiusX: 42; radiusY: 42 }
                PathLine { x: 84; y: 102 }
                PathLine { x: 0; y: 102 }
            }
        }

        Repeater {
            model: [{ cx: 41, cy: 56, angle: 9, left: true }, { cx: 64, cy: 51, angle: -9, left: false }]
            Item {
                required property var modelData
                objectName: modelData.left ? "leftEye" : "rightEye"
                x: modelData.cx - 8; y: modelData.cy - 11.5; width: 16; height: 23
                rotation: modelData.angle
                Item {
                    anchors.fill: parent
                    visible: mascot.mood === MascotModel.Looking
                    transform: Scale { origin.x: 8; origin.y: 11.5; yScale: model.blinking ? 0.08 : 1
                        Behavior on yScale { enabled: !Motion.reduced; NumberAnimation { duration: 80 } } }
                    Shape {
                        anchors.fill: parent
                        ShapePath { strokeColor: "transparent"; fillColor: mascot.brick
                            PathAngleArc { centerX: 8 - 1.6; centerY: 11.5 + 1.3; radiusX: 8; radiusY: 11.5; sweepAngle: 360 } }
                        ShapePath { strokeColor: "transparent"; fillColor: Darkroom.text
                            PathAngleArc { centerX: 8; centerY: 11.5; radiusX: 8; radiusY: 11.5; sweepAngle: 360 } }
                    }
                    Rectangle {
                        objectName: "pupil"
                        readonly property point offset: modelData.left ? model.leftPupil : model.rightPupil
                        x: 4 + offset.x; y: 7.5 + offset.y; width: 8; height: 8; radius: 4
                        color: mascot.ink; antialiasing: true
                        Behavior on x { SpringAnimation { spring: 9; damping: 1; epsilon: 0.05 } }
                        Behavior on y { SpringAnimation { spring: 9; damping: 1; epsilon: 0.05 } }
                    }
                }
                Shape {
                    objectName: "happyEye"
                    visible: mascot.mood === MascotModel.Happy
                    x: 0; y: 5.75; width: 16; height: 11.5
                    ShapePath {
                        strokeColor: Darkroom.text; strokeWidth: 3.2; fillColor: "transparent"
                        capStyle: ShapePath.RoundCap; joinStyle: ShapePath.MiterJoin; miterLimit: 10
                        startX: 0; startY: 11.5
                        PathQuad { x: 16; y: 11.5; controlX: 8; controlY: -0.6 * 11.5 }
                    }
                }
            }
        }

        // The prop, bobbing 4 units while busy.
        Item {
            id: propLayer
            objectName: "prop"
            width: 100; height: 40
            y: 0
            SequentialAnimation on y {
                running: model.bobbing
                loops: Animation.Infinite
                NumberAnimation { from: 0; to: 4; duration: 450; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 4; to: 0; duration: 450; easing.type: Easing.InOutQuad }
                onRunningChanged: if (!running) propLayer.y = 0
            }
            Repeater {
                model: [{ dx: -1.6, dy: 1.3, colour: mascot.brick }, { dx: 0, dy: 0, colour: Darkroom.text }]
                Item {
                    required property var modelData
                    x: modelData.dx; y: modelData.dy; width: 100; height: 40
                    Shape {
                        visible: mascot.prop === MascotModel.Arrow
                        x: 50 - 14; y: 14.5 - 14.5; width: 28; height: 29
                        ShapePath {
                            fillColor: modelData.colour; strokeColor: modelData.colour
                            strokeWidth: 0.12 * 28; joinStyle: ShapePath.RoundJoin; capStyle: ShapePath.FlatCap
                            startX: 0.31 * 28; startY: 0.06 * 29
                            PathLine { x: 0.69 * 28; y: 0.06 * 29 }
                            PathLine { x: 0.69 * 28; y: 0.5 * 29 }
                            PathLine { x: 0.95 * 28; y: 0.5 * 29 }
                            PathLine { x: 0.5 * 28; y: 0.95 * 29 }
                            PathLine { x: 0.05 * 28; y: 0.5 * 29 }
                            PathLine { x: 0.31 * 28; y: 0.5 * 29 }
                            PathLine { x: 0.31 * 28; y: 0.06 * 29 }
                        }
                    }
                    Rectangle {
                        visible: mascot.prop === MascotModel.Subtitles
                        x: 50 - 17; y: 11 - 9; width: 34; height: 18; radius: 3.5
                        color: modelData.colour; antialiasing: true
                    }
                    Text {
                        visible: mascot.prop === MascotModel.Question
                        x: 52 - width / 2; y: 10 - height / 2
                        text: "?"
                        color: modelData.colour
                        font.family: Darkroom.uiFontFamily
                        font.pixelSize: 26
                        font.weight: Font.Black
                    }
                }
            }
            Column {
                visible: mascot.prop === MascotModel.Subtitles
                x: 50 - 11; y: 11 + 2 - height / 2
                spacing: 2.5
                Rectangle { width: 22; height: 3; radius: 1.5; color: mascot.ink; antialiasing: true }
                Rectangle { x: 4; width: 14; height: 2.2; radius: 1.1; color: mascot.ink; opacity: 0.6; antialiasing: true }
            }
        }
    }

    }

    // The top 72 % shows fully; below, the figure fades out towards its bottom edge.
    Item {
        id: fade
        anchors.fill: parent
        visible: false
        LinearGradient {
            anchors.fill: parent
            start: Qt.point(0, 0)
            end: Qt.point(0, height)
            gradient: Gradient {
                GradientStop { position: 0.72; color: "black" }
                GradientStop { position: 1.0; color: "transparent" }
            }
        }
    }
    OpacityMask {
        objectName: "drawing"
        anchors.fill: parent
        source: canvas
        maskSource: fade
    }
}
