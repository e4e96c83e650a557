import QtQuick
import QtQuick.Layouts
import Pelko.Ui

// The inline panel of one key of the subtitle popover, shown while the popover holds the key:
// a recognition or translation panel, or a failure's card.
Item {
    id: slot
    required property SubtitlePopover popover
    required property string key
    // A row's panel kind; a row whose work is under way has none, even while expanded.
    property string rowPanel: "any"
    readonly property bool open: key !== "" && popover.expanded === key && popover.panel.key === key
                                 && (rowPanel === "any" || rowPanel === popover.panel.kind)
    implicitHeight: open && loader.item ? (loader.item as Item).implicitHeight + 4 : 0
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

    Loader {
        id: loader
        width: parent.width
        y: 2
        active: slot.open
        sourceComponent: {
            switch (slot.popover.panel.kind) {
            case "recognizeFirst": return recognizeFirst
            case "recognizeAgain": return recognizeAgain
            case "translateAgain": return translateAgain
            case "newTranslation": return newTranslation
            case "failure": return failure
            }
            return null
        }
    }
    Component { id: recognizeFirst; Item {} }
    Component { id: recognizeAgain; Item {} }
    Component { id: translateAgain; Item {} }
    Component { id: newTranslation; Item {} }
    Component { id: failure; Item {} }
}
