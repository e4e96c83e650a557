import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// The square tile of an LLM provider: its letters, or the generic connection symbol for a
// provider without a logo, on the dark tile.
Rectangle {
    id: tile
    property string monogram
    property real size: 24
    width: size
    height: size
    radius: size * 0.23
    color: Qt.rgba(0.25, 0.25, 0.25, 1)
    border.width: 0.5
    border.color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.1)
    antialiasing: true

    Label {
        visible: tile.monogram !== ""
        anchors.centerIn: parent
        width: tile.size * 0.6
        horizontalAlignment: Text.AlignHCenter
        text: tile.monogram
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 6
        font.pixelSize: tile.size * (tile.monogram.length > 1 ? 0.36 : 0.46)
        font.weight: Font.Bold
        color: Darkroom.text
    }
    IconImage {
        visible: tile.monogram === ""
        anchors.fill: parent
        anchors.margins: tile.size * 0.2
        source: Icons.source("point.3.connected.trianglepath.dotted")
        sourceSize.width: width
                    sourceSize.height: height
        color: Darkroom.text
    }
}
