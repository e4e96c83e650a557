pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// The onboarding's second step: which subtitles the downloads make, stored at once.
Column {
    id: step
    objectName: "subtitleStep"
    required property AppSettings settings
    required property MascotPointer pointer
    property SpeechModelStore models: null
    signal continued()
    readonly property var view: subtitleModel.view
    spacing: OnboardingMetrics.stepSpacing

    SubtitleStepModel {
        id: subtitleModel
        settings: step.settings
        models: step.models
    }

    OnboardingHeader {
        width: parent.width
        look: step.view.header || ({})
        pointer: step.pointer
    }
    Column {
        width: parent.width
        spacing: 8
        Repeater {
            model: step.view.rows || []
            ChoiceRow {
                required property var modelData
                required property int index
                objectName: "subtitleChoice-" + index
                width: parent.width
                systemImage: modelData.systemImage
                text: modelData.title
                caption: modelData.caption
                selected: modelData.selected
                enabled: modelData.available !== false
                opacity: enabled ? 1 : 0.5
                hasMenu: modelData.hasMenu
                menuEntries: step.view.languages || []
                menuIndex: step.view.languageIndex
                menuFace: step.view.languageName || ""
                menuLabel: step.view.languageLabel || ""
                onClicked: subtitleModel.clickRow(index)
                onMenuChosen: (choice) => subtitleModel.chooseTargetLanguage(choice)
            }
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: OnboardingMetrics.buttonSpacing
        AmberButton {
            id: continueButton
            objectName: "subtitleContinue"
            buttonHeight: OnboardingMetrics.buttonHeight
            width: OnboardingMetrics.buttonWidth(implicitWidth)
            text: step.view.continueTitle || ""
            onClicked: step.continued()
        }
        QuietButton {
            objectName: "subtitleSkip"
            buttonHeight: OnboardingMetrics.buttonHeight
            width: OnboardingMetrics.buttonWidth(implicitWidth)
            text: step.view.skipTitle || ""
            onClicked: {
                subtitleModel.skip()
                step.continued()
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: step.visible && step.StackView.status === StackView.Active
        onActivated: continueButton.clicked()
    }
}
