import QtQuick
import QtQuick.Shapes
import Pelko.Ui

// An empty library's eight dashed frames, fading; made only while the library is empty.
Item {
    id: frames
    required property LibraryPageModel page
    required property var layout

    Grid {
        x: frames.layout.leftInset
        y: frames.layout.topPadding
        columns: frames.layout.columns
        columnSpacing: frames.layout.columnGap
        rowSpacing: frames.layout.cellHeight - frames.layout.coverHeight
        Repeater {
            model: frames.page.placeholderOpacities.length > 0 ? frames.layout.placeholders : []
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

}
