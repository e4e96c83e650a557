import QtQuick
import Pelko.Ui

// The keyboard focus of a control reached with Tab: a ring in the theme's accent that follows
// the control's shape, `outset` pixels outside it (0 runs it along the inside edge, for rows of
// a list that clips its content).
Rectangle {
    property bool shown: false
    property real outset: 3
    property real shapeRadius: 0

    anchors.fill: parent
    anchors.margins: -outset
    radius: shapeRadius > 0 ? shapeRadius + outset : 0
    color: "transparent"
    border.width: 2
    border.color: Darkroom.amber
    antialiasing: true
    visible: shown
}
