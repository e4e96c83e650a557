import QtQuick
import QtQuick.Controls
import Pelko.Ui

// Pause or resume, and cancel, of the job working on a card: small discs in its top-right corner.
Row {
    id: root
    // Made only while its card shows the controls, with the card; it reads the card's face.
    required property FilmCard card
    readonly property var face: card ? card.face : ({})
    spacing: 6

    component Disc: Rectangle {
        id: disc
        property string symbol
        property string tip
        signal activated()
        width: 24; height: 24; radius: 12
        color: Qt.rgba(Darkroom.base.r, Darkroom.base.g, Darkroom.base.b, 0.78)
        border.width: 1
        border.color: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.5)
        WallIcon {
            anchors.centerIn: parent
            name: disc.symbol
            size: 11
            lineWidth: 2
            colour: Darkroom.amberSoft
        }
        HoverHandler { id: hover }
        ToolTip.visible: hover.hovered
        ToolTip.text: disc.tip
        Accessible.name: disc.tip
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: disc.activated() }
    }

    Disc { visible: root.face.canResume === true; symbol: "play"; tip: root.face.resumeText || ""; onActivated: root.card.run(FilmCard.Resume) }
    Disc { visible: root.face.canPause === true; symbol: "pause"; tip: root.face.pauseText || ""; onActivated: root.card.run(FilmCard.Pause) }
    Disc { symbol: "close"; tip: root.face.cancelText || ""; onActivated: root.card.run(FilmCard.Cancel) }
}
