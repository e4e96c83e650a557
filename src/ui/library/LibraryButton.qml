import QtQuick
import QtQuick.Controls
import Pelko.Ui

// A capsule button of the library window: amber for the emphasised action, quiet otherwise.
AbstractButton {
    id: button
    property bool amber: false
    property bool destructive: false
    property real capsuleHeight: 24
    implicitHeight: capsuleHeight
    implicitWidth: contentItem.implicitWidth + 2 * (capsuleHeight > 36 ? 18 : 12)
    opacity: pressed ? 0.75 : (enabled ? 1 : 0.5)
    focusPolicy: Qt.StrongFocus

    background: Rectangle {
        radius: height / 2
        color: button.amber ? Darkroom.amber
                            : (button.hovered ? Qt.rgba(1, 1, 1, 0.10) : Qt.rgba(1, 1, 1, 0.06))
        border.width: button.amber ? 0 : 1
        border.color: Darkroom.hairline
        FocusRing { shown: button.visualFocus; shapeRadius: parent.radius }
    }
    contentItem: Label {
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: button.capsuleHeight > 36 ? 14 : 12
        font.weight: button.amber ? Font.Bold : Font.Medium
        color: button.amber ? Darkroom.onAmber : (button.destructive ? Darkroom.coral : Darkroom.text)
    }
}
