import QtQuick
import Pelko.Core
import Pelko.Ui

// The picture that stands for a clip or a suggestion: the frame at its start, or for a film
// with sound only the waveform of its range. Fills the frame its parent gives it.
//   studio:     the film's StudioModel
//   start, end: the clip's range, in seconds
//   active:     false until the cover is wanted: no frame is decoded before
Item {
    id: cover
    required property StudioModel studio
    required property real start
    required property real end
    property bool active: true

    StudioFilmFacts {
        id: film
        studio: cover.studio
    }
    ClipThumbnail {
        anchors.fill: parent
        visible: !film.isAudioOnly
        video: film.isAudioOnly ? "" : film.videoPath
        time: cover.start
        active: cover.active
    }
    ClipWaveform {
        anchors.fill: parent
        visible: film.isAudioOnly
        studio: cover.studio
        start: cover.start
        end: cover.end
    }
}
