import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The library window, scene "main".
ApplicationWindow {
    id: window
    objectName: "main"
    title: "Pelko"
    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 600
    visible: true
    color: Darkroom.base
    font.family: Darkroom.uiFontFamily

    Label {
        anchors.centerIn: parent
        text: qsTr("资料库")
        color: Darkroom.textSecondary
        font.pixelSize: 18
    }
}
