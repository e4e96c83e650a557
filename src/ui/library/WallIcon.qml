import QtQuick
import Pelko.Ui

// The small line icons of the wall (link, folder, globe, arrow down, play, pause, close,
// chevron), drawn on a 16-point grid and scaled to `size`.
Image {
    id: root
    property string name
    property color colour: "white"
    property real size: 16
    property real lineWidth: 1.6
    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size

    readonly property var paths: ({
        "link": "M6.8 9.2 L9.2 6.8 M7.4 4.6 L8.6 3.4 A2.6 2.6 0 0 1 12.6 7.4 L11.4 8.6 M8.6 11.4 L7.4 12.6 A2.6 2.6 0 0 1 3.4 8.6 L4.6 7.4",
        "folder": "M2 4.2 L6.2 4.2 L7.7 5.7 L14 5.7 L14 12.6 L2 12.6 Z",
        "globe": "M8 2 A6 6 0 1 1 7.99 2 M2 8 L14 8 M8 2 A2.8 6 0 1 1 7.99 2",
        "arrowDown": "M8 3 L8 12.5 M4.2 8.8 L8 12.5 L11.8 8.8",
        "close": "M4.2 4.2 L11.8 11.8 M11.8 4.2 L4.2 11.8",
        "chevron": "M4 6 L8 10 L12 6",
        "note": "M6.6 12.2 L6.6 3.6 L13 2.4 L13 10.8 M6.6 6.2 L13 5"
    })
    readonly property var fills: ({
        "play": "M5 3.2 L12.8 8 L5 12.8 Z",
        "pause": "M4.3 3.4 L6.9 3.4 L6.9 12.6 L4.3 12.6 Z M9.1 3.4 L11.7 3.4 L11.7 12.6 L9.1 12.6 Z",
        "noteHeads": "M2.6 12.2 A2 1.6 0 1 0 6.6 12.2 A2 1.6 0 1 0 2.6 12.2 Z M9 10.8 A2 1.6 0 1 0 13 10.8 A2 1.6 0 1 0 9 10.8 Z"
    })

    // Drawn from the icon's path (see PathIconSource); the note's heads are filled over its
    // stroked stems.
    source: PathIconSource.source(root.paths[root.name] || root.fills[root.name] || "", 16, root.colour,
                                  root.lineWidth * 16 / root.size, root.fills[root.name] !== undefined,
                                  root.name === "note" ? root.fills["noteHeads"] : "")
}
