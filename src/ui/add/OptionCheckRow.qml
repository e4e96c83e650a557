import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// A check box with a title and a one-line detail, under a divider.
Column {
    id: option
    property string title
    property bool checked: false
    property string detail
    property string explainerTitle
    property string explainerTooltip
    signal toggled(bool on)
    signal explainerRequested()
    spacing: 8
    Rectangle { width: parent.width; height: 1; color: Darkroom.hairline }
    Item {
        width: parent.width
        height: Math.max(texts.implicitHeight, explainer.implicitHeight)
        FocusButton {
            objectName: "optionCheck"
            implicitWidth: checkRow.implicitWidth
            implicitHeight: checkRow.implicitHeight
            ringRadius: 4
            text: option.title
            Accessible.role: Accessible.CheckBox
            Accessible.checked: option.checked
            onClicked: option.toggled(!option.checked)
            Row {
                id: checkRow
                spacing: 10
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    radius: 3.5
                    color: option.checked ? Darkroom.amber : "transparent"
                    border.width: option.checked ? 0 : 1
                    border.color: Darkroom.textFaint
                    Label {
                        anchors.centerIn: parent
                        visible: option.checked
                        text: "✓"
                        font.pixelSize: 10
                        font.weight: Font.Black
                        color: Darkroom.onAmber
                    }
                }
                Column {
                    id: texts
                    spacing: 2
                    Label { text: option.title; font.pixelSize: 12; font.weight: Font.DemiBold; color: Darkroom.text }
                    Label { text: option.detail; font.pixelSize: 11; color: Darkroom.textTertiary }
                }
            }
        }
        AbstractButton {
            id: explainer
            objectName: "explainerButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: option.explainerTitle !== ""
            hoverEnabled: true
            implicitWidth: explainerRow.implicitWidth
            implicitHeight: explainerRow.implicitHeight
            ToolTip.visible: hovered
            ToolTip.text: option.explainerTooltip
            onClicked: option.explainerRequested()
            contentItem: Item {}
            FocusRing { shown: explainer.visualFocus; shapeRadius: 4 }
            Row {
                id: explainerRow
                spacing: 4
                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    source: Icons.source("info.circle")
                    sourceSize.width: 11
                    sourceSize.height: 11
                    color: Darkroom.amber
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: option.explainerTitle
                    font.pixelSize: 11
                    color: Darkroom.amber
                }
            }
        }
    }
}
