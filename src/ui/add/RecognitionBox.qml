import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The recognition step's box: language and model, the model notice, smart line breaks.
Column {
    id: recognition
    required property var box
    required property WorkflowRail rail
    spacing: 8
    FieldMenu {
        width: parent.width
        label: recognition.box.languageLabel || ""
        value: recognition.box.languageName || ""
        choices: recognition.box.languages || []
        onChosen: (index) => recognition.rail.chooseSpokenLanguage(index)
    }
    FieldMenu {
        width: parent.width
        label: recognition.box.modelLabel || ""
        value: recognition.box.modelName || ""
        badge: recognition.box.modelBadge || ""
        detail: recognition.box.modelSize || ""
        choices: recognition.box.models || []
        footerTitle: recognition.box.manageModels || ""
        onChosen: (index) => recognition.rail.chooseSpeechModelAt(index)
        onFooterTriggered: recognition.rail.showSettings("speech")
    }
    StepNotice {
        objectName: "modelNotice"
        width: parent.width
        visible: recognition.box.noticeMessage !== undefined
        message: recognition.box.noticeMessage || ""
        actionTitle: recognition.box.noticeAction || ""
        onTriggered: recognition.rail.downloadModel()
    }
    Rectangle {
        visible: recognition.box.downloadMessage !== undefined
        width: parent.width
        height: visible ? progressColumn.implicitHeight + 16 : 0
        radius: 7
        color: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.10)
        border.width: 1
        border.color: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.20)
        Column {
            id: progressColumn
            x: 10
            y: 8
            width: parent.width - 20
            spacing: 7
            Item {
                width: parent.width
                height: 24
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: recognition.box.downloadMessage || ""
                    font.pixelSize: 12
                    color: Darkroom.amberSoft
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: recognition.box.downloadBytes || ""
                        font.pixelSize: 11
                        font.family: "monospace"
                        color: Darkroom.textSecondary
                    }
                    NoticeButton {
                        text: recognition.box.pauseTitle || ""
                        onClicked: recognition.rail.pauseModelDownload()
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 4
                radius: 2
                color: Darkroom.hairline
                Rectangle {
                    width: parent.width * (recognition.box.downloadFraction || 0)
                    height: parent.height
                    radius: 2
                    color: Darkroom.amber
                }
            }
        }
    }
    OptionCheckRow {
        width: parent.width
        visible: recognition.box.optionTitle !== undefined
        title: recognition.box.optionTitle || ""
        detail: recognition.box.optionDetail || ""
        checked: recognition.box.optionOn || false
        explainerTitle: recognition.box.explainerTitle || ""
        explainerTooltip: recognition.box.explainerTooltip || ""
        onToggled: (on) => recognition.rail.setSmartLineBreaks(on)
        onExplainerRequested: recognition.rail.openExplainer(recognition.box.optionExplainer)
    }
}
