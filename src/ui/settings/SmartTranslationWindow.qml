pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Core
import Pelko.Ui

// The window that explains smart (full-context) translation, with three comparisons of the
// same batches translated without and with it, and the buttons that set it.
DarkroomWindow {
    id: window
    property AppSettings settings: null
    readonly property real inner: 600 - 48
    readonly property color strong: Qt.rgba(1, 1, 1, 0.85)
    readonly property color quiet: Qt.rgba(1, 1, 1, 0.55)
    readonly property color amberTint: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.14)

    FullContextExplainer { id: explainer; settings: window.settings }

    objectName: "smartTranslationWindow"
    title: explainer.text("windowTitle")
    color: Darkroom.panel
    width: 600
    height: 760
    minimumWidth: 600
    maximumWidth: 600
    minimumHeight: 760
    maximumHeight: 760
    Component.onCompleted: {
        x = Screen.virtualX + (Screen.width - width) / 2
        y = Screen.virtualY + (Screen.height - height) / 2
        requestActivate()
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: window.answer(false)
    }
    Shortcut {
        sequence: "Escape"
        onActivated: window.close()
    }

    function answer(first) {
        if (first)
            explainer.chooseFirst()
        else
            explainer.chooseSecond()
        window.close()
    }

    component Heading: Column {
        property string title
        property string detail
        width: window.inner
        spacing: 4
        Text {
            text: parent.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Darkroom.text
        }
        Text {
            width: parent.width
            text: parent.detail
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Darkroom.textSecondary
        }
    }

    component ModePill: Rectangle {
        property bool isOn
        width: pill.implicitWidth + 16
        height: pill.implicitHeight + 6
        radius: height / 2
        color: isOn ? window.amberTint : "transparent"
        border.width: isOn ? 0 : 1
        border.color: Darkroom.hairline
        Text {
            id: pill
            anchors.centerIn: parent
            text: parent.isOn ? explainer.text("on") : explainer.text("off")
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: parent.isOn ? Darkroom.amber : window.quiet
        }
    }

    component AlignmentColumn: Column {
        id: side
        property bool isOn
        width: (window.inner - 16) / 2
        spacing: 8
        ModePill { isOn: side.isOn }
        RisoVideoFrame {
            subtitle: side.isOn ? explainer.text("frameWith") : explainer.text("frameWithout")
            source: explainer.text("frameSource")
            time: 1284.5
        }
        Rectangle {
            width: side.width
            height: rows.implicitHeight
            radius: 8
            color: Darkroom.hairline
            clip: true
            Column {
                id: rows
                width: parent.width
                spacing: 1
                Repeater {
                    model: explainer.alignmentRows
                    delegate: Rectangle {
                        id: line
                        required property var modelData
                        required property int index
                        width: rows.width
                        height: lineText.implicitHeight + 14
                        color: index === 1 ? Darkroom.hairline : Darkroom.raised
                        radius: index === 0 || index === 2 ? 8 : 0
                        Column {
                            id: lineText
                            x: 10
                            y: 7
                            width: parent.width - 20
                            spacing: 2
                            Text {
                                width: parent.width
                                text: line.modelData.source
                                wrapMode: Text.Wrap
                                font.pixelSize: 10
                                color: Darkroom.textTertiary
                            }
                            Text {
                                width: parent.width
                                text: side.isOn ? line.modelData["with"] : line.modelData.without
                                wrapMode: Text.Wrap
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: side.isOn ? Darkroom.text : Darkroom.coral
                            }
                        }
                    }
                }
            }
        }
        Text {
            width: side.width
            text: side.isOn ? explainer.text("alignmentWith") : explainer.text("alignmentWithout")
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: side.isOn ? window.strong : window.quiet
        }
    }

    component TermBar: Row {
        id: termRow
        property bool isOn
        width: window.inner
        spacing: 10
        Text {
            width: 36
            anchors.verticalCenter: parent.verticalCenter
            text: termRow.isOn ? explainer.text("on") : explainer.text("off")
            font.pixelSize: 11
            color: window.quiet
        }
        Item {
            id: bar
            width: termRow.width - 46
            height: 24
            clip: true
            Repeater {
                model: explainer.termSegments(termRow.isOn, bar.width)
                delegate: Rectangle {
                    id: segment
                    required property var modelData
                    objectName: "termSegment"
                    x: modelData.x
                    width: modelData.width
                    height: 24
                    radius: 6
                    color: modelData.stray ? Qt.rgba(Darkroom.coral.r, Darkroom.coral.g, Darkroom.coral.b, 0.16) : window.amberTint
                    Text {
                        x: 10
                        width: parent.width - 20
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.modelData.label
                        elide: Text.ElideRight
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: segment.modelData.stray ? Darkroom.coral : Darkroom.amber
                    }
                }
            }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        Column {
            id: content
            objectName: "explainerContent"
            width: 600
            topPadding: 24
            bottomPadding: 20
            leftPadding: 24
            rightPadding: 24
            spacing: 20

            Row {
                spacing: 12
                Rectangle {
                    width: 36
                    height: 36
                    radius: 9
                    color: window.amberTint
                    IconImage {
                        anchors.centerIn: parent
                        source: Icons.source("character.bubble")
                        sourceSize.width: 17
                        sourceSize.height: 17
                        color: Darkroom.amber
                    }
                }
                Column {
                    width: window.inner - 48
                    spacing: 4
                    Text {
                        objectName: "explainerTitle"
                        text: explainer.text("title")
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        color: Darkroom.text
                    }
                    Text {
                        width: parent.width
                        text: explainer.text("lead")
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        color: Darkroom.textSecondary
                    }
                }
            }

            Rectangle {
                width: window.inner
                height: cost.implicitHeight + 20
                radius: 8
                color: Darkroom.raised
                Text {
                    id: cost
                    x: 12
                    y: 10
                    width: parent.width - 24
                    text: explainer.text("cost")
                    wrapMode: Text.Wrap
                    font.pixelSize: 11
                    color: window.quiet
                }
            }

            Column {
                spacing: 20
                Heading { title: explainer.text("alignmentTitle"); detail: explainer.text("alignmentDetail") }
                Row {
                    spacing: 16
                    AlignmentColumn { isOn: false }
                    AlignmentColumn { isOn: true }
                }
            }

            Column {
                spacing: 10
                Heading { title: explainer.text("mishearingTitle"); detail: explainer.text("mishearingDetail") }
                Repeater {
                    model: explainer.mishearingRows
                    delegate: Column {
                        id: block
                        required property var modelData
                        width: window.inner
                        spacing: 6
                        Text {
                            width: parent.width
                            text: block.modelData.source
                            wrapMode: Text.Wrap
                            font.pixelSize: 11
                            color: Darkroom.textTertiary
                        }
                        Row {
                            spacing: 16
                            Repeater {
                                model: [false, true]
                                delegate: Rectangle {
                                    id: card
                                    required property bool modelData
                                    width: (window.inner - 16) / 2
                                    height: Math.max(cardWithout.implicitHeight, cardWith.implicitHeight) + 16
                                    radius: 8
                                    color: modelData ? window.amberTint : Darkroom.raised
                                    Column {
                                        id: cardWithout
                                        visible: !card.modelData
                                        x: 10
                                        y: 8
                                        width: parent.width - 20
                                        spacing: 3
                                        Text { text: explainer.text("off"); font.pixelSize: 10; font.weight: Font.DemiBold; color: window.quiet }
                                        Text {
                                            width: parent.width
                                            text: block.modelData.without
                                            wrapMode: Text.Wrap
                                            font.pixelSize: 12
                                            font.weight: Font.DemiBold
                                            color: Darkroom.coral
                                        }
                                    }
                                    Column {
                                        id: cardWith
                                        visible: card.modelData
                                        x: 10
                                        y: 8
                                        width: parent.width - 20
                                        spacing: 3
                                        Text { text: explainer.text("on"); font.pixelSize: 10; font.weight: Font.DemiBold; color: Darkroom.amber }
                                        Text {
                                            width: parent.width
                                            text: block.modelData["with"]
                                            wrapMode: Text.Wrap
                                            font.pixelSize: 12
                                            font.weight: Font.DemiBold
                                            color: Darkroom.text
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Column {
                spacing: 10
                Heading { title: explainer.text("termTitle"); detail: explainer.text("termDetail") }
                TermBar { objectName: "termsWithout"; isOn: false }
                TermBar { objectName: "termsWith"; isOn: true }
            }

            Row {
                objectName: "explainerButtons"
                anchors.right: parent.right
                anchors.rightMargin: 24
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
