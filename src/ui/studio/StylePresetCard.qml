import QtQuick
import QtQuick.Templates as T
import Pelko.Ui

// One preset: a sample of "字幕" in the look the preset would bring, over its title. `card` is
// one entry of StyleTabModel.presetCards. Tab reaches it; Space or Return picks it as a click.
T.AbstractButton {
    id: root
    property var card: ({})
    property string sample
    signal picked()
    readonly property bool selected: card.selected === true
    implicitHeight: column.implicitHeight
    focusPolicy: Qt.TabFocus
    Accessible.name: card.title ?? ""
    onClicked: root.picked()

    // Around the sample, outside its clipping.
    Item {
        width: root.width
        height: 52
        FocusRing { shown: root.visualFocus; outset: 2; shapeRadius: 6 }
    }
    Column {
        id: column
        width: parent.width
        spacing: 5
        Rectangle {
            objectName: "presetSample"
            width: parent.width
            height: 52
            radius: 6
            color: "#2A2420"
            clip: true
            SubtitleOverlay {
                anchors.fill: parent
                firstText: root.sample
                firstSize: root.card.firstSize ?? 10
                firstWeight: root.card.firstWeight ?? Font.DemiBold
                firstColor: root.card.firstColor ?? "white"
                firstFamily: root.card.firstFamily ?? ""
                bottomDistance: root.card.bottomDistance ?? 14
                box: root.card.box === true
            }
            // The ring over the sample, inside the card's edge.
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "transparent"
                border.width: root.selected ? 1.5 : 1
                border.color: root.selected ? Darkroom.amber : Darkroom.hairline
                antialiasing: true
            }
        }
        Text {
            objectName: "presetTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.card.title ?? ""
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 11
            font.weight: root.selected ? Font.DemiBold : Font.Normal
            color: root.selected ? Darkroom.amberSoft : Darkroom.textSecondary
        }
    }
}
