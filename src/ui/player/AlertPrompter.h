#pragma once

#include "library/LibraryPrompter.h"

#include <QPointer>

namespace pelko {

class AlertPresenter;
class FilePanels;
struct Alert;

// The prompts of library actions started outside the library window (a player window's film
// panel): questions and alerts through the program's alert presenter over the focused window,
// file choices through its file panels. Without panels a file choice counts as cancelled.
// Main thread only.
class AlertPrompter final : public LibraryPrompter {
public:
    AlertPrompter(AlertPresenter &alerts, FilePanels *panels);

    Task<PromptAnswer> present(PromptRequest request) override;

    // The question as an alert: the message as its title, the informative text below, the
    // buttons by their index; the first is the default (or destructive), the last cancels.
    static Alert alertFor(const PromptRequest &request);

private:
    QPointer<AlertPresenter> m_alerts;
    QPointer<FilePanels> m_panels;
};

} // namespace pelko
