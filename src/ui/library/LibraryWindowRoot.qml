import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// The content of the library window: the first-run stand-in, or the sidebar beside the page
// it selects, with the export notice, the import sheet and the window's prompts on top.
Item {
    id: root
    required property AppSettings settings
    required property AppNavigation navigation
    required property LibraryService library
    required property PipelineCoordinator pipeline
    property ToolManager tools: null
    property SpeechModelStore models: null
    property UsageRecorder usage: null
    property WindowRouter router: null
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
        usage: root.usage
        router: root.router
    }

    Rectangle {
        anchors.fill: parent
        color: Darkroom.base
    }

    function showPage() {
        if (page.key === "") {
            page.source = ""
        } else if (windowModel.pageKind === "library") {
            page.setSource("LibraryPage.qml", {
                library: root.library, pipeline: root.pipeline, settings: root.settings,
                tools: root.tools, models: root.models, navigation: root.navigation,
                actions: windowModel.actions, scope: windowModel.pageScope })
        } else {
            page.setSource("LibraryPagePlaceholder.qml", {
                pageKind: windowModel.pageKind, pageTitle: windowModel.pageTitle })
        }
    }

    function openPlayer(filmID) {
        if (root.router)
            root.router.open("player", filmID)
    }

    // The first-run onboarding, made afresh each time it is due: no library open, or the
    // onboarding not yet completed.
    Loader {
        id: onboarding
        objectName: "onboarding"
        anchors.fill: parent
        readonly property bool wanted: windowModel.ready && !windowModel.showsLibrary
        onWantedChanged: root.showOnboarding()
        Component.onCompleted: root.showOnboarding()
    }

    function showOnboarding() {
        if (!onboarding.wanted)
            onboarding.source = ""
        else if (onboarding.status === Loader.Null)
            onboarding.setSource("../add/OnboardingView.qml", {
                settings: root.settings, library: root.library, tools: root.tools,
                navigation: root.navigation, actions: windowModel.actions, usage: root.usage })
    }

    Item {
        id: content
        visible: windowModel.ready && windowModel.showsLibrary
        anchors.fill: parent

        // Files dropped anywhere but on the library page (which takes its own) are imported.
        DropArea {
            anchors.fill: parent
            onDropped: (drop) => {
                if (drop.hasUrls) {
                    windowModel.dropFiles(drop.urls)
                    drop.acceptProposedAction()
                }
            }
        }

        Sidebar {
            id: sidebar
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            model: windowModel.sidebar
            switcher: windowModel.switcher
        }

        // The page of the selection; a new key builds a fresh page. The browser and the
        // settings panes have stand-ins until they join.
        Loader {
            id: page
            anchors.left: sidebar.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            readonly property string key: windowModel.ready && content.visible ? windowModel.pageKey : ""
            onKeyChanged: root.showPage()
            onLoaded: {
                const library = page.item as LibraryPage
                if (library) {
                    library.playerRequested.connect(root.openPlayer)
                    library.page.feedbackRequested.connect(windowModel.requestFeedback)
                    library.page.signInRequested.connect(windowModel.requestSignIn)
                }
            }
        }

        // The render jobs of every film; the button hides itself while there are none.
        RenderQueueButton {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 14
            anchors.rightMargin: 20
            z: 2
            queue: windowModel.renderQueue
        }

        ExportNoticeCard {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 20
            model: windowModel.notice
        }

        // The import sheet, the download sheet and the prompts are made the first time they are
        // wanted, not before the window's first frame; once made they stay.
        Loader {
            id: importLayer
            objectName: "importSheetLoader"
            anchors.fill: parent
            readonly property bool wanted: windowModel.importSheet !== null && windowModel.importSheet.visible
            onWantedChanged: root.makeImportSheet()
            Component.onCompleted: root.makeImportSheet()
        }

        DownloadSheetModel {
            id: downloadSheet
            settings: root.settings
            navigation: root.navigation
            tools: root.tools
            models: root.models
            pipeline: root.pipeline
            router: root.router
        }
        Loader {
            id: downloadLayer
            objectName: "downloadSheetLoader"
            readonly property bool wanted: downloadSheet.visible
            onWantedChanged: root.makeDownloadSheet()
            Component.onCompleted: root.makeDownloadSheet()
        }
    }

    function makeImportSheet() {
        if (importLayer.wanted && importLayer.status === Loader.Null)
            importLayer.setSource("ImportSheetLayer.qml", { model: windowModel.importSheet })
    }

    function makeDownloadSheet() {
        if (downloadLayer.wanted && downloadLayer.status === Loader.Null)
            downloadLayer.setSource("DownloadSheetLayer.qml", { model: downloadSheet })
    }

    Loader {
        id: prompts
        objectName: "libraryPromptsLoader"
        anchors.fill: parent
        visible: windowModel.ready
        readonly property bool wanted: windowModel.prompter.kind !== ""
        onWantedChanged: root.makePrompts()
        Component.onCompleted: root.makePrompts()
    }

    function makePrompts() {
        if (prompts.wanted && prompts.status === Loader.Null)
            prompts.setSource("LibraryPrompts.qml", { prompter: windowModel.prompter })
    }
}
