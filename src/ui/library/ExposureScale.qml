import QtQuick
import Pelko.Ui

// The stage gauge: a section per kind of work (at most three: download, recognition,
// translation), sharing the row, then a closing tick.
Item {
    id: root
    required property var marks
    readonly property real sectionWidth: (width - 1) / Math.max(1, marks.length)
    implicitHeight: 16

    Row {
        anchors.fill: parent
        GaugeSection { visible: root.marks.length > 0; width: root.sectionWidth; mark: root.marks.length > 0 ? root.marks[0] : ({}) }
        GaugeSection { visible: root.marks.length > 1; width: root.sectionWidth; mark: root.marks.length > 1 ? root.marks[1] : ({}) }
        GaugeSection { visible: root.marks.length > 2; width: root.sectionWidth; mark: root.marks.length > 2 ? root.marks[2] : ({}) }
        Rectangle { width: 1; height: 5; color: Darkroom.textSecondary }
    }
}
