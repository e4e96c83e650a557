import QtQuick
import QtQuick.Templates as T
import Pelko.Ui

// A control that draws its own face (its children) and that the keyboard reaches with Tab:
// Space or Return press it as a click does, and the theme's ring runs around it while it has
// the keys. A click leaves the keys where they were, so the window's own keys keep working.
T.AbstractButton {
    id: control
    property real ringRadius: 0
    property real ringOutset: 3

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    padding: 0
    Accessible.role: Accessible.Button
    Accessible.name: text

    Keys.onReturnPressed: event => control.pressFromKeys(event)
    Keys.onEnterPressed: event => control.pressFromKeys(event)
    function pressFromKeys(event) {
        if (!event.isAutoRepeat)
            control.clicked()
    }

    FocusRing {
        z: 100
        shown: control.activeFocus
        outset: control.ringOutset
        shapeRadius: control.ringRadius
    }
}
