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
    readonly property string kind: prompter.active ? (request.kind || "") : ""
    anchors.fill: parent

    function sync() {
        if (kind === "alert" || kind === "question")
            alert.open()
        else
            alert.close()
        if (kind === "openFile" || kind === "saveFile") {
            if (kind === "saveFile" && request.proposedFile)
                fileDialog.selectedFile = request.proposedFile
            fileDialog.open()
        } else if (kind === "openFolder") {
            folderDialog.open()
        }
    }
    onKindChanged: sync()
    onRequestChanged: sync()

    Popup {
        id: alert
        objectName: "libraryAlert"
        focus: true
        modal: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: Overlay.overlay
        width: 380
        padding: 20
        // Escape closes the card without a choice.
        onClosed: if (prompts.kind === "alert" || prompts.kind === "question") prompts.prompter.dismiss()
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
        background: Rectangle {
            radius: 12
            color: Darkroom.panel
            border.width: 1
            border.color: Darkroom.hairline
        }
        contentItem: Column {
            spacing: 10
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
        title: prompts.request.title || ""
        fileMode: prompts.kind === "saveFile" ? FileDialog.SaveFile : FileDialog.OpenFile
        acceptLabel: prompts.request.prompt || ""
        currentFolder: prompts.request.startFolder || ""
        nameFilters: prompts.request.nameFilters || []
        onAccepted: prompts.prompter.choosePath(fileDialog.selectedFile)
        onRejected: prompts.prompter.dismiss()
    }

    FolderDialog {
        id: folderDialog
        title: prompts.request.title || ""
        acceptLabel: prompts.request.prompt || ""
        currentFolder: prompts.request.startFolder || ""
        onAccepted: prompts.prompter.choosePath(folderDialog.selectedFolder)
        onRejected: prompts.prompter.dismiss()
    }
}
