import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Core
import Pelko.Ui

// The watermark over the studio's picture: the label in the bottom-right corner, scaled to the
// picture, with a close button while the pointer is over it (or Tab has reached it) that turns
// the watermark off in the settings. Nothing at all while the setting is off. Lay it over the whole picture
// (anchors.fill); it takes no clicks outside its row.
//   settings: the AppSettings whose studioWatermark it shows and clears
//   usage:    where "watermark_closed" is recorded (may be null)
Item {
    id: watermark
    objectName: "studioWatermark"
    required property AppSettings settings
    property UsageRecorder usage: null
    readonly property bool hovered: hover.hovered

    WatermarkPlacement {
        id: place
        pictureWidth: watermark.width
        pictureHeight: watermark.height
    }

    Row {
        id: row
        objectName: "watermarkRow"
        visible: watermark.settings.studioWatermark
        anchors { right: parent.right; bottom: parent.bottom
                  rightMargin: place.rightMargin; bottomMargin: place.bottomMargin }
        spacing: close.shown ? 4 : 0
        HoverHandler { id: hover }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: label.width + 8
            height: label.height + 4
            radius: 4
            color: watermark.hovered ? Qt.rgba(0, 0, 0, 0.45) : "transparent"
            WatermarkLabelItem {
                id: label
                objectName: "watermarkLabel"
                x: 4
                y: 2
                width: implicitWidth
                height: implicitHeight
                labelScale: place.labelScale
            }
        }
        // Out of sight it takes no room but stays in the Tab chain; the focus shows it.
        AbstractButton {
            id: close
            objectName: "watermarkClose"
            readonly property bool shown: watermark.hovered || close.visualFocus
            anchors.verticalCenter: parent.verticalCenter
            opacity: shown ? 1 : 0
            width: shown ? 16 : 0
            height: 16
            ToolTip.visible: hovered
            ToolTip.text: qsTranslate("Studio", "关闭水印")
            background: Rectangle {
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.62)
                FocusRing { shown: close.visualFocus; outset: 2; shapeRadius: parent.radius }
            }
            contentItem: Item {
                IconImage {
                    anchors.centerIn: parent
                    source: Icons.source("xmark")
                    sourceSize.width: 8
                    sourceSize.height: 8
                    color: Darkroom.text
                }
            }
            onClicked: {
                watermark.settings.studioWatermark = false
                if (watermark.usage)
                    watermark.usage.capture("watermark_closed")
            }
        }
    }
}
