import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Pelko.Ui

// The scrolling grid of cards; only the cards on screen are made.
Item {
    id: root
    required property LibraryPageModel page
    readonly property FilmWallModel wall: page.wall
    readonly property var layout: wall ? wall.layout : page.defaultLayout

    onWidthChanged: if (wall) wall.setViewWidth(width)
    onWallChanged: if (wall) wall.setViewWidth(width)

    GridView {
        id: grid
        objectName: "wallGrid"
        anchors.fill: parent
        anchors.leftMargin: root.layout.leftInset
        topMargin: root.layout.topPadding
        bottomMargin: root.layout.bottomPadding
        clip: true
        cellWidth: root.layout.cellWidth
        cellHeight: root.layout.cellHeight
        cacheBuffer: root.layout.cellHeight
        boundsBehavior: Flickable.StopAtBounds
        model: root.wall
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }
        delegate: Item {
            id: cell
            required property FilmCard card
            required property string key
            width: GridView.view.model.layout.cellWidth
            height: GridView.view.model.layout.cellHeight
            PrintView {
                objectName: "card-" + cell.key
                card: cell.card
                layout: cell.GridView.view.model.layout
            }
        }
    }

    // An empty library: eight dashed frames, fading.
    Grid {
        visible: root.page.placeholderOpacities.length > 0
        x: root.layout.leftInset
        y: root.layout.topPadding
        columns: root.layout.columns
        columnSpacing: root.layout.columnGap
        rowSpacing: root.layout.cellHeight - root.layout.coverHeight
        Repeater {
            model: root.page.placeholderOpacities.length > 0 ? root.layout.placeholders : []
            Shape {
                id: frame
                required property var modelData
                width: modelData.width
                height: modelData.height
                ShapePath {
                    strokeColor: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, frame.modelData.opacity)
                    strokeWidth: 1
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [4, 4]
                    fillColor: "transparent"
                    PathSvg { path: frame.modelData.path }
                }
            }
        }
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
