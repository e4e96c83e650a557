import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Core
import Pelko.Ui

// The feedback form about one report, 300 wide: what goes along, the message, the reply
// address and the buttons; then a short thank-you. Whatever shows it closes it when the form
// asks (form.closeRequested).
FocusScope {
    id: root
    required property FeedbackForm form
    objectName: "feedbackPopover"
    implicitWidth: 300
    width: implicitWidth
    implicitHeight: (root.form.phase === FeedbackForm.Sent ? thanks.implicitHeight : face.implicitHeight) + 28
    height: implicitHeight

    // Gives the editor the keys and counts the opening once.
    function present() {
        message.forceActiveFocus()
        root.form.shown()
    }

    // The thank-you face hides the fields that had the keys: the form keeps them, for Return.
    Connections {
        target: root.form
        function onPhaseChanged() {
            if (root.form.phase === FeedbackForm.Sent)
                root.forceActiveFocus()
        }
    }

    // Ctrl+Return sends from the editor and from the address field alike.
    function sendOnControlReturn(event) {
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && (event.modifiers & Qt.ControlModifier)) {
            root.form.send()
            event.accepted = true
        }
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape) {
            root.form.close()
            event.accepted = true
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                   && root.form.phase === FeedbackForm.Sent) {
            root.form.close()
            event.accepted = true
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Darkroom.raised
        radius: 10
        border.width: 1
        border.color: Darkroom.hairline
    }

    Column {
        id: face
        visible: root.form.phase !== FeedbackForm.Sent
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10

        Column {
            width: parent.width
            spacing: 2
            Text {
                objectName: "feedbackTitle"
                text: root.form.title
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Darkroom.text
            }
            Text {
                width: parent.width
                text: root.form.subtitle
                wrapMode: Text.Wrap
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 11
                color: Darkroom.textTertiary
            }
        }

        // What travels with the report; every line is data, shown as plain text.
        Rectangle {
            objectName: "feedbackAttachment"
            width: parent.width
            height: attachment.implicitHeight + 16
            radius: 7
            color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.06)
            opacity: root.form.inputsEnabled ? 1 : 0.6
            Column {
                id: attachment
                x: 10
                y: 8
                width: parent.width - 20
                spacing: 3
                Item {
                    width: parent.width
                    height: Math.max(label.implicitHeight, toggle.implicitHeight)
                    Text {
                        id: label
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.form.attachmentLabel
                        font.family: Darkroom.uiFontFamily
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Darkroom.textTertiary
                    }
                    FeedbackTextLink {
                        id: toggle
                        objectName: "feedbackAttachmentToggle"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.form.showsAttachmentToggle
                        enabled: root.form.inputsEnabled
                        text: root.form.attachmentToggleTitle
                        onActivated: root.form.toggleAttachment()
                    }
                }
                // Each line can be selected and copied whole; a line too long for the box
                // ends in "…" on screen.
                Repeater {
                    model: root.form.attachmentLines
                    delegate: Item {
                        required property string modelData
                        required property int index
                        width: parent ? parent.width : 0
                        height: line.implicitHeight
                        readonly property bool overflows: line.contentWidth > width
                        // Where the shown part ends: after the last whole character that
                        // leaves room for "…", so that no glyph is cut in half.
                        readonly property real cut: {
                            if (!overflows)
                                return width
                            const room = width - more.implicitWidth - 3
                            let position = line.positionAt(room, line.height / 2)
                            while (position > 0 && line.positionToRectangle(position).x > room)
                                position -= 1
                            return line.positionToRectangle(position).x
                        }
                        TextEdit {
                            id: line
                            objectName: "feedbackAttachmentLine" + parent.index
                            width: parent.cut
                            height: parent.height
                            text: parent.modelData
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.NoWrap
                            readOnly: true
                            selectByMouse: true
                            activeFocusOnPress: false
                            clip: true
                            font.family: Darkroom.monoFontFamily
                            font.pixelSize: 11
                            color: Darkroom.textSecondary
                            selectionColor: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.4)
                        }
                        Text {
                            id: more
                            objectName: "feedbackAttachmentMore" + parent.index
                            visible: parent.overflows
                            x: parent.cut + 2
                            text: "…"
                            font.family: Darkroom.uiFontFamily
                            font.pixelSize: 11
                            color: Darkroom.textSecondary
                        }
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 88
            radius: 7
            color: Darkroom.panel
            border.width: 1
            border.color: message.activeFocus ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.5) : Darkroom.hairline
            opacity: root.form.inputsEnabled ? 1 : 0.6
            ScrollView {
                anchors.fill: parent
                anchors.leftMargin: 5
                anchors.rightMargin: 5
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                TextArea {
                    id: message
                    objectName: "feedbackMessage"
                    enabled: root.form.inputsEnabled
                    text: root.form.message
                    onTextChanged: root.form.message = text
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    padding: 0
                    leftPadding: 5
                    background: null
                    color: Darkroom.text
                    selectionColor: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.4)
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 12
                    Keys.priority: Keys.BeforeItem
                    Keys.onPressed: (event) => root.sendOnControlReturn(event)
                    // Tab moves on to the address, as in any form, rather than typing a tab.
                    KeyNavigation.priority: KeyNavigation.BeforeItem
                    KeyNavigation.tab: email
                    KeyNavigation.backtab: email
                    Text {
                        x: 5
                        visible: root.form.showsPlaceholder
                        text: root.form.placeholder
                        font: message.font
                        color: Darkroom.textTertiary
                    }
                }
            }
        }

        TextField {
            id: email
            objectName: "feedbackEmail"
            width: parent.width
            height: 28
            enabled: root.form.inputsEnabled
            opacity: root.form.inputsEnabled ? 1 : 0.6
            text: root.form.email
            onTextEdited: root.form.email = text
            Keys.priority: Keys.BeforeItem
            Keys.onPressed: (event) => root.sendOnControlReturn(event)
            // A one-line field: Return presses the send button.
            onAccepted: root.form.send()
            // Tab stays in the form, which is modal (the buttons answer Ctrl+Return and Escape).
            KeyNavigation.tab: message
            KeyNavigation.backtab: message
            placeholderText: root.form.emailPlaceholder
            placeholderTextColor: Darkroom.textTertiary
            color: Darkroom.text
            leftPadding: 10
            rightPadding: 10
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 12
            background: Rectangle {
                radius: 7
                color: Darkroom.panel
                border.width: 1
                border.color: email.activeFocus ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.5) : Darkroom.hairline
            }
        }

        Row {
            visible: root.form.notice !== ""
            width: parent.width
            spacing: 6
            IconImage {
                y: 2
                source: Icons.source("exclamationmark.triangle")
                sourceSize.width: 11
                sourceSize.height: 11
                color: Darkroom.coral
            }
            Text {
                objectName: "feedbackNotice"
                width: parent.width - 17
                text: root.form.notice
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 11
                color: Darkroom.coral
            }
        }

        Item {
            width: parent.width
            height: 28
            FeedbackTextLink {
                objectName: "feedbackSideLink"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: root.form.sideLinkTitle
                onActivated: root.form.runSideLink()
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                QuietButton {
                    objectName: "feedbackCancel"
                    buttonHeight: 28
                    text: root.form.cancelTitle
                    focusPolicy: Qt.NoFocus
                    onClicked: root.form.close()
                }
                AmberButton {
                    objectName: "feedbackSend"
                    buttonHeight: 28
                    text: root.form.sendTitle
                    focusPolicy: Qt.NoFocus
                    enabled: root.form.canSend
                    opacity: root.form.sendOpacity
                    onClicked: root.form.send()
                }
            }
        }
    }

    Column {
        id: thanks
        visible: root.form.phase === FeedbackForm.Sent
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10
        Row {
            spacing: 10
            Rectangle {
                width: 26
                height: 26
                radius: 13
                color: Qt.rgba(Darkroom.green.r, Darkroom.green.g, Darkroom.green.b, 0.14)
                IconImage {
                    anchors.centerIn: parent
                    source: Icons.source("checkmark")
                    sourceSize.width: 12
                    sourceSize.height: 12
                    color: Darkroom.green
                }
            }
            Column {
                spacing: 2
                Text {
                    objectName: "feedbackThanks"
                    text: root.form.thanksTitle
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Darkroom.text
                }
                Text {
                    visible: text !== ""
                    width: thanks.width - 36
                    text: root.form.replyLine
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 11
                    color: Darkroom.textSecondary
                }
            }
        }
        Item {
            width: parent.width
            height: 28
            QuietButton {
                anchors.right: parent.right
                buttonHeight: 28
                text: root.form.okTitle
                focusPolicy: Qt.NoFocus
                onClicked: root.form.close()
            }
        }
    }
}
