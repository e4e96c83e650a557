import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The scrolling grid of cards; only the cards on screen are made.
Item {
    id: root
    required property LibraryPageModel page
    readonly property FilmWallModel wall: page.wall
    readonly property var layout: wall ? wall.layout : page.defaultLayout
    // Room left of the first column for the focused card's ring.
    readonly property real ringRoom: 4

    onWidthChanged: if (wall) wall.setViewWidth(width)
    onWallChanged: if (wall) wall.setViewWidth(width)

    GridView {
        id: grid
        objectName: "wallGrid"
        anchors.fill: parent
        anchors.leftMargin: root.layout.leftInset - root.ringRoom
        leftMargin: root.ringRoom
        topMargin: root.layout.topPadding
        bottomMargin: root.layout.bottomPadding
        clip: true
        cellWidth: root.layout.cellWidth
        cellHeight: root.layout.cellHeight
        cacheBuffer: root.layout.cellHeight
        boundsBehavior: Flickable.StopAtBounds
        model: root.wall
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }
        // An empty wall has nothing to show the focus on: Tab passes it by.
        activeFocusOnTab: count > 0
        keyNavigationEnabled: true
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        // Return, Delete and the menu keys act on the focused card; the arrows move the focus.
        Keys.onPressed: event => {
            const cell = grid.currentItem
            if (!cell || !cell.card)
                return
            const action = cell.card.pressKey(event.key, event.modifiers, cell.printView.renaming)
            if (action === FilmCard.OpensMenu)
                cell.printView.openMenu(true)
            event.accepted = action !== FilmCard.Ignored
        }
        delegate: Item {
            id: cell
            required property FilmCard card
            required property string key
            readonly property PrintView printView: cardView
            width: GridView.view.model.layout.cellWidth
            height: GridView.view.model.layout.cellHeight
            PrintView {
                id: cardView
                objectName: "card-" + cell.key
                card: cell.card
                layout: cell.GridView.view.model.layout
                keyFocused: cell.GridView.isCurrentItem && cell.GridView.view.activeFocus
                onMenuClosed: if (keyFocused && !renaming) cell.GridView.view.forceActiveFocus()
            }
        }
    }

    // An empty library: eight dashed frames, fading, made only while it is empty.
    Loader {
        id: placeholders
        anchors.fill: parent
        readonly property bool wanted: root.page.placeholderOpacities.length > 0
        onWantedChanged: root.showPlaceholders()
        Component.onCompleted: root.showPlaceholders()
    }
    function showPlaceholders() {
        if (!placeholders.wanted)
            placeholders.source = ""
        else if (placeholders.status === Loader.Null)
            placeholders.setSource("WallPlaceholders.qml", { page: root.page, layout: Qt.binding(() => root.layout) })
    }

    Text {
        anchors.centerIn: parent
        visible: root.page.showsEmptyScopeText
        text: root.page.texts.emptyScope
        color: Darkroom.textTertiary
        font.pixelSize: 18
        font.bold: true
    }
}
