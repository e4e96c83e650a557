import QtQuick
import Pelko.Ui

// The studio of a film: the transcript column, the viewer and the inspector side by side over
// the timeline. A sound-only film has the transcript as its stage, with the transport bar under
// it. Ctrl+B makes a clip of the marked range or takes in the selected suggestion. Each time it
// shows it reads the film's frame rate, picture size and waveform.
Rectangle {
    id: view
    objectName: "studioView"
    required property StudioViewModel studio
    // Gives the keys back to the window after a text field held them.
    signal refocus()
    // The window's model, for the player's speed menu.
    property PlayerWindowModel playerWindow: null
    // Where the window puts the film's video surface; null for a sound-only film.
    readonly property Item pictureHost: view.studio.isAudioOnly ? null : viewer.pictureHost
    color: Darkroom.base

    Component.onCompleted: view.studio.shown()

    Row {
        id: upper
        width: view.width
        height: view.height - timeline.height

        // The transcript column (or, for a sound-only film, the stage).
        Rectangle {
            objectName: "studioTranscriptSlot"
            width: view.studio.isAudioOnly ? upper.width - 300 : 300
            height: upper.height - (view.studio.isAudioOnly ? 45 : 0)
            color: Darkroom.panel
        }
        StudioViewer {
            id: viewer
            visible: !view.studio.isAudioOnly
            width: visible ? upper.width - 600 : 0
            height: upper.height
            studio: view.studio
            playerWindow: view.playerWindow
        }
        Rectangle {
            id: inspector
            objectName: "studioInspectorSlot"
            width: 300
            height: upper.height
            color: Darkroom.panel
            Rectangle {
                width: 1
                height: parent.height
                color: Darkroom.hairline
            }
            ClipFinderBar {
                objectName: "clipFinderSlot"
                x: 1
                width: parent.width - 1
                visible: view.studio.finder !== null
                finder: view.studio.finder
            }
        }
    }
    // A sound-only film: the transport bar under the stage.
    Column {
        visible: view.studio.isAudioOnly
        y: upper.height - 45
        width: upper.width - 300
        Rectangle {
            width: parent.width
            height: 1
            color: Darkroom.hairline
        }
        StudioTransport {
            width: parent.width
            height: 44
            studio: view.studio
            playerWindow: view.playerWindow
        }
    }

    StudioTimelinePanel {
        id: timeline
        objectName: "studioTimelinePanel"
        y: upper.height
        width: view.width
        height: implicitHeight
        panel: view.studio.timeline
        headerWidth: 96
    }

    // Ctrl+B.
    Shortcut {
        objectName: "makeClipShortcut"
        sequence: "Ctrl+B"
        enabled: view.studio.canMakeClip
        onActivated: view.studio.makeClipOrAcceptSuggestion()
    }
}
