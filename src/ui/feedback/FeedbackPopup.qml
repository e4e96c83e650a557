import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Pelko.Core
import Pelko.Ui

// The feedback form in a popup beside what opened it (its parent), with an arrow pointing at
// it; below it when there is room, else where there is. Made afresh for every opening.
Popup {
    id: popup
    property FeedbackForm form: null
    objectName: "feedbackPopup"
    padding: 0
    margins: 0
    focus: true
    modal: false
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: null

    // What opened it and the window, in window coordinates, taken when it opens.
    property rect anchorRect: Qt.rect(0, 0, 0, 0)
    property size windowSize: Qt.size(0, 0)
    // Follows the form's height, so a taller or shorter face keeps its distance from the anchor.
    readonly property var placement: PopoverPlacement.placement(popup.anchorRect,
                                                                Qt.size(popup.implicitWidth, popup.implicitHeight),
                                                                popup.windowSize)
    x: popup.placement.x - popup.anchorRect.x
    y: popup.placement.y - popup.anchorRect.y

    // No id inside: an id would make the deferred content item immediate.
    contentItem: Loader {}
    readonly property Loader content: contentItem as Loader

    // The arrow on the side that faces the anchor; drawn over the form's edge so that no
    // border line runs under it.
    Item {
        id: arrow
        objectName: "feedbackPopupArrow"
        z: 1
        readonly property int edge: popup.placement.edge
        readonly property bool vertical: arrow.edge === PopoverPlacement.Below || arrow.edge === PopoverPlacement.Above
        width: PopoverPlacement.arrowWidth
        height: PopoverPlacement.arrowHeight + 1
        x: arrow.vertical ? popup.placement.arrowOffset - width / 2
                          : (arrow.edge === PopoverPlacement.Right ? -height / 2 - width / 2 + 1
                                                                   : popup.width + height / 2 - width / 2 - 1)
        y: arrow.vertical ? (arrow.edge === PopoverPlacement.Below ? -height + 1 : popup.height - 1)
                          : popup.placement.arrowOffset - height / 2
        rotation: arrow.edge === PopoverPlacement.Below ? 0
                : arrow.edge === PopoverPlacement.Above ? 180
                : arrow.edge === PopoverPlacement.Right ? -90 : 90
        Shape {
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                fillColor: Darkroom.raised
                strokeColor: Darkroom.hairline
                strokeWidth: 1
                startX: 0; startY: arrow.height
                PathLine { x: arrow.width / 2; y: 0.5 }
                PathLine { x: arrow.width; y: arrow.height }
            }
        }
    }

    onOpened: {
        if (content.item)
            (content.item as FeedbackPopover).present()
    }
    // The form's own close (cancel, the thank-you's timeout, the mail fallback).
    Connections {
        target: popup.form
        function onCloseRequested() { popup.close() }
    }
    onClosed: {
        content.source = ""
        form = null
    }

    function show(form) {
        const anchor = popup.parent
        const origin = anchor.mapToItem(null, 0, 0)
        popup.anchorRect = Qt.rect(origin.x, origin.y, anchor.width, anchor.height)
        popup.windowSize = Qt.size(Overlay.overlay.width, Overlay.overlay.height)
        popup.form = form
        content.setSource("FeedbackPopover.qml", { form: form })
        popup.open()
    }
}
