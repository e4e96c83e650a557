import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Core
import Pelko.Ui

// The translation pane: target language, smart translation, the prompt and the cache.
Flickable {
    id: root
    required property AppSettings settings
    property WindowRouter router: null
    objectName: "translationPage"
    clip: true
    contentHeight: form.implicitHeight + 40
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    // A control reached with Tab below or above the fold scrolls into sight.
    FocusInSight { window: root.Window.window }

    TranslationPageModel {
        id: page
        objectName: "translationPageModel"
        settings: root.settings
    }
    // Made afresh each time the pane is shown.
    Component.onCompleted: page.refreshCacheSummary()

    Column {
        id: form
        x: 24
        y: 8
        width: root.width - 48
        spacing: 18

        FormSection {
            width: form.width
            FormRow {
                first: true
                title: page.label("target")
                SettingsPicker {
                    objectName: "targetLanguagePicker"
                    anchors.right: parent.right
                    width: Math.min(parent.width, 200)
                    implicitHeight: 28
                    model: page.languageNames
                    currentIndex: page.languageIndex
                    onActivated: (index) => page.languageIndex = index
                    font.pixelSize: 13
                }
            }
            FormRow {
                title: page.label("fullContext")
                note: page.label("fullContextNote")
                Row {
                    anchors.right: parent.right
                    spacing: 10
                    SymbolButton {
                        objectName: "fullContextHelpButton"
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "questionmark.circle"
                        symbolSize: 18
                        tint: Darkroom.textSecondary
                        help: page.label("fullContextHelp")
                        Accessible.name: page.label("fullContextAbout")
                        onClicked: if (root.router) root.router.open("smart-translation")
                    }
                    MiniSwitch {
                        objectName: "fullContextSwitch"
                        anchors.verticalCenter: parent.verticalCenter
                        checked: page.usesFullContext
                        onToggled: page.usesFullContext = checked
                    }
                }
            }
        }

        FormSection {
            width: form.width
            title: page.label("prompt")
            footer: page.promptFooter
            Item {
                width: parent ? parent.width : 0
                height: editor.y + editor.height + 8 + 28 + 10
                ScrollView {
                    id: editor
                    y: 8
                    width: parent.width
                    height: Math.max(140, Math.min(260, promptText.implicitHeight + 8))
                    TextArea {
                        id: promptText
                        objectName: "promptEditor"
                        topPadding: 4
                        bottomPadding: 4
                        wrapMode: TextEdit.Wrap
                        font.family: Darkroom.monoFontFamily
                        font.pixelSize: 12
                        color: Darkroom.text
                        selectionColor: Darkroom.amber
                        selectedTextColor: Darkroom.onAmber
                        text: page.shownPrompt
                        onTextChanged: if (activeFocus) page.shownPrompt = text
                        // Tab moves on to the next control instead of typing a tab.
                        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        background: Rectangle {
                            radius: 6
                            color: Darkroom.base
                            border.width: 1
                            border.color: promptText.activeFocus ? Darkroom.amber : Darkroom.hairline
                        }
                    }
                }
                Label {
                    id: status
                    objectName: "promptStatus"
                    y: editor.y + editor.height + 8 + (28 - height) / 2
                    text: page.promptStatus
                    font.pixelSize: 12
                    color: Darkroom.textSecondary
                }
                QuietButton {
                    objectName: "restorePrompt"
                    anchors.right: parent.right
                    anchors.verticalCenter: status.verticalCenter
                    text: page.label("restore")
                    enabled: page.canRestorePrompt
                    onClicked: page.restorePrompt()
                }
            }
        }

        FormSection {
            width: form.width
            title: page.label("cache")
            footer: page.label("cacheFooter")
            FormRow {
                first: true
                title: page.label("cached")
                note: page.cacheError
                Row {
                    anchors.right: parent.right
                    spacing: 10
                    Label {
                        objectName: "cacheSummary"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.cacheSummary
                        font.pixelSize: 13
                        color: Darkroom.textSecondary
                    }
                    QuietButton {
                        objectName: "clearCache"
                        text: page.label("clear")
                        onClicked: page.clearCache()
                    }
                }
            }
        }
    }
}
