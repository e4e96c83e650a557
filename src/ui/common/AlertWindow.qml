import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelko.Ui

// The alert that AlertPresenter shows: a title, a message and its buttons, the default one in
// amber. Escape and the window's close button choose the cancel button, Return the default one.
Window {
    id: window
    required property AlertPresenter alerts
    // The alert this window shows; a later alert gets a window of its own.
    required property string alertTitle
    required property string alertMessage
    required property var alertButtons

    objectName: "alert"
    title: alertTitle
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    color: Darkroom.panel
    width: 420
    height: content.implicitHeight
    minimumWidth: 420
    maximumWidth: 420
    minimumHeight: height
    maximumHeight: height

    onClosing: (close) => { close.accepted = false; window.alerts.dismiss() }
    // Tab walks the controls as they stand on screen.
    ScreenTabOrder { window: window }

    ColumnLayout {
        id: content
        // The window's own width: its content item has no size until the window is shown.
        width: window.width
        spacing: 0
        focus: true
        Keys.onEscapePressed: window.alerts.dismiss()
        Keys.onReturnPressed: window.alerts.accept()
        Keys.onEnterPressed: window.alerts.accept()

        Label {
            objectName: "alertTitle"
            Layout.fillWidth: true
            Layout.topMargin: 22
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: window.alertTitle
            visible: text !== ""
            color: Darkroom.text
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "alertMessage"
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: window.alertMessage
            visible: text !== ""
            color: Darkroom.textSecondary
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 13
            lineHeight: 1.25
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 20
            Layout.bottomMargin: 18
            Layout.rightMargin: 20
            Layout.leftMargin: 20
            spacing: 10
            Repeater {
                model: window.alertButtons
                onItemAdded: (index, item) => item.chosen.connect(window.alerts.answer)
                delegate: Item {
                    id: slot
                    required property var modelData
                    signal chosen(string id)
                    readonly property bool primary: modelData.role === "default"
                    implicitWidth: primary ? amber.implicitWidth : quiet.implicitWidth
                    implicitHeight: 32
                    AmberButton {
                        id: amber
                        visible: slot.primary
                        objectName: visible ? "alertButton_" + slot.modelData.id : ""
                        text: slot.modelData.text
                        onClicked: slot.chosen(slot.modelData.id)
                    }
                    QuietButton {
                        id: quiet
                        visible: !slot.primary
                        objectName: visible ? "alertButton_" + slot.modelData.id : ""
                        text: slot.modelData.text
                        buttonHeight: 32
                        destructive: slot.modelData.role === "destructive"
                        onClicked: slot.chosen(slot.modelData.id)
                    }
                }
            }
        }
    }
}
