import QtQuick
import Pelko.Ui

// One composed cue over a picture: one or two centred lines at the bottom, in the sizes,
// weights, colours and fonts worked out in C++. Clicks pass through to the picture.
Item {
    id: overlay
    property string firstText: ""      // styled text (speaker prefix included)
    property string secondText: ""
    property real firstSize: 10
    property real secondSize: 10
    property int firstWeight: Font.DemiBold
    property int secondWeight: Font.Medium
    property color firstColor: "white"
    property color secondColor: "#DBDBDB"
    property string firstFamily: ""
    property string secondFamily: ""
    property real spacing: 0
    property real bottomDistance: 96
    property real maxWidth: width * 0.86
    property bool box: false

    Column {
        id: block
        objectName: "subtitleBlock"
        visible: overlay.firstText !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: overlay.bottomDistance
        spacing: overlay.spacing

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: firstLine.width + (overlay.box ? overlay.firstSize * 0.32 : 0)
            height: firstLine.height
            color: overlay.box ? Qt.rgba(0, 0, 0, 0.62) : "transparent"
            Text {
                id: firstLine
                objectName: "subtitleFirstLine"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, overlay.maxWidth)
                text: overlay.firstText
                textFormat: Text.StyledText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: overlay.firstColor
                font.family: overlay.firstFamily !== "" ? overlay.firstFamily : Darkroom.uiFontFamily
                font.pixelSize: overlay.firstSize
                font.weight: overlay.firstWeight
                style: overlay.box ? Text.Normal : Text.Outline
                styleColor: Qt.rgba(0, 0, 0, 0.85)
            }
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: overlay.secondText !== ""
            width: secondLine.width + (overlay.box ? overlay.secondSize * 0.32 : 0)
            height: secondLine.height
            color: overlay.box ? Qt.rgba(0, 0, 0, 0.62) : "transparent"
            Text {
                id: secondLine
                objectName: "subtitleSecondLine"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, overlay.maxWidth)
                text: overlay.secondText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: overlay.secondColor
                font.family: overlay.secondFamily !== "" ? overlay.secondFamily : Darkroom.uiFontFamily
                font.pixelSize: overlay.secondSize
                font.weight: overlay.secondWeight
                style: overlay.box ? Text.Normal : Text.Outline
                styleColor: Qt.rgba(0, 0, 0, 0.85)
            }
        }
    }
}
