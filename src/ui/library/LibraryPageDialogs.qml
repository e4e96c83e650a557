import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Pelko.Ui

// The library page's file chooser and questions, made the first time one is wanted.
Item {
    id: dialogs
    required property LibraryPageModel page

    function chooseFiles() { fileDialog.open() }
    function askPermanent(filmID, title, message) {
        permanentDialog.filmID = filmID
        permanentDialog.title = title
        permanentDialog.text = message
        permanentDialog.open()
    }
    function showAlert(title, message) {
        alert.title = title
        alert.text = message
        alert.open()
    }
    function askDelete(filmID, title, message) {
        deleteDialog.filmID = filmID
        deleteDialog.title = title
        deleteDialog.text = message
        deleteDialog.open()
    }

    FileDialog {
        id: fileDialog
        objectName: "importFilesDialog"
        onVisibleChanged: if (visible) FilePanelStyle.restyle(fileDialog)
        title: dialogs.page.texts.chooseFilesTitle
        fileMode: FileDialog.OpenFiles
        nameFilters: [dialogs.page.texts.mediaNameFilter]
        onAccepted: dialogs.page.importFiles(selectedFiles)
    }

    Dialog {
        id: permanentDialog
        property string filmID
        property alias text: permanentText.text
        anchors.centerIn: parent
        modal: true
        Label { id: permanentText; wrapMode: Text.Wrap; width: 360 }
        footer: Row {
            layoutDirection: Qt.RightToLeft
            spacing: 8
            padding: 12
            Button { text: dialogs.page.texts.permanent; onClicked: { permanentDialog.close(); dialogs.page.confirmDelete(permanentDialog.filmID, true) } }
            Button { text: dialogs.page.texts.cancel; onClicked: permanentDialog.close() }
        }
    }

    Dialog {
        id: alert
        property alias text: alertText.text
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok
        Label { id: alertText; wrapMode: Text.Wrap; width: 360 }
    }

    Dialog {
        id: deleteDialog
        property string filmID
        property alias text: deleteText.text
        anchors.centerIn: parent
        modal: true
        Label { id: deleteText; wrapMode: Text.Wrap; width: 380 }
        footer: Row {
            layoutDirection: Qt.RightToLeft
            spacing: 8
            padding: 12
            Button { text: dialogs.page.texts.trash; onClicked: { deleteDialog.close(); dialogs.page.confirmDelete(deleteDialog.filmID, false) } }
            Button { text: dialogs.page.texts.permanent; onClicked: { deleteDialog.close(); dialogs.page.confirmDelete(deleteDialog.filmID, true) } }
            Button { text: dialogs.page.texts.cancel; onClicked: deleteDialog.close() }
        }
    }
}
