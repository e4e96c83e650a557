import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The translation step's box: the AI-service notice, or target language, model and smart
// translation.
Column {
    id: translation
    required property var box
    required property WorkflowRail rail
    readonly property bool configured: box.providerName !== undefined
    spacing: 8
    StepNotice {
        objectName: "aiServiceNotice"
        width: parent.width
        visible: !translation.configured
        message: translation.box.noticeMessage || ""
        actionTitle: translation.box.noticeAction || ""
        onTriggered: translation.rail.showSettings("aiProviders")
    }
    FieldMenu {
        width: parent.width
        visible: translation.configured
        label: translation.box.languageLabel || ""
        value: translation.box.languageName || ""
        choices: translation.box.languages || []
        onChosen: (index) => translation.rail.chooseTargetLanguage(index)
    }
    FieldMenu {
        width: parent.width
        visible: translation.configured
        label: translation.box.modelLabel || ""
        value: translation.box.providerName || ""
        detail: translation.box.providerModel || ""
        choices: translation.box.providers || []
        onChosen: (index) => translation.rail.chooseTranslationModel(index)
        footerTitle: translation.box.manageProviders || ""
        onFooterTriggered: translation.rail.showSettings("aiProviders")
    }
    OptionCheckRow {
        width: parent.width
        visible: translation.configured
        title: translation.box.optionTitle || ""
        detail: translation.box.optionDetail || ""
        checked: translation.box.optionOn || false
        explainerTitle: translation.box.explainerTitle || ""
        explainerTooltip: translation.box.explainerTooltip || ""
        onToggled: (on) => translation.rail.setSmartTranslation(on)
        onExplainerRequested: translation.rail.openExplainer(translation.box.optionExplainer)
    }
}
