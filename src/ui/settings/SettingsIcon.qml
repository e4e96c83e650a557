import QtQuick
import QtQuick.Controls.impl
import Pelko.Ui

// A small tinted symbol badge: the symbol on a rounded tile of its own colour.
Rectangle {
    id: badge
    property string systemImage
    property color tint: Darkroom.textSecondary
    width: 30
    height: 30
    radius: 7
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.15)

    IconImage {
        anchors.centerIn: parent
        source: Icons.source(badge.systemImage)
        sourceSize.width: 14
        sourceSize.height: 14
        color: badge.tint
    }
}
