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

    implicitHeight: 28
    implicitWidth: 240
    radius: 8
    color: Darkroom.base
    border.width: 1
    border.color: Darkroom.hairline

    // The segment beside the chosen one, `step` to the right (left when negative), past the
    // disabled ones; as a click picks it.
    function pickBeside(step) {
        for (let at = root.options.indexOf(root.selection) + step; at >= 0 && at < root.options.length; at += step) {
            const option = root.options[at]
            if (root.disabled.indexOf(option) < 0) {
                root.picked(option)
                if (root.selection !== option)
                    root.selection = option
                return
            }
        }
    }

    // One stop of Tab for the row: the arrows pick the segment beside, whose ring shows the focus.
    // Below the segments, so that their clicks reach them; a click does not take the focus.
    T.Control {
        id: keys
        objectName: "segmentKeys"
        anchors.fill: parent
        focusPolicy: Qt.TabFocus
        Keys.onLeftPressed: root.pickBeside(-1)
        Keys.onRightPressed: root.pickBeside(1)
    }

    Row {
        id: segments
        anchors.fill: parent
        anchors.margins: 2
        Repeater {
            model: root.options
            delegate: Item {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: root.selection === segment.modelData
                readonly property bool off: root.disabled.indexOf(segment.modelData) >= 0
                width: root.options.length > 0 ? (segments.width / root.options.length) : 0
                height: segments.height
                objectName: "segment" + index

                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width
                    height: 24
                    radius: 6
                    color: segment.selected ? (root.quiet ? Darkroom.raised : Darkroom.amber) : "transparent"
                    FocusRing { shown: segment.selected && keys.visualFocus; shapeRadius: parent.radius; outset: root.quiet ? 1 : 3 }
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
                MouseArea {
                    anchors.fill: parent
                    enabled: !segment.off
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
}
