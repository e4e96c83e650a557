import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The capsule at the top of the library page into which links are pasted or typed.
Rectangle {
    id: root
    required property LibraryPageModel page
    property alias field: input
    signal chooseFiles()

    height: 44
    radius: 22
    color: Darkroom.panel
    border.width: input.activeFocus ? 2 : 1
    border.color: input.activeFocus ? Darkroom.amber : Darkroom.hairline

    Row {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 16
        spacing: 12
        WallIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            name: "link"
            size: 15
            lineWidth: 1.6
            colour: Darkroom.textTertiary
        }
        TextField {
            id: input
            objectName: "linkInput"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - icon.width - trailing.width - 24
            text: root.page.linkText
            onTextEdited: root.page.linkText = text
            placeholderText: root.page.texts.linkPlaceholder
            placeholderTextColor: Darkroom.textFaint
            color: Darkroom.text
            font.pixelSize: 14
            background: null
            onAccepted: root.page.submit()
        }
        Item {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            width: root.page.hasLink ? 26 : localFiles.width
            height: 26
            Behavior on width { enabled: !WallMotion.reduced; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            FocusButton {
                id: download
                objectName: "downloadButton"
                anchors.centerIn: parent
                width: 22; height: 22
                ringRadius: 11
                text: root.page.texts.downloadTooltip
                opacity: root.page.hasLink ? 1 : 0
                scale: root.page.hasLink ? 1 : 0.00001
                visible: opacity > 0
                Behavior on opacity { enabled: !WallMotion.reduced; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                Behavior on scale { enabled: !WallMotion.reduced; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                Rectangle {
                    anchors.fill: parent
                    radius: 11
                    color: Darkroom.amber
                }
                WallIcon {
                    anchors.centerIn: parent
                    name: "arrowDown"
                    size: 14
                    lineWidth: 2
                    colour: Qt.rgba(0, 0, 0, 0.85)
                }
                HoverHandler { id: downloadHover; cursorShape: Qt.PointingHandCursor }
                ToolTip.visible: downloadHover.hovered
                ToolTip.text: root.page.texts.downloadTooltip
                onClicked: root.page.submit()
            }
            FocusButton {
                id: localFiles
                objectName: "localFilesButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: 26
                width: localRow.implicitWidth + 24
                ringRadius: 13
                text: root.page.texts.localFiles
                opacity: root.page.hasLink ? 0 : 1
                visible: opacity > 0
                Behavior on opacity { enabled: !WallMotion.reduced; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                Rectangle {
                    anchors.fill: parent
                    radius: 13
                    color: "transparent"
                    border.width: 1
                    border.color: Darkroom.hairline
                }
                Row {
                    id: localRow
                    anchors.centerIn: parent
                    spacing: 5
                    WallIcon { name: "folder"; size: 13; lineWidth: 1.4; colour: Darkroom.text; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: root.page.texts.localFiles
                        color: Darkroom.text
                        font.pixelSize: 12
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                HoverHandler { id: localHover; cursorShape: Qt.PointingHandCursor }
                ToolTip.visible: localHover.hovered
                ToolTip.text: root.page.texts.localFilesTooltip
                onClicked: root.chooseFiles()
            }
        }
    }

    DropArea {
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drop => { if (root.page.importFiles(drop.urls)) drop.acceptProposedAction() }
    }
}
