pragma ComponentBehavior: Bound
import QtQuick
import Pelko.Ui

// One side of the demo: its tag, the picture with the cue of the moment, the cue strip with
// its playhead, and the caption.
Column {
    id: side
    property bool isOn
    property real time: 30

    CompareSideModel { id: look; isOn: side.isOn; time: side.time }

    width: look.sideWidth
    spacing: 8

    Rectangle {
        objectName: "sideTag"
        width: tagText.implicitWidth + 16
        height: tagText.implicitHeight + 6
        radius: height / 2
        color: look.tagFill
        border.width: 1
        border.color: look.tagRing
        Text {
            id: tagText
            anchors.centerIn: parent
            text: look.tagText
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: look.tagInk
        }
    }
    RisoVideoFrame {
        objectName: "sidePicture"
        subtitle: look.subtitle
        source: look.source
        time: side.time
    }
    Column {
        width: look.sideWidth
        spacing: 3
        Item {
            objectName: "cueStrip"
            width: look.sideWidth
            height: look.trackHeight
            Rectangle {
                y: look.blockTop
                width: parent.width
                height: look.blockHeight
                radius: look.blockRadius
                color: look.trackColor
            }
            Repeater {
                model: look.blockCount
                delegate: Rectangle {
                    required property int index
                    objectName: "cueBlock" + index
                    x: look.blockX(index)
                    y: look.blockTop
                    width: look.blockWidth(index)
                    height: look.blockHeight
                    radius: look.blockRadius
                    color: look.blockColor
                    opacity: look.blockOpacity(index, look.activeIndex)
                }
            }
            Rectangle {
                objectName: "playhead"
                x: look.playheadX
                width: look.playheadWidth
                height: look.trackHeight
                color: look.playheadColor
            }
        }
        Item {
            width: look.sideWidth
            height: startLabel.implicitHeight
            Text {
                id: startLabel
                text: look.startLabel
                font.family: "Noto Sans Mono CJK SC"
                font.pixelSize: 9
                color: look.scaleColor
            }
            Text {
                anchors.right: parent.right
                text: look.endLabel
                font.family: "Noto Sans Mono CJK SC"
                font.pixelSize: 9
                color: look.scaleColor
            }
        }
    }
    Text {
        objectName: "sideCaption"
        width: look.sideWidth
        text: look.caption
        wrapMode: Text.Wrap
        font.family: Darkroom.uiFontFamily
        font.pixelSize: 11
        color: look.captionColor
    }
}
