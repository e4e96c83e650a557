pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// The onboarding's last step: yt-dlp and FFmpeg with their live state, the download of what is
// missing, and the way into the program. The tools are checked while the step is on screen.
Column {
    id: step
    objectName: "componentsStep"
    required property ToolManager tools
    required property AppSettings settings
    required property AppNavigation navigation
    required property MascotPointer pointer
    property UsageRecorder usage: null
    signal back()
    readonly property var view: componentsModel.view
    spacing: OnboardingMetrics.stepSpacing

    ComponentsStepModel {
        id: componentsModel
        tools: step.tools
        settings: step.settings
        navigation: step.navigation
        usage: step.usage
    }
    Component.onCompleted: componentsModel.setShown(true)
    Component.onDestruction: componentsModel.setShown(false)

    OnboardingHeader {
        width: parent.width
        look: step.view.header || ({})
        pointer: step.pointer
    }
    Rectangle {
        objectName: "componentsPanel"
        width: parent.width
        height: toolList.implicitHeight
        radius: 12
        color: Darkroom.panel
        border.width: 1
        border.color: Darkroom.hairline
        Column {
            id: toolList
            x: 16
            width: parent.width - 32
            Repeater {
                model: step.view.rows || []
                Column {
                    id: entry
                    required property var modelData
                    required property int index
                    width: parent.width
                    Rectangle {
                        visible: entry.index > 0
                        width: parent.width
                        height: 1
                        color: Darkroom.hairline
                    }
                    ComponentRow {
                        objectName: "componentRow-" + entry.index
                        width: parent.width
                        entry: entry.modelData
                        stepModel: componentsModel
                    }
                }
            }
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: OnboardingMetrics.buttonSpacing
        QuietButton {
            objectName: "componentsBack"
            buttonHeight: OnboardingMetrics.buttonHeight
            width: OnboardingMetrics.buttonWidth(implicitWidth)
            text: step.view.backTitle || ""
            onClicked: step.back()
        }
        AmberButton {
            objectName: "componentsPrimary"
            buttonHeight: OnboardingMetrics.buttonHeight
            width: OnboardingMetrics.buttonWidth(implicitWidth)
            enabled: step.view.primaryEnabled || false
            text: step.view.primaryTitle || ""
            onClicked: componentsModel.activatePrimary()
        }
    }
    Item {
        width: parent.width
        height: 16
        // The skip link is a Tab stop; the plain footer text is not.
        FocusButton {
            id: footerLink
            objectName: "componentsSkip"
            anchors.centerIn: parent
            implicitWidth: footerText.implicitWidth
            implicitHeight: footerText.implicitHeight
            visible: step.view.footer !== "none"
            enabled: step.view.footer === "skipLink"
            ringRadius: 3
            text: footerText.text
            onClicked: componentsModel.finish()
            Label {
                id: footerText
                objectName: "componentsFooter"
                text: step.view.footerText || ""
                font.pixelSize: 12
                font.underline: footerLink.enabled && skipHover.hovered
                color: Darkroom.textTertiary
            }
            HoverHandler { id: skipHover; enabled: footerLink.enabled; cursorShape: Qt.PointingHandCursor }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: step.visible && step.StackView.status === StackView.Active
        onActivated: componentsModel.activatePrimary()
    }
}
