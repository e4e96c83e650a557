#pragma once

namespace pelko {

class WindowRouter;

// For the benchmark of the studio waiting on its LLM: once the first player window shows the
// studio with the clip finder's find button ready, prints "pelko: clip finder at X Y", the
// button's centre in window coordinates, for the benchmark to click as a user does. The
// program runs on.
namespace ClipFinderProbe {
void install(WindowRouter &router);
}

} // namespace pelko
