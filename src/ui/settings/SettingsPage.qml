import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// One settings pane in the library window's detail area: the pane's page under its title.
// A new pane builds a fresh page, so a page's state lives only while it is shown.
Item {
    id: page
    required property string pane
    required property AppSettings settings
    property WindowRouter router: null
    property SpeechModelStore models: null
    property LibraryService library: null
    property LibraryActions actions: null
    property ToolManager tools: null
    property FilePanels panels: null
    property AppUpdater updater: null
    objectName: "settingsPage"
    // A settings action that failed with no view of its own to report from (the feedback form
    // opens as a sheet): its source and context lines.
    signal feedbackRequested(string source, var lines)

    SettingsPageModel {
        id: frame
        pane: page.pane
        width: page.width
    }

    Rectangle {
        anchors.fill: parent
        color: Darkroom.base
    }

    Label {
        id: title
        objectName: "settingsTitle"
        x: 24
        y: 16
        text: frame.title
        font.family: Darkroom.uiFontFamily
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Darkroom.text
    }

    Loader {
        id: body
        anchors.top: title.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: frame.margin
        anchors.rightMargin: frame.margin
        Component.onCompleted: {
            if (page.pane === "aiProviders")
                setSource("AIProviderSettingsPage.qml", { settings: page.settings })
            else if (page.pane === "speech")
                setSource("SpeechSettingsPage.qml", { settings: page.settings, models: page.models })
            else if (page.pane === "translation")
                setSource("TranslationSettingsPage.qml", { settings: page.settings, router: page.router })
            else
                setSource("GeneralSettingsPage.qml", { settings: page.settings, library: page.library, actions: page.actions,
                                                      tools: page.tools, panels: page.panels, updater: page.updater })
        }
    }
}
