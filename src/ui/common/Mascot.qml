import QtQuick
import QtQuick.Shapes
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
        id: figureModel
        prop: mascot.prop
        mood: mascot.mood
        gaze: mascot.gaze
        busy: mascot.isBusy
        width: mascot.width
        frame: Qt.rect(mascot.x, mascot.y, mascot.width, mascot.height)
        reduceMotion: Motion.reduced
        running: mascot.visible
    }
    onPointerChanged: if (hasPointer) figureModel.setPointer(pointer)
    onHasPointerChanged: hasPointer ? figureModel.setPointer(pointer) : figureModel.clearPointer()

    // The top 72 % shows fully; below, the figure fades out towards its bottom edge (a shader;
    // under software rendering the plain figure shows).
    Item {
        id: canvas
        objectName: "drawing"
        width: mascot.width
        height: mascot.height
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: ShaderEffect {
            property real fadeStart: 0.72
            fragmentShader: "qrc:/Pelko/Ui/common/shaders/verticalfade.frag.qsb"
        }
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

        MascotEye {
            objectName: "leftEye"
            x: 41 - 8; y: 56 - 11.5
            rotation: 9
            pupil: figureModel.leftPupil
            blinking: figureModel.blinking
            happy: mascot.mood === MascotModel.Happy
            ink: mascot.ink
            brick: mascot.brick
        }
        MascotEye {
            objectName: "rightEye"
            x: 64 - 8; y: 51 - 11.5
            rotation: -9
            pupil: figureModel.rightPupil
            blinking: figureModel.blinking
            happy: mascot.mood === MascotModel.Happy
            ink: mascot.ink
            brick: mascot.brick
        }

        // The prop, bobbing 4 units while busy.
        Item {
            id: propLayer
            objectName: "prop"
            width: 100; height: 40
            SequentialAnimation on y {
                running: figureModel.bobbing
                loops: Animation.Infinite
                NumberAnimation { from: 0; to: 4; duration: 450; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 4; to: 0; duration: 450; easing.type: Easing.InOutQuad }
                onRunningChanged: if (!running) propLayer.y = 0
            }
            MascotProp { x: -1.6; y: 1.3; kind: mascot.prop; colour: mascot.brick }
            MascotProp { kind: mascot.prop; colour: Darkroom.text }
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
}
