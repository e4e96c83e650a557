import QtQuick
import Pelko.Ui

// The inline panel of one key of the subtitle popover, shown while the popover holds the key:
// a recognition or translation panel, or a failure's card.
Item {
    id: slot
    required property SubtitlePopover popover
    required property string key
    // A row's panel kind; a row whose work is under way has none, even while expanded.
    property string rowPanel: "any"
    readonly property var panel: popover.panel
    readonly property string kind: open ? panel.kind : ""
    readonly property bool open: key !== "" && popover.expanded === key && panel.key === key
                                 && (rowPanel === "any" || rowPanel === panel.kind)
    implicitHeight: open && loader.item ? (loader.item as Item).implicitHeight + 4 : 0
    clip: true
    Behavior on implicitHeight { enabled: !Motion.reduced; NumberAnimation { duration: look.springMilliseconds; easing.type: Easing.OutCubic } }
    SubtitlePopoverLook { id: look }

    function file(kind: string): string {
        switch (kind) {
        case "recognizeFirst":
        case "recognizeAgain": return "RecognizePanel.qml"
        case "translateAgain":
        case "newTranslation": return "TranslatePanel.qml"
        case "failure": return "FailurePanel.qml"
        }
        return ""
    }
    onKindChanged: {
        const name = file(kind)
        if (name === "")
            loader.source = ""
        else
            loader.setSource(name, { popover: slot.popover, key: slot.key })
    }

    Loader {
        id: loader
        width: parent.width
        y: 2
    }
}
