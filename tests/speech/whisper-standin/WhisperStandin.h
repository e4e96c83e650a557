#pragma once

// The script and the record of the whisper stand-in. Set the script before a run; read the
// record after it. One run at a time.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace whisper_standin {

struct Token {
    int32_t id = 0; // ids at or above `eot` are special tokens
    std::string text;
    int64_t tDtw = -1;
};

struct Segment {
    std::optional<std::string> text; // absent: the library gives a null text
    int64_t t0 = 0;                  // 10 ms units
    int64_t t1 = 0;
    std::vector<Token> tokens;
};

struct Script {
    bool loads = true;
    int langMaxId = 3;                       // languages 0…3: "en" "zh" "ja" "de"
    std::vector<std::string> languages{"en", "zh", "ja", "de"};
    std::vector<std::vector<float>> windowProbabilities; // per detection call, cycled
    std::vector<int> failingMelWindows;      // window indices whose spectrogram fails
    int fullStatus = 0;
    std::vector<int> progressPercents;
    std::function<void()> onFullStarted; // called on the engine thread inside whisper_full
    std::vector<Segment> segments;
    int fullLangId = 0;
    int32_t eot = 50257;
};

struct Record {
    std::vector<std::string> calls;
    bool useGpu = true;
    bool flashAttn = false;
    bool dtwTokenTimestamps = false;
    int dtwPreset = -1;
    std::string modelPath;
    int nThreads = -1;
    int nMaxTextCtx = -1;
    std::string language;
    bool suppressNst = false;
    bool printsAnything = true;
    int fullSamples = -1;
    std::vector<int> melOffsets; // sample offset of each spectrogram window
    bool aborted = false;
    bool freed = false;
};

void reset(Script script);
Record record();

} // namespace whisper_standin
