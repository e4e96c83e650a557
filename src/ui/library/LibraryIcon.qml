import QtQuick
import Pelko.Ui

// One line icon of the library window, tinted.
Item {
    id: icon
    property string name
    property color color: Darkroom.textSecondary
    property real size: 16
    property real strokeWidth: 1.8
    implicitWidth: size
    implicitHeight: size

    Image {
        anchors.centerIn: parent
        width: icon.size
        height: icon.size
        sourceSize.width: icon.size
        sourceSize.height: icon.size
        source: PathIconSource.source(LibraryIcons.path(icon.name), 24, icon.color, icon.strokeWidth,
                                      LibraryIcons.isFilled(icon.name))
    }
}
