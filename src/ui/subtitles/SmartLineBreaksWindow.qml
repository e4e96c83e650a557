pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Core
import Pelko.Ui

// The window that explains smart line breaks before the user turns them on: how they work,
// a demo of the same speech subtitled without and with them, and the buttons that set it.
DarkroomWindow {
    id: window
    property AppSettings settings: null
    // Follows the desktop-wide setting; a test may let the demo play under its forced stillness.
    property bool reduceMotion: Motion.reduced

    SmartLineBreaksExplainer { id: explainer; settings: window.settings }
    LineBreakDemoClock { id: clock; reduceMotion: window.reduceMotion }
    FrameAnimation {
        running: clock.playing && window.visible
        onTriggered: clock.advance()
    }

    objectName: "smartLineBreaksWindow"
    title: explainer.windowTitle
    color: Darkroom.panel
    width: explainer.contentWidth
    height: content.implicitHeight
    minimumWidth: explainer.contentWidth
    Component.onCompleted: {
        x = Screen.virtualX + (Screen.width - width) / 2
        y = Screen.virtualY + (Screen.height - height) / 2
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: window.answer(false)
    }
    Shortcut {
        sequence: "Escape"
        enabled: explainer.firstAnswersEscape
        onActivated: window.answer(true)
    }

    function answer(first) {
        if (first)
            explainer.chooseFirst()
        else
            explainer.chooseSecond()
        window.close()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: flick.width
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            objectName: "explainerContent"
            x: Math.max(0, (flick.width - width) / 2)
            width: explainer.contentWidth
            topPadding: explainer.topInset
            bottomPadding: explainer.bottomInset
            leftPadding: explainer.sideInset
            rightPadding: explainer.sideInset
            spacing: explainer.sectionSpacing

            Row {
                spacing: 12
                Rectangle {
                    objectName: "explainerIcon"
                    width: 36
                    height: 36
                    radius: 9
                    color: explainer.iconTint
                    IconImage {
                        anchors.centerIn: parent
                        source: Icons.source("text.line.first.and.arrowtriangle.forward")
                        sourceSize.width: 16
                        sourceSize.height: 16
                        color: Darkroom.amber
                    }
                }
                Column {
                    width: content.width - content.leftPadding - content.rightPadding - 48
                    spacing: 4
                    Text {
                        objectName: "explainerTitle"
                        text: explainer.title
                        font.family: Darkroom.uiFontFamily
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        color: Darkroom.text
                    }
                    Text {
                        objectName: "explainerLead"
                        width: parent.width
                        text: explainer.lead
                        wrapMode: Text.Wrap
                        font.family: Darkroom.uiFontFamily
                        font.pixelSize: 12
                        color: Darkroom.textSecondary
                    }
                }
            }

            Rectangle {
                objectName: "howItWorks"
                width: content.width - content.leftPadding - content.rightPadding
                height: how.implicitHeight + 20
                radius: 8
                color: Darkroom.raised
                Text {
                    id: how
                    x: 12
                    y: 10
                    width: parent.width - 24
                    text: explainer.howItWorks
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: howMetrics.height + 2
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 11
                    FontMetrics { id: howMetrics; font.family: Darkroom.uiFontFamily; font.pixelSize: 11 }
                }
            }

            Row {
                objectName: "comparison"
                spacing: 16
                CompareSide { objectName: "sideWithout"; isOn: false; time: clock.time }
                CompareSide { objectName: "sideWith"; isOn: true; time: clock.time }
            }

            Column {
                spacing: 8
                Repeater {
                    model: explainer.benefitLabels
                    delegate: Row {
                        id: benefit
                        required property int index
                        required property string modelData
                        spacing: 8
                        Item {
                            width: 14
                            height: line.height
                            IconImage {
                                anchors.centerIn: parent
                                source: Icons.source("checkmark")
                                sourceSize.width: 10
                                sourceSize.height: 10
                                color: Darkroom.amber
                            }
                        }
                        Row {
                            Text {
                                id: line
                                objectName: "benefit" + benefit.index
                                text: benefit.modelData
                                font.family: Darkroom.uiFontFamily
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: explainer.strongText
                            }
                            Text {
                                text: explainer.benefitLines[benefit.index]
                                font.family: Darkroom.uiFontFamily
                                font.pixelSize: 12
                                color: explainer.strongText
                            }
                        }
                    }
                }
            }

            Row {
                objectName: "explainerButtons"
                anchors.right: parent.right
                anchors.rightMargin: explainer.sideInset
                spacing: 8
                QuietButton {
                    objectName: "firstButton"
                    buttonHeight: 28
                    text: explainer.firstButtonTitle
                    onClicked: window.answer(true)
                }
                AmberButton {
                    objectName: "secondButton"
                    buttonHeight: 28
                    text: explainer.secondButtonTitle
                    onClicked: window.answer(false)
                }
            }
        }
    }
}
