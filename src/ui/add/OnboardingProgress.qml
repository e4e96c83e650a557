pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The onboarding's step indicator: done steps ticked, the current one amber.
Row {
    id: progress
    property int current: 0
    readonly property OnboardingProgressModel model: OnboardingProgressModel { current: progress.current }
    spacing: 10
    Accessible.role: Accessible.StaticText
    Accessible.name: model.accessibleLabel

    Repeater {
        model: progress.model.markers
        Row {
            id: item
            required property var modelData
            required property int index
            spacing: 10
            Rectangle {
                visible: item.index > 0
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 1
                color: Darkroom.hairline
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Rectangle {
                    objectName: "onboardingMarker-" + item.index
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    radius: 9
                    color: item.modelData.kind === "current" ? Darkroom.amber
                         : item.modelData.kind === "done" ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.25)
                         : Darkroom.raised
                    Label {
                        anchors.centerIn: parent
                        text: item.modelData.glyph
                        font.pixelSize: item.modelData.kind === "done" ? 9 : 10
                        font.weight: Font.Bold
                        color: item.modelData.kind === "current" ? Darkroom.onAmber
                             : item.modelData.kind === "done" ? Darkroom.amber : Darkroom.textTertiary
                    }
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.modelData.title
                    font.pixelSize: 12
                    font.weight: item.modelData.kind === "current" ? Font.DemiBold : Font.Normal
                    color: item.modelData.kind === "current" ? Darkroom.text : Darkroom.textTertiary
                }
            }
        }
    }
}
