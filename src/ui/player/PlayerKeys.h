#pragma once

#include <QString>

namespace pelko {

// What a key does in the player window: one table over the window's presentation.
namespace PlayerKeys {

enum class Action {
    None,
    TogglePlayback,
    Skip,        // by `seconds`, then the chrome shows unless in the studio
    StepFrames,  // by `frames`
    ToggleTheater,
    MarkIn,
    MarkOut,
    ShuttleBack,
    ShuttleForward,
    Pause,
    SpeedStep,   // by `delta`
    ExitTheater,
    ClearSelection,
    CloseWindow,
};

enum class Key { Space, Left, Right, Escape, Character, Other };

struct Press {
    Key key = Key::Other;
    QString text;         // the typed characters for Key::Character
    bool shift = false;
    bool autoRepeat = false;
};

struct Context {
    bool hasPlayer = false;
    bool isTheater = false;
    bool isStudioActive = false;
    bool studioHasMarks = false; // a range, an in point or an out point
    bool isAudioOnly = false;
};

struct Decision {
    Action action = Action::None;
    bool consumed = false;
    double seconds = 0;
    int frames = 0;
    int delta = 0;
    bool showChrome = false;
    bool operator==(const Decision &) const = default;
};

Decision decide(const Press &press, const Context &context);

} // namespace PlayerKeys
} // namespace pelko
