import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// The library page of one scope: the link field above the wall of films. Links go to the
// download dialog (or the browser), dropped files to the import dialog, cards to their player.
Item {
    id: root
    objectName: "libraryPage"
    required property LibraryService library
    required property PipelineCoordinator pipeline
    required property AppSettings settings
    required property ToolManager tools
    required property SpeechModelStore models
    required property AppNavigation navigation
    // "" for every film, or a source's raw value.
    property string scope: ""
    // Opens a film's player window when a card is opened.
    property WindowRouter router: null
    // The library window's actions (delete, relocate); without them the page deletes itself.
    property LibraryActions actions: null
    readonly property alias page: model
    readonly property string title: model.windowTitle
    // The width a control of the window takes at the page's top-right corner (the render
    // queue's button), which the link field keeps clear of.
    property real topRightReserve: 0
    // A card asks for the player window of its film.
    signal playerRequested(string filmID)

    LibraryPageModel {
        id: model
        library: root.library
        pipeline: root.pipeline
        settings: root.settings
        tools: root.tools
        models: root.models
        navigation: root.navigation
        router: root.router
        actions: root.actions
        scope: root.scope
        onPlayerRequested: filmID => root.playerRequested(filmID)
        onPermanentDeleteOffered: (filmID, title, message) => root.dialogs().askPermanent(filmID, title, message)
        onAlertRequested: (title, message) => root.dialogs().showAlert(title, message)
    }

    Rectangle { anchors.fill: parent; color: Darkroom.base }

    LinkField {
        id: linkField
        objectName: "linkField"
        anchors.top: parent.top
        anchors.topMargin: 34
        anchors.horizontalCenter: parent.horizontalCenter
        width: model.linkFieldWidth(parent.width, root.topRightReserve)
        page: model
        onChooseFiles: root.dialogs().chooseFiles()
    }

    WallView {
        id: wall
        anchors.top: linkField.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        page: model

        Column {
            anchors.centerIn: parent
            visible: model.showsEmptyPrompt
            spacing: 6
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: model.texts.emptyTitle
                color: Darkroom.text
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: model.texts.emptyHint
                color: Darkroom.textSecondary
                font.pixelSize: 13
            }
        }
        Rectangle {
            id: dropGlow
            anchors.fill: parent
            visible: drop.containsDrag
            color: "transparent"
            border.width: 1.5
            border.color: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.6)
        }
        DropArea {
            id: drop
            anchors.fill: parent
            keys: ["text/uri-list"]
            onDropped: drop => { if (model.importFiles(drop.urls)) drop.acceptProposedAction() }
        }
    }

    // Ctrl+V on the page; inside the link field the field takes the paste itself.
    Shortcut {
        sequence: "Ctrl+V"
        enabled: !linkField.field.activeFocus
        onActivated: model.pasteClipboard()
    }

    // The delete question of the wall's cards.
    Connections {
        target: model
        function onDeleteRequested(filmID) {
            const question = model.deleteQuestion(filmID)
            root.dialogs().askDelete(filmID, question.title, question.message)
        }
    }

    Loader {
        id: dialogLayer
        anchors.fill: parent
    }
    function dialogs() {
        if (dialogLayer.status === Loader.Null)
            dialogLayer.setSource("LibraryPageDialogs.qml", { page: model })
        return dialogLayer.item as LibraryPageDialogs
    }
}
