import QtQuick
import QtQuick.Controls
import Pelko.Ui

// Stands in the detail area for the page of the selection (the library wall, the browser or
// a settings pane) until that page joins.
Item {
    id: placeholder
    property string pageKind: "library"
    property string pageTitle
    objectName: pageKind === "library" ? "libraryDetail" : pageKind + "Page"
    Label {
        anchors.centerIn: parent
        text: placeholder.pageTitle
        font.pixelSize: 18
        color: Darkroom.textSecondary
    }
}
