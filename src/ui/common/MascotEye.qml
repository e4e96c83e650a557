import QtQuick
import QtQuick.Shapes
import Pelko.Ui

// One eye of the mascot, 16 × 23 design units: brick shadow, white, pupil; or a smiling arc.
Item {
    id: eye
    property point pupil: Qt.point(0, 0)
    property bool blinking: false
    property bool happy: false
    property color ink
    property color brick

    width: 16
    height: 23

    Item {
        anchors.fill: parent
        visible: !eye.happy
        transform: Scale {
            origin.x: 8
            origin.y: 11.5
            yScale: eye.blinking ? 0.08 : 1
            Behavior on yScale { enabled: !Motion.reduced; NumberAnimation { duration: 80 } }
        }
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: "transparent"; fillColor: eye.brick
                PathAngleArc { centerX: 8 - 1.6; centerY: 11.5 + 1.3; radiusX: 8; radiusY: 11.5; sweepAngle: 360 }
            }
            ShapePath {
                strokeColor: "transparent"; fillColor: Darkroom.text
                PathAngleArc { centerX: 8; centerY: 11.5; radiusX: 8; radiusY: 11.5; sweepAngle: 360 }
            }
        }
        Rectangle {
            objectName: "pupil"
            x: 4 + eye.pupil.x
            y: 7.5 + eye.pupil.y
            width: 8
            height: 8
            radius: 4
            color: eye.ink
            antialiasing: true
            Behavior on x { SpringAnimation { spring: 9; damping: 1; epsilon: 0.05 } }
            Behavior on y { SpringAnimation { spring: 9; damping: 1; epsilon: 0.05 } }
        }
    }
    Shape {
        objectName: "happyEye"
        visible: eye.happy
        x: 0
        y: 5.75
        width: 16
        height: 11.5
        ShapePath {
            strokeColor: Darkroom.text; strokeWidth: 3.2; fillColor: "transparent"
            capStyle: ShapePath.RoundCap; joinStyle: ShapePath.MiterJoin; miterLimit: 10
            startX: 0; startY: 11.5
            PathQuad { x: 16; y: 11.5; controlX: 8; controlY: -0.6 * 11.5 }
        }
    }
}
