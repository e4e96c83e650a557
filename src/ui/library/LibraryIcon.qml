import QtQuick
import QtQuick.Shapes
import Pelko.Ui

// One line icon of the library window, tinted.
Item {
    id: icon
    property string name
    property color color: Darkroom.textSecondary
    property real size: 16
    property real strokeWidth: 1.8
    implicitWidth: size
    implicitHeight: size

    Shape {
        anchors.centerIn: parent
        width: 24
        height: 24
        scale: icon.size / 24
        antialiasing: true
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            readonly property bool filled: LibraryIcons.isFilled(icon.name)
            strokeColor: filled ? "transparent" : icon.color
            strokeWidth: icon.strokeWidth
            fillColor: filled ? icon.color : "transparent"
            fillRule: ShapePath.OddEvenFill
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: LibraryIcons.path(icon.name) }
        }
    }
}
