pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Pelko.Ui

// A row of equally wide segments; exactly the one equal to `selection` is highlighted.
Rectangle {
    id: root
    property var selection
    property var options: []
    property var titles: []          // one text per option
    property bool quiet: false
    property var disabled: []        // options that cannot be clicked
    signal picked(var option)

    // The arrows on a segment pick the one beside it, past the disabled ones, and take the keys
    // there, as in a row of tabs.
    function pickBeside(from, step) {
        for (let at = from + step; at >= 0 && at < root.options.length; at += step) {
            const option = root.options[at]
            if (root.disabled.indexOf(option) < 0) {
                root.picked(option)
                if (root.selection !== option)
                    root.selection = option
                const next = buttons.itemAt(at)
                if (next)
                    next.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

    implicitHeight: 28
    implicitWidth: 240
    radius: 8
    color: Darkroom.base
    border.width: 1
    border.color: Darkroom.hairline

    Row {
        id: segments
        anchors.fill: parent
        anchors.margins: 2
        Repeater {
            id: buttons
            model: root.options
            // A segment is a button: Tab reaches it, Space or Return picks it as a click does.
            delegate: T.AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: root.selection === segment.modelData
                readonly property bool off: root.disabled.indexOf(segment.modelData) >= 0
                width: root.options.length > 0 ? (segments.width / root.options.length) : 0
                height: segments.height
                objectName: "segment" + index
                enabled: !segment.off
                focusPolicy: Qt.TabFocus
                Accessible.name: root.titles[segment.index] ?? ""
                Keys.onLeftPressed: root.pickBeside(segment.index, -1)
                Keys.onRightPressed: root.pickBeside(segment.index, 1)

                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width
                    height: 24
                    radius: 6
                    color: segment.selected ? (root.quiet ? Darkroom.raised : Darkroom.amber) : "transparent"
                    // A gap of the ground between the ring and an amber segment.
                    FocusRing { shown: segment.visualFocus; outset: 3; shapeRadius: parent.radius }
                }
                Text {
                    anchors.centerIn: parent
                    width: parent.width - 8
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: root.titles[segment.index] ?? ""
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 12
                    font.weight: segment.selected ? Font.DemiBold : Font.Medium
                    color: segment.selected ? (root.quiet ? Darkroom.text : Darkroom.onAmber)
                         : segment.off ? Darkroom.textFaint
                         : root.quiet ? Darkroom.textSecondary : Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.75)
                }
                // An owner that binds `selection` writes the choice back on picked; taking
                // it here as well would cut that binding, and a change made elsewhere would
                // no longer show. Only a control nobody answered keeps the choice itself.
                onClicked: {
                    root.picked(segment.modelData)
                    if (root.selection !== segment.modelData)
                        root.selection = segment.modelData
                }
            }
        }
    }
}
