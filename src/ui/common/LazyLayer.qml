import QtQuick

// A layer of a window (a sheet, a menu, a notice) made the first time it is wanted rather than
// with the window, so that the window's first frame does not wait for it; once made it stays.
Loader {
    id: layer
    property bool wanted: false
    // The file (give it as Qt.resolvedUrl where the layer is used) and its required properties.
    property url layerSource
    property var layerProperties: ({})

    // Once the event loop comes round, when every binding the change touched has its new value.
    onWantedChanged: soon.restart()
    Component.onCompleted: layer.make()
    Timer {
        id: soon
        interval: 0
        onTriggered: layer.make()
    }

    function make() {
        if (layer.wanted && layer.status === Loader.Null)
            layer.setSource(layer.layerSource, layer.layerProperties)
    }
}
