import QtQuick
import Pelko.Ui

// The cover of a film or job: the seeded placeholder colour at once, then the local cover, or the
// remote one fading in, or for audio the seeded audio cover. Takes the size its container gives;
// callers round its corners.
Item {
    id: view
    property url localURL
    property url remoteURL
    property string seed
    property bool isAudio: false

    clip: true

    ThumbnailLoader {
        id: loader
        localURL: view.localURL
        remoteURL: view.remoteURL
        seed: view.seed
        isAudio: view.isAudio
    }

    Rectangle {
        objectName: "placeholder"
        anchors.fill: parent
        color: loader.placeholderColor
    }
    RisoAudioCover {
        objectName: "audioCover"
        anchors.fill: parent
        seed: view.seed
        visible: loader.layer === ThumbnailLoader.AudioCover
    }
    CoverImage {
        objectName: "remoteCover"
        anchors.fill: parent
        image: loader.remoteImage
        visible: loader.layer === ThumbnailLoader.Remote
        opacity: visible ? 1 : 0
        Behavior on opacity {
            enabled: loader.remoteFades && !Motion.reduced
            NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
        }
    }
    CoverImage {
        objectName: "localCover"
        anchors.fill: parent
        image: loader.localImage
        visible: loader.layer === ThumbnailLoader.Local
    }
}
