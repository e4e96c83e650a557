pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// A labelled drop-down of the step rail: the current choice on its face, the choices in a menu.
Row {
    id: field
    property string label
    property string value
    property string badge
    property string detail
    // [{name, detail?, checked, value?}]; an entry with header: true heads a section
    property var choices: []
    property string footerTitle
    // The entry's value, else its place in the list.
    signal chosen(int index)
    signal footerTriggered()
    spacing: 10

    Label {
        width: 44
        anchors.verticalCenter: parent.verticalCenter
        text: field.label
        font.pixelSize: 12
        color: Darkroom.textSecondary
    }
    FocusButton {
        id: face
        width: field.width - 54
        height: 30
        ringRadius: 7
        Accessible.role: Accessible.ComboBox
        Accessible.name: field.label
        onClicked: menu.open()
        Rectangle {
            anchors.fill: parent
            radius: 7
            color: Darkroom.base
            border.width: 1
            border.color: Darkroom.hairline
        }
        Label {
            id: valueLabel
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, face.width - 16 - 16 - badgeBox.width - detailLabel.width - 14)
            text: field.value
            elide: Text.ElideRight
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Darkroom.text
        }
        Rectangle {
            id: badgeBox
            visible: field.badge !== ""
            anchors.left: valueLabel.right
            anchors.leftMargin: 7
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? badgeLabel.implicitWidth + 10 : 0
            height: 16
            radius: 4
            color: Qt.rgba(Darkroom.green.r, Darkroom.green.g, Darkroom.green.b, 0.14)
            Label {
                id: badgeLabel
                anchors.centerIn: parent
                text: field.badge
                font.pixelSize: 10
                font.weight: Font.DemiBold
                color: Darkroom.green
            }
        }
        Label {
            id: detailLabel
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: field.detail !== ""
            width: visible ? Math.min(detailMetrics.advanceWidth + 2, face.width / 2) : 0
            text: field.detail
            elide: Text.ElideMiddle
            font.pixelSize: 11
            font.family: "monospace"
            color: Darkroom.textSecondary
            TextMetrics { id: detailMetrics; text: field.detail; font: detailLabel.font }
        }
        Label {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: "⌄"
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Darkroom.textSecondary
        }
        Menu {
            id: menu
            y: face.height
            Repeater {
                model: field.choices
                MenuItem {
                    required property var modelData
                    required property int index
                    readonly property bool heading: modelData.header === true
                    text: modelData.detail ? modelData.name + "  ·  " + modelData.detail : modelData.name
                    enabled: !heading
                    font.weight: heading ? Font.DemiBold : Font.Normal
                    checkable: !heading
                    checked: !heading && modelData.checked
                    onTriggered: field.chosen(modelData.value !== undefined ? modelData.value : index)
                }
            }
            MenuSeparator { visible: field.footerTitle !== "" }
            MenuItem {
                visible: field.footerTitle !== ""
                height: visible ? implicitHeight : 0
                text: field.footerTitle
                onTriggered: field.footerTriggered()
            }
        }
    }
}
