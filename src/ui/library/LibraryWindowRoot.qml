import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The content of the library window: the first-run stand-in, or the sidebar beside the page
// it selects, with the export notice, the import sheet and the window's prompts on top.
Item {
    id: root
    required property QtObject settings
    required property QtObject navigation
    required property QtObject library
    required property QtObject pipeline
    property QtObject tools: null
    property QtObject models: null
    objectName: "libraryWindowRoot"

    readonly property LibraryWindowModel window: windowModel
    LibraryWindowModel {
        id: windowModel
        settings: root.settings
        navigation: root.navigation
        library: root.library
        pipeline: root.pipeline
        tools: root.tools
        models: root.models
    }

    Rectangle {
        anchors.fill: parent
        color: Darkroom.base
    }

    // Until the first-run flow joins: a way to make or open a library.
    Column {
        objectName: "onboarding"
        visible: windowModel.ready && !windowModel.showsLibrary
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 420)
        spacing: 12
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: windowModel.onboardingTitle
            font.pixelSize: 22
            font.weight: Font.Bold
            color: Darkroom.text
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: windowModel.onboardingHint
            font.pixelSize: 13
            color: Darkroom.textSecondary
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            visible: windowModel.ready
            LibraryButton {
                capsuleHeight: 32
                text: windowModel.ready ? windowModel.switcher.openTitle : ""
                onClicked: windowModel.switcher.openLibrary()
            }
            LibraryButton {
                capsuleHeight: 32
                amber: true
                text: windowModel.ready ? windowModel.switcher.newTitle : ""
                onClicked: windowModel.switcher.newLibrary()
            }
        }
    }

    Item {
        id: content
        visible: windowModel.ready && windowModel.showsLibrary
        anchors.fill: parent

        Sidebar {
            id: sidebar
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            model: windowModel.sidebar
            switcher: windowModel.switcher
        }

        // The page of the selection. The library wall takes this place when it joins; a new
        // key builds a fresh page.
        Loader {
            id: page
            anchors.left: sidebar.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            property string key: windowModel.pageKey
            onKeyChanged: { active = false; active = true }
            sourceComponent: LibraryPagePlaceholder {}
            Binding { target: page.item; property: "pageKind"; value: windowModel.pageKind; when: page.item !== null }
            Binding { target: page.item; property: "pageTitle"; value: windowModel.pageTitle; when: page.item !== null }
        }

        DropArea {
            anchors.fill: parent
            onDropped: (drop) => {
                if (drop.hasUrls) {
                    windowModel.dropFiles(drop.urls)
                    drop.acceptProposedAction()
                }
            }
        }

        ExportNoticeCard {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 20
            model: windowModel.notice
        }

        ImportVideosSheet {
            model: windowModel.importSheet
        }

        DownloadVideosSheet {
            model: DownloadSheetModel {
                settings: root.settings
                navigation: root.navigation
                tools: root.tools
                models: root.models
                pipeline: root.pipeline
            }
        }
    }

    LibraryPrompts {
        visible: windowModel.ready
        prompter: windowModel.prompter
    }
}
