pragma ComponentBehavior: Bound
import QtQuick
import Pelko.Ui

// A number with a pair of − and + buttons; the owner changes the value on stepped().
Row {
    id: root
    property int value
    property bool canDecrease: true
    property bool canIncrease: true
    signal stepped(int direction)
    spacing: 8

    Text {
        objectName: "stepperValue"
        anchors.verticalCenter: parent.verticalCenter
        text: root.value
        font.family: "monospace"
        font.pixelSize: 12
        color: Darkroom.text
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 52
        height: 22
        radius: 6
        color: Darkroom.raised
        border.width: 1
        border.color: Darkroom.hairline

        Row {
            anchors.fill: parent
            Repeater {
                model: [-1, 1]
                delegate: Item {
                    id: half
                    required property int modelData
                    readonly property bool usable: modelData < 0 ? root.canDecrease : root.canIncrease
                    objectName: modelData < 0 ? "stepDown" : "stepUp"
                    width: 26
                    height: 22
                    Text {
                        anchors.centerIn: parent
                        text: half.modelData < 0 ? "−" : "+"
                        font.family: Darkroom.uiFontFamily
                        font.pixelSize: 14
                        color: half.usable ? (press.pressed ? Darkroom.amber : Darkroom.text) : Darkroom.textFaint
                    }
                    MouseArea {
                        id: press
                        anchors.fill: parent
                        enabled: half.usable
                        onClicked: root.stepped(half.modelData)
                    }
                }
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 1
            height: parent.height - 8
            color: Darkroom.hairline
        }
    }
}
