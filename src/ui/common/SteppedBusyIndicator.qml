pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The program's busy indicator: a ring of dots in the palette's dark colour, as the standard
// one draws, whose bright dot moves on in the steps of a StepClock (eight a second) instead of at
// display rate, so that a still window around it is drawn eight times a second. With reduced
// motion the ring stands still.
BusyIndicator {
    id: control
    readonly property int dotCount: 10
    readonly property real ringSide: Math.min(availableWidth, availableHeight)
    readonly property real dotSide: ringSide / 5

    StepClock {
        id: clock
        objectName: "busyClock"
        running: control.running && control.visible && !Motion.reduced
        stepsPerCycle: control.dotCount
    }

    contentItem: Item {
        implicitWidth: 48
        implicitHeight: 48
        opacity: control.running ? 1 : 0

        Repeater {
            model: control.dotCount
            Rectangle {
                required property int index
                readonly property real angle: 2 * Math.PI * index / control.dotCount - Math.PI / 2
                // Steps since the bright dot was here: the trail fades behind it.
                readonly property int age: (clock.step - index + control.dotCount) % control.dotCount
                width: control.dotSide
                height: control.dotSide
                radius: control.dotSide / 2
                x: control.availableWidth / 2 + Math.cos(angle) * (control.ringSide - control.dotSide) / 2 - control.dotSide / 2
                y: control.availableHeight / 2 + Math.sin(angle) * (control.ringSide - control.dotSide) / 2 - control.dotSide / 2
                color: control.palette.dark
                opacity: 1 - 0.8 * age / control.dotCount
            }
        }
    }
}
