#pragma once

#include <QSizeF>
#include <QString>

#include <optional>

namespace pelko {

// What the program needs to know of a media file, read with libavformat in-process.
// Stateless and safe on any thread; each call opens the file on its own.
namespace MediaProbe {

struct Result {
    double duration = 0;                 // seconds; 0 when unknown or not finite
    std::optional<QSizeF> pictureSize;   // as shown, after the display-matrix rotation
    float frameRate = 0;                 // of the first video stream; 0 when none

    bool operator==(const Result &) const = default;
};

// Never fails: a missing or unreadable file gives {0, none, 0}. Attached pictures (the cover
// art of an audio file) are not video.
Result probe(const QString &path);

// Whether FFmpeg opens the file and finds a video or an audio stream in it (the cover art of
// an audio file is no video, nor is a single still picture): what a file must be to become a
// film.
bool isPlayable(const QString &path);

// The display-matrix rotation of the first video stream in degrees, clockwise, normalised to
// [0, 360); 0 without one.
double displayRotation(const QString &path);

} // namespace MediaProbe

} // namespace pelko
