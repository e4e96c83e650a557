import QtQuick
import Pelko.Core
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
    // The window's model, for the player's speed menu, and the services its parts work with.
    property PlayerWindowModel playerWindow: null
    property LibraryService library: null
    property AppSettings settings: null
    property PipelineCoordinator pipeline: null
    property SpeechModelStore models: null
    property AppNavigation navigation: null
    property AlertPresenter alerts: null
    property WindowRouter router: null
    property UsageRecorder usage: null
    // Where the window puts the film's video surface; null for a sound-only film.
    readonly property Item pictureHost: view.studio.isAudioOnly ? null : viewer.pictureHost
    color: Darkroom.base

    Component.onCompleted: view.studio.shown()

    Row {
        id: upper
        width: view.width
        height: view.height - timeline.height

        // The transcript column (or, for a sound-only film, the stage).
        StudioTranscriptColumn {
            id: transcript
            width: view.studio.isAudioOnly ? upper.width - 300 : 300
            height: upper.height - (view.studio.isAudioOnly ? 45 : 0)
            studio: view.studio.model
            player: view.studio.player
            pipeline: view.pipeline
            isStage: view.studio.isAudioOnly
            settings: view.settings
            library: view.library
            models: view.models
            navigation: view.navigation
            alerts: view.alerts
            router: view.router
        }
        StudioViewer {
            id: viewer
            visible: !view.studio.isAudioOnly
            width: visible ? upper.width - 600 : 0
            height: upper.height
            studio: view.studio
            playerWindow: view.playerWindow
            library: view.library
            settings: view.settings
            usage: view.usage
        }
        StudioInspector {
            width: 300
            height: upper.height
            studio: view.studio.model
            finder: view.studio.finder
            library: view.library
            onRefocus: view.refocus()
            Rectangle {
                width: 1
                height: parent.height
                color: Darkroom.hairline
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
            objectName: "studioStageTransport"
            width: parent.width
            height: 44
            studio: view.studio
            playerWindow: view.playerWindow
        }
    }

    // A sound-only film that plays online: the notice over the stage's bottom-left corner.
    StudioOnlineNoticeCard {
        visible: view.studio.isAudioOnly && notice.shown
        x: 6
        y: upper.height - 45 - height - 6
        width: Math.min(360, upper.width - 300 - 12)
        notice: view.studio.onlineNotice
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
