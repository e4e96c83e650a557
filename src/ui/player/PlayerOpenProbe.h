#pragma once

class QQuickWindow;

namespace pelko {

class WindowRouter;

// For the open-time benchmark: once the first player window shows its film's first picture
// (and, in studio mode, the studio), prints "pelko: player ready after N ms", counted from
// this call, and ends the program at once.
namespace PlayerOpenProbe {
void install(WindowRouter &router);

// Whether a player window shows its film's first picture and, in studio mode, the studio.
bool isReady(QQuickWindow *window);
} // namespace PlayerOpenProbe

} // namespace pelko
