pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The progress bar with the film's highlights: amber spans with labels, a preview card over
// the hovered one, a click on a span plays from its start, dragging anywhere scrubs.
Item {
    id: bar
    objectName: "progressBar"
    required property HighlightScrubberModel scrubber
    implicitHeight: 34
    onWidthChanged: bar.scrubber.width = bar.width
    Component.onCompleted: bar.scrubber.width = bar.width

    readonly property color dimText: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.7)
    readonly property color dimAmber: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.7)

    // For assistive technology only: a plain slider over the film's time.
    Slider {
        anchors.fill: parent
        opacity: 0
        focusPolicy: Qt.NoFocus
        from: 0
        to: bar.scrubber.sliderTo
        value: bar.scrubber.time
        onMoved: bar.scrubber.accessibleSeek(value)
    }
    Rectangle {
        y: 15
        width: bar.width
        height: 4
        radius: 2
        color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.22)
    }
    Rectangle {
        objectName: "playedPart"
        y: 15
        width: bar.scrubber.playedWidth
        height: 4
        radius: 2
        color: Darkroom.text
    }
    Repeater {
        model: bar.scrubber.spans
        delegate: Item {
            id: span
            required property var modelData
            readonly property bool current: bar.scrubber.currentIds.indexOf(span.modelData.id) >= 0
            readonly property bool hovered: bar.scrubber.hoveredId === span.modelData.id
            readonly property color tint: span.current || span.hovered ? Darkroom.amber : bar.dimAmber
            Rectangle {
                x: span.modelData.x
                y: 10
                width: 1
                height: 10
                color: span.tint
            }
            Rectangle {
                objectName: "highlightSpan"
                x: span.modelData.x
                y: span.hovered ? 14 : 15
                width: span.modelData.barWidth
                height: span.hovered ? 6 : 4
                radius: 1
                color: span.tint
                Behavior on height { NumberAnimation { duration: Motion.reduced ? 0 : 120; easing.type: Easing.OutCubic } }
                Behavior on y { NumberAnimation { duration: Motion.reduced ? 0 : 120; easing.type: Easing.OutCubic } }
            }
            Text {
                objectName: "highlightLabel"
                x: span.modelData.x + 4
                y: 0
                width: span.modelData.labelIsTitle ? span.modelData.labelMaxWidth : implicitWidth
                text: span.modelData.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: span.current ? Darkroom.amberSoft : span.hovered ? Darkroom.text : bar.dimText
                font.pixelSize: 11
                font.weight: Font.Medium
            }
        }
    }
    Rectangle {
        objectName: "playhead"
        x: bar.scrubber.knobX
        y: 11
        width: 12
        height: 12
        radius: 6
        color: Darkroom.text
        border.color: Qt.rgba(0, 0, 0, 0.4)
        border.width: 1
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onPressed: (mouse) => bar.scrubber.press(mouse.x, mouse.y)
        onPositionChanged: (mouse) => {
            if (pressed)
                bar.scrubber.move(mouse.x)
            else
                bar.scrubber.hover(mouse.x, mouse.y)
        }
        onReleased: (mouse) => {
            bar.scrubber.release(mouse.x)
            bar.scrubber.hover(mouse.x, mouse.y)
        }
        onCanceled: bar.scrubber.release(mouseX)
        onExited: bar.scrubber.leave()
        onEntered: bar.scrubber.hover(mouseX, mouseY)
    }
    HighlightPreview {
        scrubber: bar.scrubber
        x: bar.scrubber.previewX
        y: -9 - height
        z: 10
        opacity: bar.scrubber.previewVisible ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: Motion.reduced ? 0 : 120; easing.type: Easing.OutCubic } }
    }
}
