import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The top of every onboarding step: the mascot, the title and the subtitle.
Column {
    id: header
    // {prop, mood, gaze, busy, title, subtitle}
    required property var look
    required property MascotPointer pointer
    spacing: 10

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: mascot.width
        height: mascot.height + 4
        Mascot {
            id: mascot
            objectName: "onboardingMascot"
            width: OnboardingMetrics.mascotWidth
            prop: header.look.prop
            mood: header.look.mood
            gaze: header.look.gaze
            isBusy: header.look.busy
            hasPointer: header.pointer.present && header.pointer.space !== null
            pointer: hasPointer ? parent.mapFromItem(header.pointer.space, header.pointer.position) : Qt.point(0, 0)
        }
    }
    Label {
        objectName: "onboardingTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        text: header.look.title
        font.pixelSize: 26
        font.weight: Font.Bold
        color: Darkroom.text
    }
    Label {
        objectName: "onboardingSubtitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: header.look.subtitle
        font.pixelSize: 13
        color: Darkroom.textSecondary
    }
}
