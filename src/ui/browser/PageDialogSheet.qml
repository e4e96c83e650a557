import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Pelko.Core
import Pelko.Ui

// A page's question or sign-in, over the page it comes from: the page dims and takes no
// input until it is answered; the toolbar stays free, so that the page can always be left.
// Return presses the default button, Escape cancels, Tab stays inside.
FocusScope {
    id: sheet
    required property PageDialogs dialogs
    objectName: "pageDialogSheet"
    visible: dialogs.shown

    readonly property bool asksText: dialogs.kind === "prompt"
    readonly property bool asksSignIn: dialogs.kind === "signIn"

    function confirm() {
        sheet.dialogs.accept(sheet.asksSignIn ? nameField.text : promptField.text, passwordField.text, silence.checked)
    }
    function cancel() {
        sheet.dialogs.cancel(silence.checked)
    }
    // Every question starts afresh, with the keys in its first field or on its default button.
    function restart() {
        promptField.text = sheet.dialogs.defaultText
        nameField.text = ""
        passwordField.text = ""
        silence.checked = false
        if (!sheet.dialogs.shown)
            return
        sheet.forceActiveFocus()
        if (sheet.asksText) {
            promptField.forceActiveFocus()
            promptField.selectAll()
        } else if (sheet.asksSignIn) {
            nameField.forceActiveFocus()
        } else {
            confirmButton.forceActiveFocus()
        }
    }
    Connections {
        target: sheet.dialogs
        function onSerialChanged() { sheet.restart() }
    }
    Component.onCompleted: restart()

    Keys.onReturnPressed: sheet.confirm()
    Keys.onEnterPressed: sheet.confirm()
    Keys.onEscapePressed: sheet.cancel()

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)
        // The page beneath takes no click, wheel or hover while it waits for the answer.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    Rectangle {
        id: card
        objectName: "pageDialog"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.min(48, Math.max(12, (parent.height - height) / 3))
        width: Math.min(440, parent.width - 32)
        height: Math.min(column.implicitHeight + 40, parent.height - 24)
        radius: 12
        color: Darkroom.panel
        border.width: 1
        border.color: Darkroom.hairline
        clip: true

        Column {
            id: column
            x: 20
            y: 20
            width: card.width - 40
            spacing: 12

            Label {
                objectName: "pageDialogTitle"
                width: parent.width
                text: sheet.dialogs.title
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Darkroom.text
            }
            Label {
                objectName: "pageDialogMessage"
                width: parent.width
                visible: text.length > 0
                text: sheet.dialogs.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                // A page's text may be of any length.
                maximumLineCount: 12
                elide: Text.ElideRight
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                lineHeight: 1.2
                color: Darkroom.textSecondary
            }
            Label {
                objectName: "pageDialogRetry"
                width: parent.width
                visible: text.length > 0
                text: sheet.dialogs.retryNote
                wrapMode: Text.Wrap
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 12
                color: Darkroom.amberSoft
            }
            DialogField {
                id: promptField
                objectName: "pageDialogText"
                width: parent.width
                visible: sheet.asksText
            }
            Grid {
                visible: sheet.asksSignIn
                columns: 2
                columnSpacing: 10
                rowSpacing: 8
                verticalItemAlignment: Grid.AlignVCenter
                Label {
                    id: nameLabel
                    text: sheet.dialogs.nameLabel
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 12
                    color: Darkroom.textSecondary
                }
                DialogField {
                    id: nameField
                    objectName: "pageDialogName"
                    width: column.width - Math.max(nameLabel.implicitWidth, passwordLabel.implicitWidth) - 10
                }
                Label {
                    id: passwordLabel
                    text: sheet.dialogs.passwordLabel
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 12
                    color: Darkroom.textSecondary
                }
                DialogField {
                    id: passwordField
                    objectName: "pageDialogPassword"
                    width: nameField.width
                    echoMode: TextInput.Password
                }
            }
            T.CheckBox {
                id: silence
                objectName: "pageDialogSilence"
                width: parent.width
                visible: sheet.dialogs.offersSilence
                focusPolicy: Qt.StrongFocus
                text: sheet.dialogs.silenceText
                implicitHeight: Math.max(16, silenceText.implicitHeight)
                indicator: Rectangle {
                    y: (silence.height - height) / 2
                    width: 14
                    height: 14
                    radius: 3.5
                    color: silence.checked ? Darkroom.amber : "transparent"
                    border.width: silence.checked ? 0 : 1
                    border.color: Darkroom.textFaint
                    Label {
                        anchors.centerIn: parent
                        visible: silence.checked
                        text: "✓"
                        font.pixelSize: 10
                        font.weight: Font.Black
                        color: Darkroom.onAmber
                    }
                    FocusRing { shown: silence.visualFocus; shapeRadius: 3.5 }
                }
                contentItem: Label {
                    id: silenceText
                    leftPadding: 24
                    text: silence.text
                    wrapMode: Text.Wrap
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 12
                    color: Darkroom.text
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Item { width: 1; height: 2 }
            Row {
                anchors.right: parent.right
                spacing: 8
                QuietButton {
                    objectName: "pageDialogCancel"
                    visible: text.length > 0
                    buttonHeight: 28
                    text: sheet.dialogs.cancelText
                    focusPolicy: Qt.StrongFocus
                    onClicked: sheet.cancel()
                }
                AmberButton {
                    id: confirmButton
                    objectName: "pageDialogConfirm"
                    buttonHeight: 28
                    text: sheet.dialogs.confirmText
                    focusPolicy: Qt.StrongFocus
                    onClicked: sheet.confirm()
                }
            }
        }
    }

    component DialogField: TextField {
        implicitHeight: 28
        font.family: Darkroom.uiFontFamily
        font.pixelSize: 13
        color: Darkroom.text
        selectByMouse: true
        leftPadding: 8
        rightPadding: 8
        background: Rectangle {
            radius: 6
            color: Darkroom.raised
            border.width: 1
            border.color: parent.activeFocus ? Darkroom.amber : Darkroom.hairline
        }
    }
}
