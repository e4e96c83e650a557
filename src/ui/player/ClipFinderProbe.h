#pragma once

namespace pelko {

class WindowRouter;

// For the benchmark of the studio waiting on its LLM: once the first player window shows the
// studio with the clip finder's find button ready, presses it (as its click handler) and
// prints "pelko: clip finder asked". The program runs on.
namespace ClipFinderProbe {
void install(WindowRouter &router);
}

} // namespace pelko
