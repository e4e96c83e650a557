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
    property FilePanels panels: null
    property SpeechModelStore models: null
    property UsageRecorder usage: null
    property WindowRouter router: null
    property BrowserModel browser: null
    property AppUpdater updater: null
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
        browser: root.browser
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
        } else if (windowModel.pageKind === "browser" && root.browser) {
            page.setSource("../browser/BrowserPage.qml", {
                browser: root.browser, navigation: root.navigation, pipeline: root.pipeline, library: root.library })
        } else if (windowModel.pageKind === "settings") {
            page.setSource("../settings/SettingsPage.qml", { pane: windowModel.pagePane, settings: root.settings, router: root.router, models: root.models,
                                                           library: root.library, actions: windowModel.actions,
                                                           tools: root.tools, panels: root.panels, updater: root.updater })
        } else {
            page.setSource("LibraryPagePlaceholder.qml", {
                pageKind: windowModel.pageKind, pageTitle: windowModel.pageTitle })
        }
    }

    Connections {
        target: windowModel
        function onBrowseRequested(url) {
            if (root.browser)
                root.browser.open(url)
        }
    }

    // The room the render jobs' button takes at the top right of a page, while it shows.
    function queueButtonReserve() {
        const button = queueButton.item as Item
        return button && button.visible ? button.width + queueButton.anchors.rightMargin : 0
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
                navigation: root.navigation, actions: windowModel.actions, usage: root.usage, models: root.models })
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
                    library.topRightReserve = Qt.binding(() => queueButton.item && queueButton.item.visible
                                                          ? queueButton.item.width + queueButton.anchors.rightMargin : 0)
                    library.page.feedbackRequested.connect(windowModel.requestFeedback)
                    library.page.signInRequested.connect(windowModel.requestSignIn)
                }
            }
        }
        // The pages' requests are taken by their signals' names: naming the browser's or the
        // settings' type here would load its files, and all they use, before the first frame.
        Connections {
            target: page.item
            ignoreUnknownSignals: true
            function onPlayerRequested(filmID) { root.openPlayer(filmID) }
            function onFeedbackRequested(source, lines) { windowModel.requestFeedback(source, lines) }
        }
        // The browser's toolbar keeps clear of the render jobs' button, named the same way.
        Binding {
            target: page.item
            property: "topRightReserve"
            when: windowModel.pageKind === "browser" && page.status === Loader.Ready
            value: root.queueButtonReserve()
        }

        // What the window shows later is made when first wanted (LazyLayer): the render jobs'
        // button with the first job (it hides itself while there are none), the export notice,
        // the import and download sheets, and the prompts below.
        LazyLayer {
            id: queueButton
            objectName: "renderQueueLoader"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 14
            anchors.rightMargin: 20
            z: 2
            wanted: windowModel.renderQueue !== null && windowModel.renderQueue.visible
            layerSource: Qt.resolvedUrl("RenderQueueButton.qml")
            layerProperties: ({ queue: windowModel.renderQueue })
        }

        LazyLayer {
            objectName: "exportNoticeLoader"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 20
            wanted: windowModel.notice !== null && windowModel.notice.visible
            layerSource: Qt.resolvedUrl("ExportNoticeCard.qml")
            layerProperties: ({ model: windowModel.notice })
        }

        LazyLayer {
            objectName: "importSheetLoader"
            anchors.fill: parent
            wanted: windowModel.importSheet !== null && windowModel.importSheet.visible
            layerSource: Qt.resolvedUrl("ImportSheetLayer.qml")
            layerProperties: ({ model: windowModel.importSheet })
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
        LazyLayer {
            objectName: "downloadSheetLoader"
            anchors.fill: parent
            wanted: downloadSheet.visible
            layerSource: Qt.resolvedUrl("DownloadSheetLayer.qml")
            layerProperties: ({ model: downloadSheet })
        }
    }

    // A report posted from anywhere (an alert's "反馈…", the sidebar's card, a settings
    // action) opens the form over the whole window.
    FeedbackSheet {
        anchors.fill: parent
        z: 10
    }

    LazyLayer {
        objectName: "libraryPromptsLoader"
        anchors.fill: parent
        visible: windowModel.ready
        wanted: windowModel.prompter.kind !== ""
        layerSource: Qt.resolvedUrl("LibraryPrompts.qml")
        layerProperties: ({ prompter: windowModel.prompter })
    }
}
