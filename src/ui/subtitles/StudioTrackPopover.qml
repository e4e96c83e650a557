import QtQuick
import Pelko.Core
import Pelko.Ui

// What the studio's track switcher shows in its popover: the subtitle popover in its narrow
// studio form. `closeRequested` asks the switcher to dismiss it.
Item {
    id: host
    objectName: "studioTrackPopover"
    property PlayerModel player: null
    property PipelineCoordinator pipeline: null
    property AppSettings settings: null
    property LibraryService library: null
    property SpeechModelStore models: null
    property AppNavigation navigation: null
    property AlertPresenter alerts: null
    property WindowRouter router: null
    readonly property SubtitlePopover popover: state
    signal closeRequested()

    implicitWidth: look.width
    implicitHeight: content.implicitHeight + look.topInset + look.bottomInset

    SubtitlePopover {
        id: state
        place: SubtitlePopover.Studio
        player: host.player
        pipeline: host.pipeline
        settings: host.settings
        library: host.library
        models: host.models
        navigation: host.navigation
        alerts: host.alerts
        onCloseRequested: host.closeRequested()
        onWindowRequested: (scene) => { if (host.router) host.router.open(scene) }
    }
    SubtitlePopoverLook { id: look; studio: true }
    SubtitlePopoverContent {
        id: content
        y: look.topInset
        width: host.width
        popover: state
    }
}
