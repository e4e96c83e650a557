pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The blocker popover's content: the site switch, a row per filter list and the footer. A plain
// view over the values it is given; the controls only report what the user asked for.
Rectangle {
    id: root
    property string title
    property string subtitle
    property bool isOnForSite: true
    // Maps with id, title, isOn, statusLine, isAlert and isFailed.
    property var lists: []
    property bool showsFirstDownloadNote: false
    property string firstDownloadNote
    property string updateLine
    property bool isUpdating: false
    property string updateTitle
    property string retryTitle
    property string credit

    signal blockingRequested(bool on)
    signal enabledRequested(string id, bool on)
    signal retryRequested(string id)
    signal updateRequested()

    objectName: "blockerPopoverContent"
    implicitWidth: 300
    implicitHeight: column.implicitHeight + 28
    color: Darkroom.raised

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(header.implicitHeight, siteSwitch.implicitHeight)
            Column {
                id: header
                anchors.left: parent.left
                anchors.right: siteSwitch.left
                anchors.rightMargin: 10
                spacing: 2
                Label {
                    text: root.title
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Darkroom.text
                }
                Label {
                    objectName: "blockerSubtitle"
                    width: parent.width
                    text: root.subtitle
                    wrapMode: Text.Wrap
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: 11
                    color: Darkroom.textTertiary
                }
            }
            MiniSwitch {
                id: siteSwitch
                objectName: "blockerSiteSwitch"
                anchors.right: parent.right
                anchors.top: parent.top
                checked: root.isOnForSite
                focusPolicy: Qt.TabFocus
                onToggled: {
                    const wanted = checked
                    checked = Qt.binding(() => root.isOnForSite)
                    root.blockingRequested(wanted)
                }
            }
        }

        Rectangle {
            objectName: "blockerLists"
            width: parent.width
            height: rows.implicitHeight
            radius: 7
            color: Darkroom.panel
            clip: true
            Column {
                id: rows
                width: parent.width
                Repeater {
                    model: root.lists
                    delegate: Column {
                        id: entry
                        required property var modelData
                        required property int index
                        width: rows.width
                        Rectangle {
                            visible: entry.index > 0
                            width: parent.width
                            height: 1
                            color: Darkroom.hairline
                        }
                        Item {
                            width: parent.width
                            height: Math.max(texts.implicitHeight, control.height) + 16
                            Column {
                                id: texts
                                anchors.left: parent.left
                                anchors.leftMargin: 10
                                anchors.right: control.left
                                anchors.rightMargin: 6
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Label {
                                    width: parent.width
                                    text: entry.modelData.title
                                    elide: Text.ElideRight
                                    font.family: Darkroom.uiFontFamily
                                    font.pixelSize: 12
                                    font.weight: Font.Medium
                                    color: Darkroom.text
                                }
                                Label {
                                    width: parent.width
                                    text: entry.modelData.statusLine
                                    elide: Text.ElideRight
                                    font.family: Darkroom.uiFontFamily
                                    font.pixelSize: 11
                                    color: entry.modelData.isAlert ? Darkroom.amberSoft : Darkroom.textTertiary
                                }
                            }
                            Item {
                                id: control
                                anchors.right: parent.right
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                width: entry.modelData.isFailed ? retry.implicitWidth : listSwitch.implicitWidth
                                height: entry.modelData.isFailed ? retry.implicitHeight : listSwitch.implicitHeight
                                QuietButton {
                                    id: retry
                                    objectName: "blockerRetry_" + entry.modelData.id
                                    visible: entry.modelData.isFailed
                                    buttonHeight: 28
                                    text: root.retryTitle
                                    focusPolicy: Qt.TabFocus
                                    onClicked: root.retryRequested(entry.modelData.id)
                                }
                                MiniSwitch {
                                    id: listSwitch
                                    objectName: "blockerSwitch_" + entry.modelData.id
                                    visible: !entry.modelData.isFailed
                                    anchors.verticalCenter: parent.verticalCenter
                                    checked: entry.modelData.isOn
                                    focusPolicy: Qt.TabFocus
                                    onToggled: {
                                        const wanted = checked
                                        checked = Qt.binding(() => entry.modelData.isOn)
                                        root.enabledRequested(entry.modelData.id, wanted)
                                    }
                                }
                            }
                        }
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "transparent"
                border.width: 1
                border.color: Darkroom.hairline
            }
        }

        Label {
            objectName: "blockerFirstDownloadNote"
            visible: root.showsFirstDownloadNote
            width: parent.width
            text: root.firstDownloadNote
            wrapMode: Text.Wrap
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 11
            color: Darkroom.textTertiary
        }

        Item {
            visible: !root.showsFirstDownloadNote
            width: parent.width
            height: Math.max(updateText.implicitHeight, updateButton.implicitHeight)
            Label {
                id: updateText
                objectName: "blockerUpdateLine"
                anchors.left: parent.left
                anchors.right: updateButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.updateLine
                wrapMode: Text.Wrap
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 11
                color: Darkroom.textTertiary
            }
            QuietButton {
                id: updateButton
                objectName: "blockerUpdateNow"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                buttonHeight: 28
                text: root.updateTitle
                enabled: !root.isUpdating
                opacity: enabled ? 1 : 0.4
                focusPolicy: Qt.TabFocus
                onClicked: root.updateRequested()
            }
        }

        Label {
            width: parent.width
            text: root.credit
            wrapMode: Text.Wrap
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 10
            color: Darkroom.textTertiary
        }
    }
}
