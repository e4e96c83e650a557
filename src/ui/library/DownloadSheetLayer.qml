import QtQuick
import Pelko.Ui

// Holds the download sheet, a popup, so that the library window can make it when it is first
// wanted rather than before its first frame.
Item {
    id: layer
    required property DownloadSheetModel model

    DownloadVideosSheet {
        model: layer.model
    }
}
