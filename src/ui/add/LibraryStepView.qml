pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// The onboarding's first step: make or open a library, or reopen a recent one. Opening one
// moves the onboarding on by itself.
Column {
    id: step
    objectName: "libraryStep"
    required property AppSettings settings
    required property LibraryActions actions
    required property MascotPointer pointer
    readonly property var view: libraryModel.view
    spacing: OnboardingMetrics.stepSpacing

    LibraryStepModel {
        id: libraryModel
        settings: step.settings
        actions: step.actions
    }

    OnboardingHeader {
        width: parent.width
        look: step.view.header || ({})
        pointer: step.pointer
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: OnboardingMetrics.buttonSpacing
        AmberButton {
            id: newButton
            objectName: "newLibraryButton"
            buttonHeight: OnboardingMetrics.buttonHeight
            width: OnboardingMetrics.buttonWidth(implicitWidth)
            text: step.view.newTitle || ""
            onClicked: libraryModel.newLibrary()
        }
        QuietButton {
            objectName: "openLibraryButton"
            buttonHeight: OnboardingMetrics.buttonHeight
            width: OnboardingMetrics.buttonWidth(implicitWidth)
            text: step.view.openTitle || ""
            onClicked: libraryModel.openLibrary()
        }
    }
    Column {
        objectName: "recentLibraries"
        visible: (step.view.rows || []).length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(420, parent.width)
        spacing: 4
        Label {
            x: 10
            text: step.view.recentCaption || ""
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Darkroom.textTertiary
        }
        Repeater {
            model: step.view.rows || []
            RecentLibraryRow {
                required property var modelData
                required property int index
                objectName: "recentLibrary-" + index
                width: parent.width
                entry: modelData
                stepModel: libraryModel
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: step.visible && step.StackView.status === StackView.Active
        onActivated: newButton.clicked()
    }
}
