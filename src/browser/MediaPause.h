#pragma once

#include <QString>

namespace pelko {

// Pausing every frame's media while the page is out of sight. A frame of another site is out
// of reach of the main frame's scripts, so each document gets a listener of its own (at its
// creation, in every frame, in a world apart from the page's): on the pause message it pauses
// its video and audio elements and hands the message on to its own frames, which a window may
// always post to. Nothing is resumed by this: the page's media stay where they stopped.
namespace MediaPause {

// The listener, injected into every frame.
const QString &frameScript();
// Run in the main frame: pauses it and, through the listeners, every frame below it.
const QString &pauseScript();

} // namespace MediaPause
} // namespace pelko
