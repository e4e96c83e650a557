pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// One step of the rail: its icon and the line to the next, title, caption, switch and box.
Item {
    id: stepRow
    required property var row
    required property WorkflowRail rail
    // What the sheet shows in the box of its own first step (the download choices, the import
    // tiles): one item of the sheet's, moved into this row's box.
    property Item ownStepItem: null
    objectName: "step-" + row.step
    implicitHeight: content.implicitHeight

    Column {
        id: railColumn
        width: 28
        height: parent.height
        Item {
            width: 28
            height: 28
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: stepRow.row.active ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.14) : "transparent"
                border.width: 1
                border.color: stepRow.row.active ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.55)
                                                 : "transparent"
            }
            // Dashed circle of a step that is off.
            Repeater {
                model: stepRow.row.active ? 0 : 16
                Rectangle {
                    required property int index
                    width: 1.5
                    height: 3
                    color: Darkroom.hairline
                    x: 14 + 13.3 * Math.sin(index * Math.PI / 8) - width / 2
                    y: 14 - 13.3 * Math.cos(index * Math.PI / 8) - height / 2
                    rotation: index * 180 / 8
                }
            }
            Label {
                anchors.centerIn: parent
                text: stepRow.row.glyph
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: stepRow.row.active ? Darkroom.amber : Darkroom.textFaint
            }
            Rectangle {
                objectName: stepRow.objectName + "-needsFix"
                visible: stepRow.row.needsFix
                x: parent.width - width / 2 + 3 - 6
                y: -3
                width: 12
                height: 12
                radius: 6
                color: Darkroom.amber
                Label {
                    anchors.centerIn: parent
                    text: "!"
                    font.pixelSize: 9
                    font.weight: Font.Black
                    color: Darkroom.onAmber
                }
            }
        }
        Item {
            visible: !stepRow.row.isLast
            width: 28
            height: Math.max(0, railColumn.height - 28)
            Rectangle {
                objectName: stepRow.objectName + "-line"
                x: 13.25
                y: 4
                width: 1.5
                height: Math.max(0, parent.height - 8)
                color: stepRow.row.lineActive ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.45)
                                              : Darkroom.hairline
            }
        }
    }

    Column {
        id: content
        anchors.left: railColumn.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        spacing: 10
        bottomPadding: stepRow.row.isLast ? 0 : 14

        Item {
            width: parent.width
            height: Math.max(28, titles.implicitHeight)
            Column {
                id: titles
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - toggle.width - 8
                spacing: 2
                Label {
                    text: stepRow.row.title
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: stepRow.row.dim ? Darkroom.textSecondary : Darkroom.text
                }
                Label {
                    width: parent.width
                    text: stepRow.row.caption
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: Darkroom.textTertiary
                }
            }
            Switch {
                id: toggle
                objectName: stepRow.objectName + "-switch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: stepRow.row.showsSwitch
                enabled: stepRow.row.switchEnabled
                checked: stepRow.row.isOn
                padding: 0
                width: 30
                height: 17
                // The model decides; the binding above brings the switch back in line.
                onToggled: stepRow.rail.setStepOn(stepRow.row.step, checked)
                indicator: Rectangle {
                    implicitWidth: 30
                    implicitHeight: 17
                    radius: height / 2
                    opacity: toggle.enabled ? 1 : 0.5
                    color: toggle.checked ? Darkroom.amber : Darkroom.raised
                    border.width: 1
                    border.color: toggle.checked ? Darkroom.amber : Darkroom.hairline
                    FocusRing { shown: toggle.visualFocus; shapeRadius: parent.radius }
                    Rectangle {
                        width: 13
                        height: 13
                        radius: 6.5
                        y: 2
                        x: toggle.checked ? parent.width - width - 2 : 2
                        color: toggle.checked ? Darkroom.onAmber : Darkroom.textSecondary
                    }
                }
                contentItem: Item {}
            }
        }

        Rectangle {
            visible: stepRow.row.hasBox
            width: parent.width
            height: visible ? box.implicitHeight + 20 : 0
            radius: 9
            color: Darkroom.raised
            border.width: 1
            border.color: Darkroom.hairline
            Column {
                id: box
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 8

                Item {
                    id: ownStepSlot
                    readonly property bool holds: stepRow.row.ownStep && stepRow.ownStepItem !== null
                    width: parent.width
                    height: holds ? stepRow.ownStepItem.implicitHeight : 0
                    visible: holds
                    Binding {
                        when: ownStepSlot.holds
                        target: stepRow.ownStepItem
                        property: "parent"
                        value: ownStepSlot
                    }
                    Binding {
                        when: ownStepSlot.holds
                        target: stepRow.ownStepItem
                        property: "width"
                        value: ownStepSlot.width
                    }
                }
                StepNotice {
                    objectName: "toolsNotice"
                    width: parent.width
                    visible: stepRow.row.toolsNotice.message !== undefined
                    message: stepRow.row.toolsNotice.message || ""
                    actionTitle: stepRow.row.toolsNotice.action || ""
                    onTriggered: stepRow.rail.installTools()
                }
                RecognitionBox {
                    width: parent.width
                    visible: stepRow.row.recognition.modelName !== undefined
                    box: stepRow.row.recognition
                    rail: stepRow.rail
                }
                TranslationBox {
                    width: parent.width
                    visible: stepRow.row.translation.noticeMessage !== undefined || stepRow.row.translation.providerName !== undefined
                    box: stepRow.row.translation
                    rail: stepRow.rail
                }
            }
        }
    }
}
