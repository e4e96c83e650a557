import QtQuick
import Pelko.Ui

// One line icon of the library window, tinted: an image drawn from the icon's path.
Image {
    id: icon
    property string name
    property color color: Darkroom.textSecondary
    property real size: 16
    property real strokeWidth: 1.8
    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size
    source: PathIconSource.source(LibraryIcons.path(icon.name), 24, icon.color, icon.strokeWidth,
                                  LibraryIcons.isFilled(icon.name))
}
