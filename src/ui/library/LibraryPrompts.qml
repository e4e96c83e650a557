import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Pelko.Ui

// Shows the library window's prompts: alerts and questions as a dark modal card, file and
// folder choices as the toolkit's file dialogs.
Item {
    id: prompts
    required property QuickPrompter prompter
    readonly property var request: prompter.current
    readonly property string kind: prompter.kind
    anchors.fill: parent

    // Reads the prompter itself: the two bindings above may not have caught up yet.
    function sync() {
        const k = prompter.kind
        if (k === "alert" || k === "question")
            alert.open()
        else
            alert.close()
        if (k === "saveFile") {
            saveFolder = prompter.startFolder
            savePanel.nameField.text = prompter.proposedName
            savePanel.open()
        } else {
            savePanel.close()
        }
        if (k === "openFile")
            fileDialog.open()
        else if (k === "openFolder")
            folderDialog.open()
    }
    Connections {
        target: prompts.prompter
        function onCurrentChanged() { prompts.sync() }
    }
    // Made when the first prompt is due: it shows that one at once.
    Component.onCompleted: sync()

    Popup {
        id: alert
        objectName: "libraryAlert"
        focus: true
        modal: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: Overlay.overlay
        width: 380
        padding: 20
        // Escape closes the card without a choice; Return presses its default button. The card
        // takes the keys as it opens, whatever had them before.
        onClosed: if (prompts.kind === "alert" || prompts.kind === "question") prompts.prompter.dismiss()
        onOpened: alert.contentItem.forceActiveFocus()
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
        background: Rectangle {
            radius: 12
            color: Darkroom.panel
            border.width: 1
            border.color: Darkroom.hairline
        }
        contentItem: Column {
            objectName: "alertContent"
            spacing: 10
            focus: true
            Keys.onReturnPressed: prompts.prompter.pressDefault()
            Keys.onEnterPressed: prompts.prompter.pressDefault()
            Row {
                spacing: 8
                width: parent.width
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8; height: 8; radius: 4
                    color: prompts.request.style === "critical" ? Darkroom.coral : Darkroom.amber
                }
                Label {
                    objectName: "alertMessage"
                    width: parent.width - 16
                    text: prompts.request.message || ""
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    color: Darkroom.text
                }
            }
            Label {
                objectName: "alertInformative"
                width: parent.width
                visible: text !== ""
                text: prompts.request.informative || ""
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Darkroom.textSecondary
            }
            Item { width: 1; height: 4 }
            Row {
                anchors.right: parent.right
                spacing: 8
                LibraryButton {
                    visible: prompts.request.offersFeedback === true
                    capsuleHeight: 28
                    text: prompts.request.feedbackTitle || ""
                    onClicked: prompts.prompter.answer((prompts.request.buttons || []).length)
                }
                Repeater {
                    model: prompts.request.buttonItems || []
                    delegate: LibraryButton {
                        required property var modelData
                        required property int index
                        objectName: "alertButton" + index
                        capsuleHeight: 28
                        amber: modelData.amber
                        destructive: modelData.destructive
                        text: modelData.title
                    }
                    onItemAdded: (index, item) => item.clicked.connect(() => prompts.prompter.answer(index))
                }
            }
        }
    }

    FileDialog {
        id: fileDialog
        objectName: "openFilePanel"
        onVisibleChanged: if (visible) {
            FilePanelStyle.restyle(fileDialog)
            FilePanelStyle.showMessage(fileDialog, prompts.request.message || "")
        }
        title: prompts.request.title || ""
        fileMode: FileDialog.OpenFile
        acceptLabel: prompts.request.prompt || ""
        currentFolder: prompts.request.startFolder || ""
        nameFilters: prompts.request.nameFilters || []
        onAccepted: prompts.prompter.choosePath(fileDialog.selectedFile)
        onRejected: prompts.prompter.dismiss()
    }

    // The save panel: the toolkit's own file dialog has no name field here, so the new
    // library's name and folder are asked for in a card of our own.
    property url saveFolder
    Popup {
        id: savePanel
        objectName: "savePanel"
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: Overlay.overlay
        width: 460
        padding: 20
        // Set by the field itself: an id inside the deferred content would make it immediate.
        property TextField nameField: null
        property Item chooseButton: null
        onClosed: if (prompts.kind === "saveFile" && !parentPicker.visible) prompts.prompter.dismiss()
        // The name is ready to be typed over; Return anywhere in the panel creates.
        onOpened: {
            const field = savePanel.nameField
            field.forceActiveFocus()
            field.select(0, Math.max(0, field.text.lastIndexOf(".")) || field.text.length)
        }
        function confirm() {
            if (prompts.prompter.isUsableName(savePanel.nameField.text))
                prompts.prompter.saveInto(prompts.saveFolder, savePanel.nameField.text)
        }
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
        background: Rectangle {
            radius: 12
            color: Darkroom.panel
            border.width: 1
            border.color: Darkroom.hairline
        }
        contentItem: Column {
            width: savePanel.availableWidth
            spacing: 12
            Keys.onReturnPressed: savePanel.confirm()
            Keys.onEnterPressed: savePanel.confirm()
            Label {
                width: parent.width
                text: prompts.request.title || ""
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Darkroom.text
            }
            Label {
                width: parent.width
                text: prompts.request.message || ""
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Darkroom.textSecondary
            }
            Row {
                width: parent.width
                spacing: 8
                Label {
                    width: 44
                    anchors.verticalCenter: parent.verticalCenter
                    text: prompts.request.nameLabel || ""
                    font.pixelSize: 12
                    color: Darkroom.textSecondary
                }
                TextField {
                    objectName: "saveName"
                    Component.onCompleted: savePanel.nameField = this
                    width: parent.width - 52
                    font.pixelSize: 13
                    color: Darkroom.text
                    selectByMouse: true
                    background: Rectangle {
                        radius: 6
                        color: Darkroom.raised
                        border.width: 1
                        border.color: parent.activeFocus ? Darkroom.amber : Darkroom.hairline
                    }
                }
            }
            Row {
                width: parent.width
                spacing: 8
                Label {
                    width: 44
                    anchors.verticalCenter: parent.verticalCenter
                    text: prompts.request.locationLabel || ""
                    font.pixelSize: 12
                    color: Darkroom.textSecondary
                }
                Label {
                    objectName: "saveFolder"
                    width: parent.width - 52 - (savePanel.chooseButton ? savePanel.chooseButton.width : 0) - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: prompts.prompter.folderText(prompts.saveFolder)
                    elide: Text.ElideMiddle
                    font.pixelSize: 12
                    color: Darkroom.text
                }
                LibraryButton {
                    objectName: "saveChoose"
                    Component.onCompleted: savePanel.chooseButton = this
                    capsuleHeight: 24
                    text: prompts.request.chooseTitle || ""
                    onClicked: parentPicker.open()
                }
            }
            Item { width: 1; height: 2 }
            Row {
                anchors.right: parent.right
                spacing: 8
                LibraryButton {
                    capsuleHeight: 28
                    text: prompts.request.cancelTitle || ""
                    onClicked: prompts.prompter.dismiss()
                }
                LibraryButton {
                    objectName: "saveConfirm"
                    capsuleHeight: 28
                    amber: true
                    enabled: savePanel.nameField !== null && prompts.prompter.isUsableName(savePanel.nameField.text)
                    text: prompts.request.prompt || ""
                    onClicked: savePanel.confirm()
                }
            }
        }
    }

    FolderDialog {
        id: parentPicker
        onVisibleChanged: if (visible) FilePanelStyle.restyle(parentPicker)
        title: prompts.request.title || ""
        currentFolder: prompts.saveFolder
        onAccepted: prompts.saveFolder = parentPicker.selectedFolder
    }

    FolderDialog {
        id: folderDialog
        onVisibleChanged: if (visible) FilePanelStyle.restyle(folderDialog)
        title: prompts.request.title || ""
        acceptLabel: prompts.request.prompt || ""
        currentFolder: prompts.request.startFolder || ""
        onAccepted: prompts.prompter.choosePath(folderDialog.selectedFolder)
        onRejected: prompts.prompter.dismiss()
    }
}
