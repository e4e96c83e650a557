pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Pelko.Ui

// A number with a pair of − and + buttons; the owner changes the value on stepped(). Tab
// reaches each button that can step; Space or Return steps as a click does.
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
                delegate: T.AbstractButton {
                    id: half
                    required property int modelData
                    readonly property bool usable: modelData < 0 ? root.canDecrease : root.canIncrease
                    objectName: modelData < 0 ? "stepDown" : "stepUp"
                    width: 26
                    height: 22
                    enabled: half.usable
                    focusPolicy: Qt.TabFocus
                    Accessible.name: half.modelData < 0 ? "−" : "+"
                    onClicked: root.stepped(half.modelData)
                    FocusRing { shown: half.visualFocus; outset: 1; shapeRadius: 6 }
                    Text {
                        anchors.centerIn: parent
                        text: half.modelData < 0 ? "−" : "+"
                        font.family: Darkroom.uiFontFamily
                        font.pixelSize: 14
                        color: half.usable ? (half.down ? Darkroom.amber : Darkroom.text) : Darkroom.textFaint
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
