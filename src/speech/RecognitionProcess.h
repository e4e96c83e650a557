#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "model/SubtitleCue.h"
#include "speech/MossTranscriber.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pelko {

// What the recognition helper handed back.
struct RecognitionOutput {
    QList<SubtitleCue> cues; // numbered from 1 in the order they came
    QList<MossTranscriber::Turn> turns;
    std::optional<QString> language;
};

// Runs the recognition helper, "pelko-transcribe", through the process runner: the speech
// libraries abort, crash, hang and throw on some inputs and library versions, and in a process
// of their own that ends one recognition instead of the program. Cancelling stops the helper
// (it stops the library at its next abort check, and is killed after a grace period when the
// library never checks). Main thread.
namespace RecognitionProcess {

// The helper beside the program, else the one this build made.
QString helperPath();

// Throws the helper's WhisperError; WhisperError "识别失败：…" telling how it ended when it died
// or exited without saying why, with its library's last error (HelperFailure); ProcessLaunchError;
// CancelledError.
Task<RecognitionOutput> run(QString helper, QStringList arguments, std::function<void(double)> engineProgress,
                            CancelToken token);

// Whether a helper found the whisper library at `path` of another version than the build's;
// such a library is not tried again in this process.
bool isRefusedLibrary(const QString &path);

// Stops every running helper and waits for them to end, at most a few seconds. Runs when the
// application quits.
void endAll();

} // namespace RecognitionProcess

} // namespace pelko
