import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The sheet's check box: a small amber square, then whatever label the caller puts beside it.
// Tab reaches it and Space toggles it; Return stays the sheet's own (its export button).
Item {
    id: check
    property bool checked: false
    property string accessibleName
    default property alias label: labelSlot.data
    signal toggled(bool on)
    implicitHeight: Math.max(14, labelSlot.childrenRect.height)
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: check.accessibleName
    Accessible.checked: check.checked
    TapHandler { onTapped: check.toggled(!check.checked) }
    Keys.onSpacePressed: (event) => {
        if (!event.isAutoRepeat)
            check.toggled(!check.checked)
    }
    Rectangle {
        id: box
        // Only the keyboard gives the box the focus: a click toggles it and leaves the focus be.
        FocusRing { shown: check.activeFocus; shapeRadius: parent.radius }
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        radius: 3.5
        color: check.checked ? Darkroom.amber : "transparent"
        border.width: check.checked ? 0 : 1
        border.color: Darkroom.textFaint
        Label {
            anchors.centerIn: parent
            visible: check.checked
            text: "✓"
            font.pixelSize: 10
            font.weight: Font.Black
            color: Darkroom.onAmber
        }
    }
    Item {
        id: labelSlot
        anchors.left: box.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: childrenRect.height
    }
}
