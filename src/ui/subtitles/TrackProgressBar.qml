import QtQuick
import Pelko.Ui

// The thin amber bar of a running track. Without a fraction it shows a still 15 % at half
// opacity: the work runs but its share is not known.
Item {
    id: bar
    property bool hasFraction
    property real fraction

    ProgressBarLook { id: look; hasFraction: bar.hasFraction; fraction: bar.fraction }

    implicitWidth: 120
    implicitHeight: look.topPadding + look.trackHeight + look.bottomPadding

    Rectangle {
        objectName: "track"
        y: look.topPadding
        width: parent.width
        height: look.trackHeight
        radius: height / 2
        color: look.trackColor
        Rectangle {
            objectName: "fill"
            width: parent.width * look.fillFraction
            height: parent.height
            radius: height / 2
            visible: width > 0
            color: look.fillColor
            opacity: look.fillOpacity
        }
    }
}
