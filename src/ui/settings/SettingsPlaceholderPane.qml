import QtQuick
import QtQuick.Controls
import Pelko.Ui

// Stands in for a settings pane whose page has not joined yet.
Item {
    id: pane
    property string title
    objectName: "settingsPlaceholder"
    Label {
        anchors.centerIn: parent
        text: pane.title
        font.pixelSize: 16
        color: Darkroom.textTertiary
    }
}
