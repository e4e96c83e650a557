import QtQuick
import QtQuick.Templates as T
import Pelko.Ui

// A colour to pick: an 18 px disc with a dark inner rim, ringed in amber while it is chosen.
// Tab reaches it; Space or Return picks it as a click does.
T.AbstractButton {
    id: root
    property color swatch: "white"
    property bool selected: false
    signal picked()
    implicitWidth: 22
    implicitHeight: 22
    focusPolicy: Qt.TabFocus
    onClicked: root.picked()

    Rectangle {
        anchors.centerIn: parent
        width: 18
        height: 18
        radius: 9
        color: root.swatch
        border.width: 2
        border.color: Darkroom.base
        antialiasing: true
    }
    Rectangle {
        objectName: "swatchRing"
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 1.5
        border.color: root.selected ? Darkroom.amber : "transparent"
        antialiasing: true
    }
    FocusRing { shown: root.visualFocus; outset: 2; shapeRadius: root.width / 2 }
}
