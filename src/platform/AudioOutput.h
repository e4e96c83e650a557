#pragma once

#include <QString>

namespace pelko {

// The one audio output every player of the program uses, chosen once. A player left to its
// own list of outputs probes each in turn down to SDL, and several players probing at once
// crash inside SDL's audio; with one named output no player probes at all. No sound server
// and no sound card means mpv's "null" output: films play silently.
class AudioOutput {
public:
    // What the session offers, as the environment and the device nodes show it.
    struct Session {
        QString requested;         // PELKO_AUDIO_OUTPUT: wins when set
        bool pulseServer = false;  // PULSE_SERVER set, or "$XDG_RUNTIME_DIR/pulse/native" is there
        bool pipeWire = false;     // "$XDG_RUNTIME_DIR/pipewire-0" is there
        bool soundCard = false;    // an ALSA playback device under /dev/snd
    };

    // The rule: the requested one, else the PulseAudio server (which PipeWire also serves),
    // else PipeWire, else the card through ALSA, else "null".
    static QString choose(const Session &session);
    // The session of this process as it is now.
    static Session currentSession();
    // choose(currentSession()), worked out on first use and the same from then on.
    static const QString &forProgram();
};

} // namespace pelko
