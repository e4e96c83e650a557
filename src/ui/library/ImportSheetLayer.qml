import QtQuick
import Pelko.Ui

// Holds the import sheet, a popup, so that the library window can make it when it is first
// wanted rather than before its first frame.
Item {
    id: layer
    required property ImportSheetModel model

    ImportVideosSheet {
        model: layer.model
    }
}
