#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace pelko {

class QuickPrompter;

// Keeps the library window in front while one of its prompts waits for an answer: a window
// that opens meanwhile (the players an import opens beside its failure alert) goes behind it,
// and a prompt that comes up brings the window forward. Main thread.
class PromptFront : public QObject {
    Q_OBJECT

public:
    PromptFront(QWindow &window, QuickPrompter &prompter, QObject *parent = nullptr);

    // Another window has just opened in front.
    void windowOpened();

private:
    void bringForward();

    QPointer<QWindow> m_window;
    QPointer<QuickPrompter> m_prompter;
};

} // namespace pelko
