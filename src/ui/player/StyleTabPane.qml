import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// The sidebar's style tab: the library's subtitle style editor, scrolling where the window is
// short, inset 14 on every side.
Flickable {
    id: pane
    objectName: "styleTabScroll"
    required property LibraryService library
    clip: true
    contentWidth: width
    contentHeight: editor.height + 28
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    StudioStyleTab {
        id: editor
        x: 14
        y: 14
        width: pane.width - 28
        library: pane.library
        inPlayer: true
    }
}
