#pragma once

#include "async/Task.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// A modal question, alert or file panel of the library window.
struct PromptRequest {
    enum class Kind { Alert, Question, OpenFile, OpenFolder, SaveFile };
    enum class Style { Warning, Critical };
    Kind kind = Kind::Alert;
    Style style = Style::Warning;
    QString title;        // panel title
    QString message;      // alert message, or the panel's message line
    QString informative;  // alert informative text
    QStringList buttons;  // alert and question buttons, in order
    bool firstIsDestructive = false;
    bool secondIsDestructive = false; // a question with two ways of deleting
    bool lastIsDefault = false;       // Return chooses the last (the safe) button
    bool offersFeedback = false; // failure alerts add "反馈…"
    QString prompt;        // the panel's confirm button
    QString startFolder;   // panels; empty lets the system choose
    QString proposedName;  // save panel
    QStringList nameFilters; // open-file panel, e.g. "视频和音频 (*.mp4 *.mov)"
};

// The user's answer: the index of the chosen button (−1 when closed), or the chosen path of a
// panel (none when cancelled).
struct PromptAnswer {
    int button = -1;
    std::optional<QString> path;
};

// Shows prompts one at a time, each answered in turn. The library actions hold one; tests hand
// them a scripted one. Main thread.
class LibraryPrompter {
public:
    virtual ~LibraryPrompter() = default;
    virtual Task<PromptAnswer> present(PromptRequest request) = 0;
};

} // namespace pelko
