import QtQuick
import QtQuick.Controls
import Pelko.Ui

// An in or out badge of the transport bar: the letter on amber, then the point's timecode,
// which without room shows as the tooltip only. A click, or Space or Return once Tab reached it,
// seeks to the point.
AbstractButton {
    id: badge
    property string letter
    property string timecode
    property bool showsTimecode: true
    // The badge's width with its timecode shown.
    readonly property real fullWidth: 16 + 5 + Math.ceil(timecodeMetrics.advanceWidth)
    padding: 0
    hoverEnabled: true
    implicitWidth: contentItem.implicitWidth
    implicitHeight: 20
    ToolTip.visible: hovered && !showsTimecode
    ToolTip.text: timecode
    TextMetrics {
        id: timecodeMetrics
        text: badge.timecode
        font.family: Darkroom.monoFontFamily
        font.pixelSize: 11
    }
    contentItem: Row {
        spacing: 5
        Rectangle {
            width: 16
            height: 16
            radius: 4
            anchors.verticalCenter: parent.verticalCenter
            color: Darkroom.amber
            Text {
                anchors.centerIn: parent
                text: badge.letter
                color: Darkroom.onAmber
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 10
                font.weight: Font.Bold
            }
        }
        Text {
            visible: badge.showsTimecode
            anchors.verticalCenter: parent.verticalCenter
            text: badge.timecode
            color: Darkroom.text
            opacity: 0.85
            font.family: Darkroom.monoFontFamily
            font.pixelSize: 11
        }
    }
    background: Item {
        FocusRing { shown: badge.visualFocus; shapeRadius: 4 }
    }
}
