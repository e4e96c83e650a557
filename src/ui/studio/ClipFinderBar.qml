import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Pelko.Ui

// The AI clip finder: a full layout (header, then the prompt, the running request or the
// menus with the find button) until the film has suggestions, then one compact row. Tab
// reaches each of its controls; a click leaves the keys to the window.
Pane {
    id: bar
    required property ClipFinderBarModel finder
    readonly property bool compact: finder.layout === ClipFinderBarModel.Compact

    leftPadding: 14
    rightPadding: 14
    topPadding: 12
    bottomPadding: 12
    background: null

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 10

        RowLayout {
            objectName: "clipFinderHeader"
            visible: !bar.compact
            spacing: 6
            Layout.fillWidth: true
            IconImage {
                source: Icons.source("sparkles")
                sourceSize.width: 10
                sourceSize.height: 10
                color: Darkroom.amber
            }
            Text {
                text: qsTranslate("Studio", "AI 找片段")
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Darkroom.textSecondary
            }
            Text {
                objectName: "clipFinderStatus"
                Layout.fillWidth: true
                text: bar.finder.status
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 11
                color: Darkroom.textFaint
            }
        }

        // No provider yet.
        Text {
            visible: bar.finder.layout === ClipFinderBarModel.NoProvider
            Layout.fillWidth: true
            text: bar.finder.prompt
            wrapMode: Text.Wrap
            font.family: Darkroom.uiFontFamily
            font.pointSize: 11.5 * 0.75 // 11.5 pixels
            color: Darkroom.textSecondary
        }
        QuietButton {
            objectName: "clipFinderSettings"
            visible: bar.finder.layout === ClipFinderBarModel.NoProvider
            Layout.fillWidth: true
            buttonHeight: 30
            symbol: "gearshape"
            text: bar.finder.settingsButton
            onClicked: bar.finder.openSettings()
        }

        // A request runs.
        Rectangle {
            objectName: "clipFinderProgress"
            visible: bar.finder.layout === ClipFinderBarModel.Running
            Layout.fillWidth: true
            implicitHeight: 3
            radius: 1.5
            color: Darkroom.base
            clip: true
            // Sweeps across in about 1.6 s, in the clock's steps: over the still studio the
            // window is drawn eight times a second, not at display rate.
            Rectangle {
                width: parent.width * 0.35
                height: parent.height
                radius: height / 2
                color: Darkroom.amber
                x: -width + sweep.progress * (parent.width + width)
                StepClock {
                    id: sweep
                    objectName: "clipFinderProgressClock"
                    running: bar.finder.layout === ClipFinderBarModel.Running && bar.visible && !Motion.reduced
                    stepsPerCycle: 13
                }
            }
        }
        Text {
            visible: bar.finder.layout === ClipFinderBarModel.Running
            Layout.fillWidth: true
            text: bar.finder.runningLine
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 11
            color: Darkroom.textSecondary
        }
        QuietButton {
            objectName: "clipFinderStop"
            visible: bar.finder.layout === ClipFinderBarModel.Running
            Layout.fillWidth: true
            buttonHeight: 30
            text: bar.finder.stopButton
            onClicked: bar.finder.stop()
        }

        // The menus: in the ready layout on their own row, in the compact one with the re-run button.
        RowLayout {
            visible: bar.finder.layout === ClipFinderBarModel.Ready || bar.compact
            Layout.fillWidth: true
            spacing: 6
            opacity: bar.compact ? 1 : bar.finder.menusOpacity
            enabled: bar.compact || bar.finder.menusEnabled

            ClipFinderMenuButton {
                id: modelButton
                objectName: "clipFinderModel"
                Layout.fillWidth: true
                text: bar.finder.model
                mono: true
                ToolTip.text: qsTranslate("Studio", "用哪个模型读字幕")
                onClicked: modelMenu.popup(modelButton, 0, modelButton.height)
                DarkroomMenu {
                    id: modelMenu
                    Instantiator {
                        model: bar.finder.modelItems
                        delegate: MenuItem {
                            required property var modelData
                            text: modelData.text
                            enabled: !modelData.heading
                            font.weight: modelData.heading ? Font.DemiBold : Font.Normal
                            checkable: !modelData.heading
                            checked: modelData.heading ? false : modelData.checked
                            readonly property int choice: modelData.heading ? -1 : modelData.index
                        }
                        onObjectAdded: (index, object) => {
                            modelMenu.insertItem(index, object)
                            const choice = object.choice
                            object.triggered.connect(() => { if (choice >= 0) bar.finder.chooseModel(choice) })
                        }
                        onObjectRemoved: (index, object) => modelMenu.removeItem(object)
                    }
                    MenuSeparator {}
                    MenuItem {
                        text: bar.finder.manageProvidersText
                        onTriggered: bar.finder.openSettings()
                    }
                }
            }
            ClipFinderMenuButton {
                id: amountButton
                objectName: "clipFinderAmount"
                text: bar.finder.amountText
                ToolTip.text: qsTranslate("Studio", "大约挑几段；字幕里没那么多好段落时会少给")
                onClicked: amountMenu.popup(amountButton, 0, amountButton.height)
                DarkroomMenu {
                    id: amountMenu
                    objectName: "clipFinderAmountMenu"
                    MenuItem {
                        objectName: "clipFinderAmountHeading"
                        text: bar.finder.amountHeading
                        enabled: false
                        font.weight: Font.DemiBold
                    }
                    MenuItem {
                        text: bar.finder.amountItems[0].text
                        checkable: true
                        checked: bar.finder.amountItems[0].checked
                        onTriggered: bar.finder.setAmount(0)
                    }
                    MenuItem {
                        text: bar.finder.amountItems[1].text
                        checkable: true
                        checked: bar.finder.amountItems[1].checked
                        onTriggered: bar.finder.setAmount(1)
                    }
                    MenuItem {
                        text: bar.finder.amountItems[2].text
                        checkable: true
                        checked: bar.finder.amountItems[2].checked
                        onTriggered: bar.finder.setAmount(2)
                    }
                }
            }
            RoundButton {
                id: rerun
                objectName: "clipFinderRerun"
                visible: bar.compact
                implicitWidth: 30
                implicitHeight: 30
                flat: true
                ToolTip.visible: hovered
                ToolTip.text: bar.finder.rerunTooltip
                icon.source: Icons.source("arrow.clockwise")
                icon.color: Darkroom.text
                icon.width: 11
                icon.height: 11
                display: bar.finder.rerunSpins ? AbstractButton.TextOnly : AbstractButton.IconOnly
                SteppedBusyIndicator {
                    anchors.centerIn: parent
                    // Its dots take the palette's dark role, a hairline beside the ground.
                    palette.dark: Darkroom.textSecondary
                    padding: 0 // the style's padding would leave a dot of 4 px in 16
                    width: 16
                    height: 16
                    running: bar.finder.rerunSpins
                    visible: running
                }
                background: Rectangle {
                    radius: width / 2
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.22)
                    FocusRing { shown: rerun.visualFocus; shapeRadius: parent.radius }
                }
                onClicked: bar.finder.rerun()
            }
        }
        AmberButton {
            objectName: "clipFinderFind"
            visible: bar.finder.layout === ClipFinderBarModel.Ready
            Layout.fillWidth: true
            buttonHeight: 32
            symbol: bar.finder.findIsRetry ? "arrow.clockwise" : "sparkles"
            text: bar.finder.findButton
            enabled: bar.finder.findEnabled
            opacity: bar.finder.findOpacity
            onClicked: bar.finder.find()
        }

        // Only the start of a long transcript was sent.
        Text {
            objectName: "clipFinderNotice"
            visible: bar.finder.notice !== "" && bar.finder.layout !== ClipFinderBarModel.NoProvider
            Layout.fillWidth: true
            text: bar.finder.notice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 11
            color: Darkroom.textSecondary
        }

        // The message line: a failure or an empty result with "反馈", or a hint.
        RowLayout {
            visible: bar.finder.message !== ClipFinderBarModel.NoMessage
            Layout.fillWidth: true
            spacing: 6
            IconImage {
                visible: bar.finder.message === ClipFinderBarModel.ErrorMessage
                source: Icons.source("exclamationmark.triangle")
                sourceSize.width: 10
                sourceSize.height: 10
                color: Darkroom.coral
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
            }
            InlineFeedbackText {
                objectName: "clipFinderReport"
                visible: bar.finder.offersFeedback
                Layout.fillWidth: true
                message: bar.finder.messageText
                size: 10.5
                color: bar.finder.message === ClipFinderBarModel.ErrorMessage ? Darkroom.coral : Darkroom.textSecondary
                linkTitle: bar.finder.feedbackTitle
                report: function() { return bar.finder.feedbackReport() }
            }
            Text {
                objectName: "clipFinderMessage"
                visible: !bar.finder.offersFeedback
                Layout.fillWidth: true
                text: bar.finder.messageText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: bar.finder.message === ClipFinderBarModel.ErrorMessage ? Text.AlignLeft : Text.AlignHCenter
                font.family: Darkroom.uiFontFamily
                font.pointSize: 10.5 * 0.75 // 10.5 pixels
                color: bar.finder.message === ClipFinderBarModel.ErrorMessage ? Darkroom.coral
                     : bar.finder.message === ClipFinderBarModel.HintMessage ? Darkroom.textFaint : Darkroom.textSecondary
            }
        }
    }
}
