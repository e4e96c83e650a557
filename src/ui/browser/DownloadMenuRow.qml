import QtQuick
import QtQuick.Controls
import Pelko.Ui

// One video of the download menu: its picture (a placeholder while loading, the film symbol
// without one), its title and its duration.
Rectangle {
    id: row
    required property int index
    required property string title
    required property string duration
    required property string image
    required property bool isLoading
    readonly property ListView list: ListView.view as ListView
    width: list ? list.width : 0
    height: 44
    radius: 5
    color: hover.hovered || (ListView.isCurrentItem && list && list.activeFocus) ? Qt.rgba(1, 1, 1, 0.06) : "transparent"

    HoverHandler { id: hover }
    TapHandler { onTapped: (row.list.model as DownloadMenuModel).pick(row.index) }

    Rectangle {
        id: thumb
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 64
        height: 36
        radius: 4
        color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.06)
        clip: true
        Image {
            anchors.fill: parent
            source: row.image
            fillMode: Image.PreserveAspectCrop
            visible: row.image.length > 0
        }
        Image {
            anchors.centerIn: parent
            width: 11
            height: 11
            source: Icons.source("film")
            sourceSize.width: 22
            sourceSize.height: 22
            opacity: 0.3
            visible: row.image.length === 0 && !row.isLoading
        }
    }
    Label {
        anchors.left: thumb.right
        anchors.leftMargin: 10
        anchors.right: time.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        elide: Text.ElideRight
        font.family: Darkroom.uiFontFamily
        font.pixelSize: 13
        color: Darkroom.text
    }
    Label {
        id: time
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.duration
        font.family: Darkroom.monoFontFamily
        font.pixelSize: 10
        color: Darkroom.textSecondary
    }
}
