import QtQuick
import QtQuick.Templates as T
import Pelko.Ui

// The small on/off switch at the end of option rows; the row carries the text. Bind `checked`
// to the option and write it back in onToggled.
T.Switch {
    id: control
    MiniSwitchStyle { id: look; on: control.checked }

    implicitWidth: look.trackWidth
    implicitHeight: look.trackHeight
    padding: 0
    opacity: enabled ? 1 : 0.45

    indicator: Rectangle {
        objectName: "track"
        width: look.trackWidth
        height: look.trackHeight
        radius: height / 2
        color: look.trackColor
        border.width: 1
        border.color: look.trackRingColor
        antialiasing: true
        FocusRing { shown: control.visualFocus; shapeRadius: parent.radius }

        Rectangle {
            objectName: "knob"
            x: look.knobX
            y: (parent.height - height) / 2
            width: look.knobDiameter
            height: look.knobDiameter
            radius: width / 2
            color: look.knobColor
            antialiasing: true
            Behavior on x {
                enabled: !Motion.reduced
                NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
            }
        }
    }
    contentItem: Item {}
}
