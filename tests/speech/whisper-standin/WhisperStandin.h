#pragma once

// The script and the record of the whisper stand-in. Tests that link the stand-in set the
// script before a run and read the record after it, one run at a time. A process that opens
// it with dlopen (the recognition helper) reads the script from the JSON file named by
// $PELKO_WHISPER_STANDIN_SCRIPT and appends every call to the script's "log" file.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace whisper_standin {

// What the library reports as its version unless the script says otherwise.
inline constexpr const char *version = PELKO_WHISPER_STANDIN_VERSION;

struct Token {
    int32_t id = 0; // ids at or above `eot` are special tokens
    std::string text;
    int64_t tDtw = -1;
};

struct Segment {
    std::optional<std::string> text; // absent: the library gives a null text
    int64_t t0 = 0;                  // 10 ms units, from the start of the samples of the call
    int64_t t1 = 0;
    std::vector<Token> tokens;
};

// A misbehaviour of the real library, done when `at` (a function name) is called.
struct Fault {
    std::string at;
    std::string kind; // "abort" (after printing `message`), "segfault", "kill", "hang", "throw" (`message`)
    std::string message;
};

struct Script {
    bool loads = true;
    int langMaxId = 3;                       // languages 0…3: "en" "zh" "ja" "de"
    std::vector<std::string> languages{"en", "zh", "ja", "de"};
    std::vector<std::vector<float>> windowProbabilities; // per detection call, cycled
    std::vector<int> failingMelWindows;      // window indices whose spectrogram fails
    int detectDelayMs = 0;                   // each detection call takes this long
    int fullStatus = 0;
    std::vector<int> progressPercents;
    std::function<void()> onFullStarted; // called on the engine thread inside whisper_full
    bool fullWaitsForAbort = false;      // whisper_full runs until its abort callback says stop
    std::vector<Segment> segments;       // the result of every whisper_full call
    int fullLangId = 0;
    int32_t eot = 50257;
    std::optional<std::string> reportedVersion = std::string(version); // absent: no whisper_version
    std::vector<std::string> logLines;   // sent to the log callback as warnings at whisper_init
    std::vector<std::string> errorLines; // and these at the error level, after them
    std::optional<Fault> fault;
    std::string log;                     // file that receives one JSON line per call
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
    int fullSamples = -1;                 // of the last whisper_full call
    std::vector<int> fullOffsets;         // sample offset of each whisper_full call
    std::vector<int> melOffsets; // sample offset of each spectrogram window
    bool aborted = false;
    bool freed = false;
};

void reset(Script script);
Record record();

} // namespace whisper_standin
