import QtQuick
import QtQuick.Controls
import Pelko.Ui

// A running export of the card's film: "导出" and, once the render reports it, a bar and a percentage.
Rectangle {
    id: root
    required property var face
    objectName: "exportChip"
    height: 20
    width: row.implicitWidth + 16
    radius: 10
    color: Qt.rgba(Darkroom.base.r, Darkroom.base.g, Darkroom.base.b, 0.78)
    border.width: 1
    border.color: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.5)
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && (root.face.exportTooltip || "").length > 0
    ToolTip.text: root.face.exportTooltip || ""

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.face.exportLabel || ""
            color: Darkroom.amberSoft
            font.family: Darkroom.monoFontFamily
            font.pixelSize: 10
        }
        Rectangle {
            visible: root.face.exportHasProgress === true
            anchors.verticalCenter: parent.verticalCenter
            width: 34; height: 2; radius: 1
            color: Darkroom.hairline
            Rectangle { width: root.face.exportBarWidth || 0; height: 2; radius: 1; color: Darkroom.amber }
        }
        Text {
            visible: root.face.exportHasProgress === true
            anchors.verticalCenter: parent.verticalCenter
            text: root.face.exportPercentText || ""
            color: Darkroom.amberSoft
            font.family: Darkroom.monoFontFamily
            font.pixelSize: 10
        }
    }
}
