pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// The first-run onboarding in the library window: the library, the subtitle plan and the
// components, one at a time over the drifting backdrop, with the step indicator until the
// onboarding was completed once. A step change slides the new step in from the right.
Item {
    id: onboarding
    objectName: "onboardingView"
    required property AppSettings settings
    required property LibraryService library
    required property ToolManager tools
    required property AppNavigation navigation
    required property LibraryActions actions
    property UsageRecorder usage: null
    property SpeechModelStore models: null

    OnboardingFlow { id: flow }
    MascotPointer { id: mascotPointer; space: onboarding }

    Rectangle {
        anchors.fill: parent
        color: Darkroom.base
    }
    OnboardingBackdrop {
        anchors.fill: parent
        reduceMotion: Motion.reduced
    }
    HoverHandler {
        id: hover
        onPointChanged: if (hovered) mascotPointer.moved(point.position)
        onHoveredChanged: if (!hovered) mascotPointer.left()
    }

    OnboardingProgress {
        id: progress
        objectName: "onboardingProgress"
        visible: flow.showsProgress
        anchors.horizontalCenter: parent.horizontalCenter
        y: OnboardingMetrics.indicatorTop
        current: flow.step
    }

    StackView {
        id: stack
        objectName: "onboardingSteps"
        anchors.horizontalCenter: parent.horizontalCenter
        width: OnboardingMetrics.columnWidth(onboarding.width)
        height: currentItem ? currentItem.implicitHeight : 0
        y: OnboardingMetrics.contentTop(onboarding.height, progress.visible ? progress.y + progress.height : 0, height)
        clip: false

        replaceEnter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "x"; from: OnboardingMetrics.slideDistance; to: 0; duration: OnboardingMetrics.transitionMs; easing.type: Easing.OutCubic }
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: OnboardingMetrics.transitionMs; easing.type: Easing.OutCubic }
            }
        }
        replaceExit: Transition {
            ParallelAnimation {
                NumberAnimation { property: "x"; from: 0; to: -OnboardingMetrics.slideDistance; duration: OnboardingMetrics.transitionMs; easing.type: Easing.OutCubic }
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: OnboardingMetrics.transitionMs; easing.type: Easing.OutCubic }
            }
        }
    }

    Component {
        id: libraryStep
        LibraryStepView {
            settings: onboarding.settings
            actions: onboarding.actions
            pointer: mascotPointer
        }
    }
    Component {
        id: subtitleStep
        SubtitleStepView {
            settings: onboarding.settings
            models: onboarding.models
            pointer: mascotPointer
            onContinued: flow.continueFromSubtitles()
        }
    }
    Component {
        id: componentsStep
        ComponentsStepView {
            tools: onboarding.tools
            settings: onboarding.settings
            navigation: onboarding.navigation
            usage: onboarding.usage
            pointer: mascotPointer
            onBack: flow.backFromComponents()
        }
    }

    function showStep() {
        const steps = [libraryStep, subtitleStep, componentsStep]
        const animated = flow.animatesMove && !Motion.reduced
        if (stack.depth === 0)
            stack.push(steps[flow.step], {}, StackView.Immediate)
        else
            stack.replace(null, steps[flow.step], {}, animated ? StackView.Transition : StackView.Immediate)
    }

    Connections {
        target: flow
        function onStepChanged() { onboarding.showStep() }
    }
    Connections {
        target: onboarding.library
        function onRootURLChanged() { flow.libraryOpenChanged(onboarding.library.isOpen) }
    }
    Connections {
        target: onboarding.settings
        function onHasCompletedOnboardingChanged() { flow.setCompletedOnboarding(onboarding.settings.hasCompletedOnboarding) }
    }
    Component.onCompleted: {
        flow.start(library.isOpen, settings.hasCompletedOnboarding)
        if (stack.depth === 0)
            showStep()
    }
}
