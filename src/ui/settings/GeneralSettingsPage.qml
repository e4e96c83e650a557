import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Core
import Pelko.Ui

// The general pane: library, language, updates, playback, tools, network, privacy, feedback.
Flickable {
    id: root
    required property AppSettings settings
    property LibraryService library: null
    property LibraryActions actions: null
    property ToolManager tools: null
    property FilePanels panels: null
    property AppUpdater updater: null
    objectName: "generalPage"
    clip: true
    contentHeight: form.implicitHeight + 40
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    // A control reached with Tab below or above the fold scrolls into sight.
    FocusInSight { window: root.Window.window }

    GeneralPageModel {
        id: page
        objectName: "generalPageModel"
        settings: root.settings
        library: root.library
        actions: root.actions
        updater: root.updater
    }

    function section(key) {
        for (const each of page.sections)
            if (each.key === key)
                return each
        return null
    }

    component LinkText: LinkButton {
        id: link
        property url target
        signal activated(url target)
        font.pixelSize: 13
        tint: Darkroom.textSecondary
        hoverTint: Darkroom.amber
        onClicked: link.activated(link.target)
    }

    Column {
        id: form
        x: 24
        y: 8
        width: root.width - 48
        spacing: 18

        FormSection {
            objectName: "librarySection"
            width: form.width
            title: root.section("library").title
            footer: root.section("library").footer
            FormRow {
                first: true
                title: page.label("currentLibrary")
                Row {
                    anchors.right: parent.right
                    width: parent.width
                    layoutDirection: Qt.RightToLeft
                    spacing: 8
                    QuietButton {
                        id: switchButton
                        objectName: "switchLibrary"
                        text: page.label("switch")
                        onClicked: switchMenu.popup(switchButton, 0, switchButton.height)
                        WindowMenu {
                            id: switchMenu
                            MenuItem { text: page.label("openOther"); onTriggered: page.openOtherLibrary() }
                            MenuItem { text: page.label("newLibrary"); onTriggered: page.newLibrary() }
                        }
                    }
                    SymbolButton {
                        objectName: "revealLibrary"
                        width: 18
                        height: 28
                        symbol: "folder"
                        help: page.label("reveal")
                        onClicked: page.revealLibrary()
                    }
                    Label {
                        objectName: "libraryPath"
                        width: Math.max(0, parent.width - switchButton.width - 18 - 16)
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignRight
                        text: page.libraryPath
                        elide: Text.ElideMiddle
                        font.pixelSize: 13
                        color: Darkroom.textSecondary
                    }
                }
            }
        }

        FormSection {
            width: form.width
            title: root.section("language").title
            FormRow {
                first: true
                title: page.label("language")
                SettingsPicker {
                    objectName: "languagePicker"
                    anchors.right: parent.right
                    // Wider where the language shown needs it ("English（这个版本没有这种界面语言）").
                    width: Math.min(parent.width, Math.max(200, ChoiceListWidth.of([displayText], "", font, 56)))
                    implicitHeight: 28
                    model: page.languageNames
                    currentIndex: page.languageIndex
                    onActivated: (index) => page.languageIndex = index
                    font.pixelSize: 13
                }
            }
            FormRow {
                objectName: "relaunchRow"
                visible: page.needsRelaunch
                title: page.label("relaunchNote")
                QuietButton {
                    objectName: "relaunchButton"
                    anchors.right: parent.right
                    text: page.label("relaunch")
                    onClicked: page.relaunch()
                }
            }
        }

        FormSection {
            objectName: "updatesSection"
            readonly property var entry: root.section("updates")
            visible: entry !== null
            width: form.width
            title: entry ? entry.title : ""
            FormRow {
                first: true
                title: page.label("autoUpdate")
                MiniSwitch {
                    objectName: "autoUpdateSwitch"
                    anchors.right: parent.right
                    checked: page.automaticallyChecksForUpdates
                    onToggled: page.automaticallyChecksForUpdates = checked
                }
            }
            FormRow {
                objectName: "versionRow"
                title: page.versionTitle
                QuietButton {
                    objectName: "checkUpdates"
                    anchors.right: parent.right
                    enabled: page.canCheckForUpdates
                    text: page.label("checkUpdates")
                    onClicked: page.checkForUpdates()
                }
            }
        }

        FormSection {
            width: form.width
            title: root.section("playback").title
            FormRow {
                first: true
                title: page.label("autoFullScreen")
                MiniSwitch {
                    objectName: "autoFullScreenSwitch"
                    anchors.right: parent.right
                    checked: page.autoFullScreen
                    onToggled: page.autoFullScreen = checked
                }
            }
        }

        Loader {
            objectName: "externalToolsLoader"
            width: form.width
            Component.onCompleted: if (root.tools) setSource("ExternalToolsSection.qml", { tools: root.tools, panels: root.panels })
        }

        FormSection {
            objectName: "networkSection"
            width: form.width
            title: root.section("network").title
            footer: root.section("network").footer
            FormRow {
                first: true
                title: page.label("cookieBrowser")
                SettingsPicker {
                    objectName: "browserPicker"
                    anchors.right: parent.right
                    width: Math.min(parent.width, 200)
                    implicitHeight: 28
                    model: page.browserNames
                    currentIndex: page.browserIndex
                    onActivated: (index) => page.chooseBrowser(index)
                    font.pixelSize: 13
                }
            }
            Item {
                objectName: "accessRow"
                visible: page.browserBlocked
                width: parent ? parent.width : 0
                height: visible ? accessColumn.implicitHeight + 20 : 0
                Rectangle { width: parent.width; height: 1; color: Darkroom.hairline }
                IconImage {
                    id: lock
                    y: 12
                    width: 16
                    height: 16
                    source: Icons.source("lock.fill")
                    sourceSize.width: 16; sourceSize.height: 16
                    color: Darkroom.amber
                }
                Column {
                    id: accessColumn
                    x: lock.width + 10
                    y: 10
                    width: parent.width - x - guideButton.width - 10
                    spacing: 4
                    Label {
                        width: parent.width
                        text: page.accessLine
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: Darkroom.text
                    }
                    Label {
                        width: parent.width
                        text: page.accessDetail
                        wrapMode: Text.Wrap
                        font.pixelSize: 11
                        color: Darkroom.textSecondary
                    }
                }
                QuietButton {
                    id: guideButton
                    objectName: "accessGuideButton"
                    anchors.right: parent.right
                    y: 10
                    text: page.label("accessGuide")
                    onClicked: page.openAccessGuide()
                }
            }
            FormRow {
                title: page.label("proxy")
                note: page.proxyNote
                noteColor: page.proxyNoteIsError ? Darkroom.coral : Darkroom.textTertiary
                TextField {
                    id: proxyField
                    objectName: "proxyField"
                    anchors.right: parent.right
                    width: Math.min(parent.width, 280)
                    implicitHeight: 28
                    font.pixelSize: 13
                    placeholderText: page.proxyPlaceholder
                    text: page.proxyText
                    onEditingFinished: page.commitProxy(text)
                }
            }
        }

        FormSection {
            width: form.width
            title: root.section("privacy").title
            footer: root.section("privacy").footer
            FormRow {
                first: true
                title: page.label("usageData")
                MiniSwitch {
                    objectName: "usageDataSwitch"
                    anchors.right: parent.right
                    checked: page.sharesUsageData
                    onToggled: page.sharesUsageData = checked
                }
            }
        }

        FormSection {
            objectName: "feedbackSection"
            width: form.width
            title: root.section("feedback").title
            FormRow {
                first: true
                title: page.label("writeToDeveloper")
                QuietButton {
                    objectName: "writeFeedback"
                    anchors.right: parent.right
                    text: page.label("writeFeedback")
                    onClicked: page.writeFeedback()
                }
            }
            Repeater {
                model: page.contacts
                Item {
                    id: contact
                    required property var modelData
                    width: parent ? parent.width : 0
                    height: 40
                    Rectangle { width: parent.width; height: 1; color: Darkroom.hairline }
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        IconImage {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: 14
                            source: Icons.source(contact.modelData.icon)
                            sourceSize.width: 14; sourceSize.height: 14
                            color: Darkroom.textSecondary
                        }
                        Label {
                            text: contact.modelData.title
                            font.pixelSize: 13
                            color: Darkroom.text
                        }
                    }
                    LinkText {
                        objectName: "contactLink"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        target: contact.modelData.url
                        onActivated: (target) => page.openContact(target)
                        text: contact.modelData.text
                    }
                }
            }
        }
    }

    Dialog {
        id: accessPrompt
        objectName: "accessPrompt"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: page.accessPromptTitle
        focus: true
        closePolicy: Popup.CloseOnEscape
        Connections {
            target: page
            function onAccessChanged() {
                if (page.showsAccessPrompt && !accessPrompt.opened)
                    accessPrompt.open()
                else if (!page.showsAccessPrompt && accessPrompt.opened)
                    accessPrompt.close()
            }
        }
        onRejected: page.declineBrowser()
        onAccepted: page.openAccessGuide()
        contentItem: Item {
            implicitWidth: 400
            // No id inside: the content item is deferred.
            implicitHeight: children[0].implicitHeight
            focus: true
            Keys.onReturnPressed: accessPrompt.accept()
            Keys.onEnterPressed: accessPrompt.accept()
            Label {
                width: 400
                text: page.label("accessMessage")
                wrapMode: Text.Wrap
                font.pixelSize: 13
            }
        }
        footer: DialogButtonBox {
            QuietButton {
                text: page.label("decline")
                onClicked: accessPrompt.reject()
            }
            AmberButton {
                text: page.label("accessGuide")
                onClicked: accessPrompt.accept()
            }
        }
    }
}
