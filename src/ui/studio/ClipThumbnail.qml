import QtQuick
import Pelko.Ui

// The frame of a film at a time, filling the item over the base colour; nothing but the base
// colour without a video file or when the frame cannot be read. Clipping is the parent's.
//   video: path of the film's video file ("" for none)
//   time:  seconds into the film
//   active: false until the frame is wanted (nothing is decoded before)
Rectangle {
    id: thumbnail
    property string video
    required property real time
    property bool active: true
    color: Darkroom.base

    ClipFrameLoader {
        id: frame
        path: thumbnail.video
        time: thumbnail.time
        active: thumbnail.active
        maxSide: 256
        keepsPreviousFrame: true
    }
    CoverImage {
        anchors.fill: parent
        image: frame.image
    }
}
