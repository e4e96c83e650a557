import QtQuick
import Pelko.Ui

// The miniature waveform of a stretch of the film: 14 amber bars from the studio's peaks, or
// the raised colour alone until they arrive. The studio loads the peaks, not this view.
//   studio:     the film's StudioModel
//   start, end: the stretch, in seconds
ClipWaveformItem {
    required studio
    required start
    required end
}
