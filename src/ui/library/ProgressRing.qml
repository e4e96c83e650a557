import QtQuick
import QtQuick.Shapes
import Pelko.Ui

// A 13-point ring: an amber arc over a hairline track; without a fraction a short arc spins.
Item {
    id: root
    property bool hasFraction: false
    property real fraction: 0
    implicitWidth: 13
    implicitHeight: 13

    Shape {
        anchors.fill: parent
        antialiasing: true
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: Darkroom.hairline
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc { centerX: 6.5; centerY: 6.5; radiusX: 5.5; radiusY: 5.5; startAngle: 0; sweepAngle: 360 }
        }
    }
    Shape {
        id: arc
        anchors.fill: parent
        ShapePath {
            strokeColor: Darkroom.amber
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: 6.5; centerY: 6.5; radiusX: 5.5; radiusY: 5.5
                startAngle: -90
                sweepAngle: 360 * (root.hasFraction ? Math.max(0, Math.min(1, root.fraction)) : 0.28)
            }
        }
        // A turn in ten steps, eight a second, so the window around it is not drawn at display rate.
        rotation: root.hasFraction ? 0 : spin.progress * 360
        StepClock {
            id: spin
            running: !root.hasFraction && root.visible && !Motion.reduced  // screenshots show a still arc
        }
    }
}
